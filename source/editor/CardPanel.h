#pragma once

#include <memory>

#include "EditorPart.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "style/RightClickableButton.h"
#include "style/SortilDisplay.h"

// Everything of the cards: the display that draws a card when clicked, the history
// buttons with the recall dots under them, and the deck buttons (RELOAD DECK, EDIT DECK)
// with their menu and file chooser. It keeps the display in step with the deck, also
// when a state restore or an edited deck file changes it.
class CardPanel : public EditorPart
{
public:
    // `editor` is the window that messages belong to and the deck menu opens in.
    CardPanel (QuenmaraAudioProcessor&, juce::Component& editor);

    // The display shows on the Sortil page only; the buttons and dots stay on both.
    void showCard (bool shouldShow);

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // The deck file on disk is looked at on every tenth refresh, about once a second.
    static constexpr int deckPollEveryTicks = 10;

    // Where the deck menu sends people looking for more decks.
    static constexpr const char* deckPageAddress = "https://corvanthe.audio/quenmara/decks";

private:
    friend struct EditorTestAccess;

    // What the display should show: the card on show; or, in its place, why the editable
    // deck could not be read (until the user moves on), or which deck is in use.
    struct Shown
    {
        juce::String text, cardId;
        bool isMessage = false;

        bool operator== (const Shown&) const = default;
    };
    Shown wantedOnDisplay() const;

    void updateSortilDisplay (bool animate);
    // The user drew a card or acted on the deck.
    void userMovedOn();
    void updateHistoryButtons();
    void drawCard();
    void drawRecallDots (juce::Graphics&);

    void reloadEditableDeck();
    void openDeckBuilder();
    juce::PopupMenu createEditDeckMenu() const;
    void showEditDeckMenu();
    void deckMenuItemChosen (int itemId);
    void chooseCustomDeck (bool importAsDefault);
    void deckFileChosen (const juce::File& file, bool importAsDefault);
    void askBeforeImporting (const juce::File& file);
    void importChosenDeck (const juce::File& file, juce::Time now);
    void showDeckAnswer (bool ok, const juce::String& errorPrefix, const juce::String& error);

    QuenmaraAudioProcessor& audioProcessor;
    juce::Component& editor;

    SortilDisplay cardDisplay;
    juce::TextButton previousCardButton { "<" }, nextCardButton { ">" };
    RightClickableButton reloadDeckButton { "RELOAD DECK" }, editDeckButton { "EDIT DECK" };
    std::unique_ptr<juce::FileChooser> customDeckChooser;

    Shown shown;
    int shownHistoryIndex = -1, shownHistorySize = -1;
    int deckPollTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardPanel)
};
