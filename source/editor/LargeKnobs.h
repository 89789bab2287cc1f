#pragma once

#include <memory>
#include <vector>

#include "EditorPart.h"
#include "FateReadout.h"
#include "KnobSetup.h"
#include "plugin/QuenmaraAudioProcessor.h"

// The three large knobs at the sides of the console, on both pages: CHAOS on the
// left, FATE and MIX on the right. The skin draws their bodies. FATE's number is
// always on show beneath it, where it can also be typed.
class LargeKnobs : public EditorPart
{
public:
    // Their value bubbles show inside `editor`, above every part.
    LargeKnobs (QuenmaraAudioProcessor&, juce::Component& editor);

    void resized() override;

private:
    friend struct EditorTestAccess;

    std::vector<GlowSlider*> knobs();
    int seedOnKnob() const;

    GlowSlider fateKnob, chaosKnob, mixKnob;
    FateReadout fateReadout;
    // After the knobs, so that they are destroyed first.
    std::vector<std::unique_ptr<quenmara::editor::KnobAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeKnobs)
};
