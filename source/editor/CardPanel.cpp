/*
 * Shows the current card, or a message in its place, and turns clicks, keys and menu choices into
 * changes to the processor's deck. The deck is the source of truth: handlers change it and then
 * call updateSortilDisplay, which works out what belongs on show and stores it in shown. refresh,
 * meant to be called repeatedly, compares that stored state with the deck to catch changes made
 * elsewhere. Menus, file choosers and confirmations answer later through callbacks, and reloading,
 * loading and importing all report through showDeckAnswer.
 */
#include "CardPanel.h"

#include "DesktopServices.h"
#include "EditorMessages.h"
#include "PanelPainting.h"
#include "RecallDots.h"
#include "deck/DeckFiles.h"
#include "deckbuilder/DeckBuilder.h"

namespace
{
namespace skin = quenmara::skin;
using quenmara::editor::askToConfirm;
using quenmara::editor::showDeckError;
using quenmara::panel::fillCircle;
using quenmara::panel::fillRadial;

namespace DeckMenu
{
    // The ids start at 1 because a popup menu reports 0 when it is dismissed without a choice, and
    // showEditDeckMenu drops that value. Their order here is free: createEditDeckMenu sets the
    // order on screen.
    constexpr int openDeckBuilder = 1;
    constexpr int showDeckFile = 2;
    constexpr int showDeckBuilderFolder = 3;
    constexpr int loadCustomDeck = 4;
    constexpr int deckPage = 5;
    constexpr int importDeck = 6;
} // namespace DeckMenu

// Shared by the check before an import and by the import itself, so a refusal reads the same at
// either stage.
constexpr const char* importErrorPrefix = "Could not import the deck:\n";
} // namespace

