#include "LargeKnobs.h"

#include "plugin/Parameters.h"

namespace
{
namespace Ids = quenmara::ParamIds;
namespace skin = quenmara::skin;
} // namespace

LargeKnobs::LargeKnobs (QuenmaraAudioProcessor& processor, juce::Component& editor)
{
    struct Knob
    {
        GlowSlider& knob;
        const char* name;
        const char* parameterId;
        const char* unit;
        const char* tooltip;
    };
    const Knob setUp[] {
        { fateKnob, "FATE", Ids::fate, "", "FATE: a repeatable delay setting. Same FATE + CHAOS, same result" },
        { chaosKnob, "CHAOS", Ids::chaos, "%", "CHAOS: how far FATE is allowed to wander" },
        { mixKnob, "MIX", Ids::mix, "%", "MIX: dry / wet balance of the delay" },
    };

    for (const auto& k : setUp)
    {
        addAndMakeVisible (k.knob);
        // The name chooses the large knob's look; the title is what a screen reader says.
        k.knob.setName (k.name);
        k.knob.setTitle (k.name);
        attachments.push_back (quenmara::editor::setUpKnob (k.knob, processor.apvts, k.parameterId, k.unit, editor));
        k.knob.setTooltip (k.tooltip);
        k.knob.setWantsKeyboardFocus (true);
    }

    // A seed is a name more than an amount: with Shift the wheel and a drag step
    // through the seeds one by one.
    fateKnob.fineStep = fateKnob.getInterval();

    addAndMakeVisible (fateReadout);
    fateReadout.showSeed (seedOnKnob());
    fateKnob.onValueChange = [this] { fateReadout.showSeed (seedOnKnob()); };
    fateReadout.onSeedEntered = [this] (int seed) { fateKnob.setValue (seed, juce::sendNotificationSync); };

    for (auto* knob : knobs())
        quenmara::editor::putAtRest (*knob);
}

int LargeKnobs::seedOnKnob() const { return juce::roundToInt (fateKnob.getValue()); }

std::vector<GlowSlider*> LargeKnobs::knobs() { return { &fateKnob, &chaosKnob, &mixKnob }; }

void LargeKnobs::resized()
{
    placeOnSkin ({
        { &chaosKnob, skin::chaosKnob },
        { &fateKnob, skin::fateKnob },
        { &mixKnob, skin::mixKnob },
        { &fateReadout, skin::fateReadout },
    });
}
