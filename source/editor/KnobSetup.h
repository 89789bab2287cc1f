#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "style/GlowSlider.h"

// How every knob of the window is set up, large or small.
namespace quenmara::editor
{
using KnobAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

// Attaches `knob` to its parameter and gives it its drag style, text box, reset value
// and the texts of `unit` (see KnobText.h). A knob named "FATE", "CHAOS" or "MIX" is a
// large one: the skin draws its body, it has no text box, and while it is held a value
// bubble shows inside `editor`. Name the knob first.
std::unique_ptr<KnobAttachment> setUpKnob (GlowSlider& knob, juce::AudioProcessorValueTreeState& parameters,
                                           const char* parameterId, const juce::String& unit, juce::Component& editor);

// Sizes a small knob's value box for lettering scaled by `letteringScale` (1 in a
// window of the opening size); the large knobs have none.
void fitTextBox (GlowSlider& knob, float letteringScale);

// The attachment's first value flares a knob's glow; a new window opens at rest.
void putAtRest (GlowSlider& knob);
} // namespace quenmara::editor