// Both arguments are kept as references, so the processor and the editor must outlive this panel.
// The handlers are set before the first updateSortilDisplay, which also fills shown, so the first
// refresh has a real state to compare with and starts no transition unless something has changed.
CardPanel::CardPanel (QuenmaraAudioProcessor& processor, juce::Component& editorToUse)
    : audioProcessor (processor), editor (editorToUse)
{
    for (auto* c : std::initializer_list<juce::Component*> { &cardDisplay, &previousCardButton, &nextCardButton,
                                                             &reloadDeckButton, &editDeckButton })
    {
        addAndMakeVisible (c);
        c->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    previousCardButton.setName ("SKIN_NAV");
    nextCardButton.setName ("SKIN_NAV");
    reloadDeckButton.setName ("SKIN_HIT");
    editDeckButton.setName ("SKIN_HIT");

    previousCardButton.setTooltip ("Previous Sortil");
    nextCardButton.setTooltip ("Next Sortil in history");
    reloadDeckButton.setTooltip ("Click: reload your editable deck\nRight-click: load a custom deck file");
    editDeckButton.setTooltip ("Click: open the Deck Builder with your current deck\nRight-click: more deck options");
    cardDisplay.setTooltip ("Click to draw a new Sortil");

    cardDisplay.setTitle ("Sortil");
    // Reads the tooltip back, so it has to come after the setTooltip call on the display above.
    cardDisplay.setHelpText (cardDisplay.getTooltip());
    // Without keyboard focus on the display, keyPressed would never treat Return or Space as a
    // draw.
    cardDisplay.setWantsKeyboardFocus (true);
    previousCardButton.setTitle ("Previous Sortil");
    nextCardButton.setTitle ("Next Sortil");

    cardDisplay.onClick = [this] { drawCard(); };
    previousCardButton.onClick = [this]
    {
        // Dismissing comes before the step because wantedOnDisplay puts a deck problem ahead of
        // any card: with the problem still standing, the history would move while the message
        // stayed on show.
        userMovedOn();
        audioProcessor.deck.stepBack();
        updateSortilDisplay (true);
    };
    nextCardButton.onClick = [this]
    {
        userMovedOn();
        audioProcessor.deck.stepForward();
        updateSortilDisplay (true);
    };
    reloadDeckButton.onClick = [this] { reloadEditableDeck(); };
    reloadDeckButton.onRightClick = [this] { chooseCustomDeck (false); };
    editDeckButton.onClick = [this] { openDeckBuilder(); };
    editDeckButton.onRightClick = [this] { showEditDeckMenu(); };

    // A new window shows the card on show at once, without a transition.
    updateSortilDisplay (false);
}

// Hides the display alone; the buttons and the history dots stay as they are.
void CardPanel::showCard (bool shouldShow) { cardDisplay.setVisible (shouldShow); }

void CardPanel::resized()
{
    placeOnSkin ({
        { &cardDisplay, skin::cardDisplay },
        { &previousCardButton, skin::previousCard },
        { &nextCardButton, skin::nextCard },
        { &editDeckButton, skin::editDeckButton },
        { &reloadDeckButton, skin::reloadDeckButton },
    });
}

// Returning false passes the key on to the parent components, so only a key that really acted as a
// click is consumed.
bool CardPanel::keyPressed (const juce::KeyPress& key)
{
    // The card display is a plain component: Return or Space on it is its click.
    if (cardDisplay.hasKeyboardFocus (false) && (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey))
    {
        if (cardDisplay.onClick != nullptr)
            cardDisplay.onClick();
        return true;
    }

    return false;
}

//==============================================================================
void CardPanel::refresh()
{
    // Counts calls, not time. Starting from 0 with deckPollEveryTicks at 3, successive calls
    // compare 0, 1 and 2 with 2, so the third one polls and the count starts again.
    if (deckPollTicks++ >= deckPollEveryTicks - 1)
    {
        deckPollTicks = 0;
        // This update also renews shown, so the comparison below normally finds nothing new and
        // the transition is not started twice.
        if (quenmara::deckfiles::reloadIfChangedOnDisk (audioProcessor.deck))
            updateSortilDisplay (true);
    }

    // A card drawn or restored elsewhere (a state restore, another view), a deck loaded.
    if (wantedOnDisplay() != shown)
        updateSortilDisplay (true);
    else
        updateHistoryButtons();

    // Painting uses these stored numbers and not the deck, so they must be renewed here for the
    // dots to move. The size is compared as well as the index, since either one changing can alter
    // the dots. Only the strip is repainted, which leaves the rest of the panel alone.
    const auto place = audioProcessor.deck.getHistoryPlace();
    if (place.index != shownHistoryIndex || place.size != shownHistorySize)
    {
        shownHistoryIndex = place.index;
        shownHistorySize = place.size;
        if (const auto strip = skinRect (skin::recallDotStrip).getIntersection (getLocalBounds()); ! strip.isEmpty())
            repaint (strip);
    }
}

// Decides by priority: a deck problem first, then the deck summary when there is no card, then the
// card. Messages carry an empty card id. Changes nothing, so refresh can call it on each tick just
// to compare.
CardPanel::Shown CardPanel::wantedOnDisplay() const
{
    const auto& deck = audioProcessor.deck;
    if (auto problem = deck.getEditableDeckProblem(); problem.isNotEmpty())
        return { std::move (problem), {}, true };

    // Never a blank panel: with no card on show, which deck a click draws from.
    auto id = audioProcessor.getCurrentSortilId();
    if (id.isEmpty())
        return { quenmara::deckfiles::summary (deck), {}, true };

    return { deck.getCurrentText(), std::move (id), false };
}

// The one place that writes shown. Storing the state before handing it to the display keeps the
// two in step; a caller that set the display directly would leave refresh comparing against
// something not on screen.
void CardPanel::updateSortilDisplay (bool animate)
{
    shown = wantedOnDisplay();
    if (shown.isMessage)
        cardDisplay.setMessage (shown.text, animate);
    else
        cardDisplay.setCard (shown.text, shown.cardId, animate);

    // Gives screen readers the same text that is drawn, whether card or message.
    cardDisplay.setDescription (shown.text);
    updateHistoryButtons();
}

void CardPanel::userMovedOn()
{
    // Told once: after this the panel shows cards again, also in a window opened later.
    audioProcessor.deck.dismissEditableDeckProblem();
}

void CardPanel::updateHistoryButtons()
{
    previousCardButton.setEnabled (audioProcessor.deck.canStepBack());
    nextCardButton.setEnabled (audioProcessor.deck.canStepForward());
}

void CardPanel::drawCard()
{
    userMovedOn();
    // With INVOKE on FATE steps on as well, even when the deck had nothing to draw.
    audioProcessor.drawNextSortil();
    updateSortilDisplay (true);
}

void CardPanel::paint (juce::Graphics& g) { drawRecallDots (g); }

void CardPanel::drawRecallDots (juce::Graphics& g)
{
    // The display repaints often (it breathes); most of those repaints never reach the dots.
    if (! g.clipRegionIntersects (skinRect (skin::recallDotStrip)))
        return;

    // The dots follow the horizontal scale only, vertical position included.
    const auto u = (float) getWidth() / (float) quenmara::skinWidth;
    // The loop below uses a dot's position in this list to index recallDotX, so that table needs
    // at least as many entries as the list.
    const auto dots = quenmara::recallDots (shownHistoryIndex, shownHistorySize);

    for (size_t i = 0; i < dots.size(); ++i)
    {
        const juce::Point<float> c (skin::recallDotX[i] * u, skin::recallDotY * u);

        // A socket over the dot the skin draws, so an unlit dot looks the same at
        // every size.
        fillRadial (g, c, 15.0f * u, 0xff0e0e0d, 0.72f, 0xff0e0e0d, 0x000e0e0d);
        g.setColour (juce::Colour (0xff070707));
        fillCircle (g, c, 9.5f * u);
        g.setColour (juce::Colour (0xff2c2a27));
        g.drawEllipse (juce::Rectangle<float> (18.0f * u, 18.0f * u).withCentre (c), 1.1f * u);

        const auto face = juce::Rectangle<float> (12.5f * u, 12.5f * u).withCentre (c);
        // At zero width u is 0 and the face has no area, so there is nothing to fill and its
        // gradient would start and end at the same point.
        if (face.isEmpty())
            continue;

        if (dots[i] == quenmara::RecallDot::shown)
        {
            // A lit dot is a soft glow wider than the face, then the face itself. Its gradient
            // starts 2 units up and left of the centre and ends 6.25 units down and right, half of
            // 12.5 and so the corner of the face's square, which places the highlight off centre.
            fillRadial (g, c, 15.0f * u, 0x8cffb84a, 0.35f, 0x3fffb84a, 0x00ffb84a);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff1c4), c.x - 2.0f * u, c.y - 2.0f * u,
                                                     juce::Colour (0xffe8a83a), c.x + 6.25f * u, c.y + 6.25f * u, false));
            g.fillEllipse (face);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2826), face.getTopLeft(),
                                                     juce::Colour (0xff121110), face.getBottomRight(), false));
            g.fillEllipse (face);

            // A dot with this state gets a faint centre over the unlit face: 2 units off each side
            // of 12.5 leaves 8.5, at alpha 0x38, about 22 percent. Other unlit dots keep the plain
            // face.
            if (dots[i] == quenmara::RecallDot::entry)
            {
                g.setColour (juce::Colour (0x38ffb84a));
                g.fillEllipse (face.reduced (2.0f * u));
            }
        }
    }
}

