#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "PresetComboBox.h"
#include "SkinLayout.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "style/GlowSlider.h"
#include "style/QuenmaraLogoComponent.h"
#include "style/QuenmaraLookAndFeel.h"
#include "style/RightClickableButton.h"
#include "style/SortilDisplay.h"

// The plug-in window: one picture of the whole console (the skin), scaled to the
// window with its proportions kept, and real controls laid over the places where it
// draws knobs and buttons. The centre shows either the card display or the delay
// controls.
class QuenmaraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer
{
public:
    explicit QuenmaraAudioProcessorEditor (QuenmaraAudioProcessor&);
    ~QuenmaraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    bool keyPressed (const juce::KeyPress&) override;

    static constexpr int timerIntervalMs = 100;
    // Timer ticks between the last size or pixel-scale change and the high-quality
    // resampling of the skin.
    static constexpr int skinRescaleDelayTicks = 3;
    // The deck file on disk is looked at on every tenth tick, about once a second.
    static constexpr int deckPollEveryTicks = 10;

    // Where the deck menu sends people looking for more decks.
    static constexpr const char* deckPageAddress = "https://corvanthe.audio/quenmara/decks";

private:
    friend struct EditorTestAccess;

    void styleRotary (GlowSlider& knob, const char* parameterId, const juce::String& unit);
    void updateSortilDisplay (bool animate);
    void updatePageVisibility();
    void updateDelayVisibility (bool force);
    void rebuildScaledSkin();

    // Cards and the delay page.
    void showAboutBox();
    void drawCard();
    void copyLinkedTime (GlowSlider& from, GlowSlider& to);
    void copyLinkedDivision (juce::ComboBox& from, juce::ComboBox& to);
    void syncLinkedControlsFromLeft();
    void reloadChangedDeckFile();

    // The preset row.
    void refreshPresetList();
    void presetChosen (int itemId);
    void loadPresetAtOffset (int offset);
    void savePreset (bool saveAs);
    void askPresetNameAndSave (const juce::String& initialName);
    void savePresetNamed (const juce::String& typedName);
    void deleteCurrentPreset();
    // A question with the action's button and "Cancel"; `onConfirmed` runs only on the
    // action, and only while this editor still exists.
    void askToConfirm (const juce::String& title, const juce::String& question, const juce::String& actionButton,
                       std::function<void (QuenmaraAudioProcessorEditor&)> onConfirmed);
    void showDeckError (const juce::String& message);

    // The deck buttons.
    void reloadEditableDeck();
    void openDeckBuilder();
    juce::PopupMenu createEditDeckMenu() const;
    void showEditDeckMenu();
    void deckMenuItemChosen (int itemId);
    void chooseCustomDeck (bool importAsDefault);
    void deckFileChosen (const juce::File& file, bool importAsDefault);
    bool importDeck (const juce::File& file, juce::String& error);
    bool loadCustomDeck (const juce::File& file, juce::String& error);

    void drawRecallDots (juce::Graphics&);
    void drawHeaderCaptions (juce::Graphics&);
    void drawDelayPage (juce::Graphics&);
    void drawDelayLabel (juce::Graphics&, const juce::Component& control, const juce::String& caption) const;
    void drawDelayActiveLamp (juce::Graphics&);

    juce::Rectangle<int> skinRect (quenmara::skin::Area) const;
    // The part of the window a glowing underline under `plate` may touch.
    juce::Rectangle<int> underlineBounds (quenmara::skin::Area plate) const;

    std::vector<juce::Component*> delayPageControls();
    std::vector<GlowSlider*> knobs();

    //==============================================================================
    QuenmaraAudioProcessor& audioProcessor;
    QuenmaraLookAndFeel editorLookAndFeel;

    juce::Image skinImage;
    juce::Image scaledSkinImage;
    float scaledSkinScale = 0.0f;
    float pendingSkinScale = 1.0f;
    int skinRescaleCountdown = 0;

    QuenmaraLogoComponent logo;
    SortilDisplay cardDisplay;
    juce::TextButton previousCardButton { "<" }, nextCardButton { ">" };
    juce::TextButton cardPageButton { "SORTIL" }, delayPageButton { "DELAY" };
    RightClickableButton reloadDeckButton { "RELOAD DECK" }, editDeckButton { "EDIT DECK" };
    std::unique_ptr<juce::FileChooser> customDeckChooser;

    PresetComboBox presetBox;
    juce::TextButton previousPresetButton { "<" }, nextPresetButton { ">" }, savePresetButton { "SAVE" },
        saveAsPresetButton { "SAVE AS" }, deletePresetButton { "DELETE" };
    juce::Array<juce::File> presetFiles;
    juce::String shownPresetName;

    juce::ToggleButton delayActiveButton { "DELAY ACTIVE" }, invokeButton { "INVOKE" };
    GlowSlider fateKnob, chaosKnob, mixKnob;

    juce::ComboBox modeBox;
    juce::ToggleButton syncButton { "SYNC" }, linkButton { "LINK L/R" }, pingPongButton { "PING PONG" };
    juce::ComboBox divisionLBox, divisionRBox;
    GlowSlider timeLKnob, timeRKnob, feedbackKnob, widthKnob, highPassKnob, lowPassKnob, bbdAgeKnob, bbdDriveKnob,
        bbdNoiseKnob, bbdModKnob, bbdToneKnob;

    // After the controls, so that they are destroyed before the controls they attach.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboBoxAttachments;

    juce::TooltipWindow tooltipWindow;

    bool showingDelayPage = false;
    bool syncingLinkedControls = false;
    int shownSync = -1, shownBbdMode = -1;
    int shownHistoryIndex = -1, shownHistorySize = -1;
    int deckPollTicks = 0;
    juce::String shownCardId;
    juce::Rectangle<int> cardDisplayBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenmaraAudioProcessorEditor)
};
