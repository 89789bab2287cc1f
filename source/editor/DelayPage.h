#pragma once

#include <memory>
#include <vector>

#include "EditorPart.h"
#include "KnobSetup.h"
#include "UserChanges.h"
#include "plugin/QuenmaraAudioProcessor.h"

// The delay controls, over the card display's place while the DELAY page is up: the
// mode, the SYNC, LINK L/R and PING PONG switches, the times or (with SYNC) the
// divisions, the tone knobs and the bucket-brigade row, with their captions. It shows
// only the controls that the current SYNC and mode make audible, and LINK L/R keeps
// the two sides together.
class DelayPage : public EditorPart
{
public:
    // The editor shows and hides the page as a whole.
    DelayPage (QuenmaraAudioProcessor&, juce::Component& editor);

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    friend struct EditorTestAccess;

    // Shows the times or the divisions, and the bucket-brigade row, as SYNC and the
    // mode say; unless forced, only when one of them changed since last time.
    void showControlsInUse (bool force);
    void copyLinkedTime (quenmara::editor::UserAwareKnob& from, GlowSlider& to);
    void copyLinkedDivision (quenmara::editor::UserAwareChoiceBox& from, juce::ComboBox& to);
    void syncLinkedControlsFromLeft();
    bool bucketBrigadeChosen() const;

    // The page's own lettering, which follows the window's size.
    struct Lettering
    {
        juce::Font title, caption, hint;
        float scale;
    };
    Lettering lettering() const;

    // In capitals, just above the control.
    void drawCaption (juce::Graphics&, const juce::Component& control, const Lettering&) const;
    void drawDigitalHint (juce::Graphics&, float centreX, const Lettering&) const;

    std::vector<juce::Component*> controls();
    std::vector<GlowSlider*> knobs();
    std::vector<GlowSlider*> bucketBrigadeKnobs();

    juce::ComboBox modeBox;
    // SYNC and LINK L/R copy one side to the other, on the user's changes only.
    quenmara::editor::UserAwareToggle syncButton { "SYNC" }, linkButton { "LINK L/R" };
    juce::ToggleButton pingPongButton { "PING PONG" };
    quenmara::editor::UserAwareChoiceBox divisionLBox, divisionRBox;
    quenmara::editor::UserAwareKnob timeLKnob, timeRKnob;
    GlowSlider feedbackKnob, widthKnob, highPassKnob, lowPassKnob, bbdAgeKnob, bbdDriveKnob,
        bbdNoiseKnob, bbdModKnob, bbdToneKnob;

    // After the controls, so that they are destroyed first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboBoxAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<quenmara::editor::KnobAttachment>> knobAttachments;

    bool syncingLinkedControls = false;
    // What showControlsInUse last applied; -1 for nothing (the page hidden).
    int shownSync = -1, shownBbdMode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayPage)
};