//==============================================================================
void CardPanel::reloadEditableDeck()
{
    userMovedOn();
    juce::String error;
    const auto ok = quenmara::deckfiles::reloadEditableDeck (audioProcessor.deck, error);
    showDeckAnswer (ok, "Could not reload the default deck:\n", error);
}

void CardPanel::openDeckBuilder()
{
    // The browser's answer may come after this panel has gone.
    juce::String error;
    // Failure can arrive in two ways: at once, as a false return with error filled in, or later
    // through the callback. The callback goes through the safe pointer even to reach the editor
    // reference, because that reference is a member of this panel.
    if (! audioProcessor.openDeckBuilder (error, [safeThis = SafePointer (this)] (const juce::String& openerError)
                                          {
                                              if (safeThis != nullptr)
                                                  showDeckError (safeThis->editor, openerError);
                                          }))
        showDeckError (editor, error);
}

juce::PopupMenu CardPanel::createEditDeckMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (audioProcessor.deck.getSource().isCustom ? "Custom deck active" : "Editable deck active");
    menu.addItem (DeckMenu::openDeckBuilder, "Open Deck Builder");
    menu.addItem (DeckMenu::showDeckFile, "Show deck file");
    menu.addItem (DeckMenu::showDeckBuilderFolder, "Show Deck Builder folder");
    menu.addItem (DeckMenu::loadCustomDeck, "Load a custom deck (this instance only)...");
    menu.addItem (DeckMenu::importDeck, "Import a deck as my default deck...");
    menu.addSeparator();
    menu.addItem (DeckMenu::deckPage, "Quenmara deck page (web)");
    return menu;
}

void CardPanel::showEditDeckMenu()
{
    auto menu = createEditDeckMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // Returns before the user has chosen, so the choice is handled in the callback, which does
    // nothing if the panel has been deleted meanwhile.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editDeckButton).withParentComponent (&editor),
                        [safeThis = SafePointer (this)] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->deckMenuItemChosen (result);
                        });
}

void CardPanel::deckMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case DeckMenu::openDeckBuilder:
            openDeckBuilder();
            break;

        case DeckMenu::showDeckFile:
            // Always the editable deck, also while a custom deck is in use.
            quenmara::editor::revealToUser (quenmara::deckfiles::editableDeckToReveal());
            break;

        case DeckMenu::showDeckBuilderFolder:
            quenmara::editor::revealToUser (quenmara::deckbuilder::getFolder());
            break;

        case DeckMenu::loadCustomDeck:
            chooseCustomDeck (false);
            break;

        case DeckMenu::deckPage:
            quenmara::editor::openInBrowser (juce::URL (deckPageAddress));
            break;

        case DeckMenu::importDeck:
            chooseCustomDeck (true);
            break;

        default:
            break;
    }
}

// The flag changes the title here and is captured by value, so the answer is handled by the
// purpose this chooser was opened for.
void CardPanel::chooseCustomDeck (bool importAsDefault)
{
    const quenmara::editor::FileRequest request {
        importAsDefault ? "Import a deck as your default Quenmara deck" : "Load a custom Quenmara deck",
        quenmara::deckfiles::chooserStartFolder(),
        "*.json",
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
    };

    // A new chooser replaces (and closes) one still open.
    customDeckChooser = quenmara::editor::chooseFile (request, [safeThis = SafePointer (this), importAsDefault] (const juce::File& file)
    {
        if (safeThis != nullptr)
            safeThis->deckFileChosen (file, importAsDefault);
    });
}

void CardPanel::deckFileChosen (const juce::File& file, bool importAsDefault)
{
    if (file == juce::File())
        return; // cancelled

    // Placed after the cancel check, so closing the chooser without a file leaves a deck problem
    // on show.
    userMovedOn();
    if (importAsDefault)
    {
        askBeforeImporting (file);
        return;
    }

    juce::String error;
    const auto ok = quenmara::deckfiles::loadCustomDeck (audioProcessor.deck, file, error);
    showDeckAnswer (ok, "Could not load the custom deck:\n", error);
}

void CardPanel::askBeforeImporting (const juce::File& file)
{
    // A deck that would be refused is refused before anything is asked.
    juce::String error;
    if (! quenmara::deckfiles::checkImport (file, error))
    {
        showDeckAnswer (false, importErrorPrefix, error);
        return;
    }

    // The backup named in the question is the one the import keeps, whenever the answer comes.
    const auto now = juce::Time::getCurrentTime();
    const auto backup = quenmara::deckfiles::backupForImportAt (now);
    if (backup == juce::File())
    {
        importChosenDeck (file, now); // no editable deck yet, so nothing to replace
        return;
    }

    // The callback runs after this method has returned, so file, a reference here, is captured as
    // a copy, together with the time that fixed the backup's name.
    askToConfirm (editor, *this, "Replace editable deck?",
                  "Make \"" + file.getFileName() + "\" the default deck of every instance? Your editable deck is kept as:\n"
                      + backup.getFullPathName(),
                  "Import", [this, file, now] { importChosenDeck (file, now); });
}

// Reached directly when there is no backup to make, otherwise only from the confirmation. The time
// must be the one given to backupForImportAt, not a fresh reading.
void CardPanel::importChosenDeck (const juce::File& file, juce::Time now)
{
    juce::String error;
    const auto ok = quenmara::deckfiles::importDeck (audioProcessor.deck, file, error, now);
    showDeckAnswer (ok, importErrorPrefix, error);
}

void CardPanel::showDeckAnswer (bool ok, const juce::String& errorPrefix, const juce::String& error)
{
    // A failure with an empty error text opens no message; the display is still updated.
    if (! ok && error.isNotEmpty())
        showDeckError (editor, errorPrefix + error);

    // Also after a failure: an import that could not be written is in use all the same,
    // and the panel shows what is in use now.
    updateSortilDisplay (true);
}
