/*
 * Configures a knob in one pass and adjusts it later for window scale and opening state. The
 * knob's name picks the large or small form, the parameter attachment then sets range and value,
 * and the text functions for its unit go on last. Rescaling works from the same base box size each
 * time, so repeated calls don't accumulate rounding.
 */
#include "KnobSetup.h"

#include "KnobText.h"
#include "plugin/Parameters.h"

namespace quenmara::editor
{
namespace
{
    // The skin draws the large knobs' bodies; the art fills this share of their bounds.
    constexpr float largeKnobArtScale = 40.0f / 53.0f;
    constexpr int textBoxWidth = 78, textBoxHeight = 19;
    constexpr int bubbleTimeoutMs = 2000;

    bool isLargeKnobName (const juce::String& name) { return name == "FATE" || name == "CHAOS" || name == "MIX"; }
} // namespace

std::unique_ptr<KnobAttachment> setUpKnob (GlowSlider& knob, juce::AudioProcessorValueTreeState& parameters,
                                           const char* parameterId, const juce::String& unit, juce::Component& editor)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    const auto large = isLargeKnobName (knob.getName());
    knob.setTextBoxStyle (large ? juce::Slider::NoTextBox : juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    knob.artScale = large ? largeKnobArtScale : 1.0f;

    auto attachment = std::make_unique<KnobAttachment> (parameters, parameterId, knob);

    // The stored default is normalised, so it is converted to the knob's own range before it
    // becomes the double-click value.
    if (auto* parameter = parameters.getParameter (parameterId))
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    if (large)
        knob.setPopupDisplayEnabled (true, false, &editor, bubbleTimeoutMs);

    // This has to follow the attachment, whose constructor installs the parameter's own text
    // functions on the slider and would overwrite these.
    if (const auto kind = knobtext::kindForUnit (unit, juce::String (parameterId) == ParamIds::fate))
    {
        knob.textFromValueFunction = [k = *kind] (double v) { return knobtext::toText (k, v); };
        knob.valueFromTextFunction = [k = *kind] (const juce::String& t) { return knobtext::fromText (k, t); };
    }

    // The attachment has already written the value with the earlier functions, so the text is made
    // again.
    knob.updateText();
    return attachment;
}

void fitTextBox (GlowSlider& knob, float letteringScale)
{
    if (knob.getTextBoxPosition() == juce::Slider::NoTextBox)
        return;

    // Setting the same size again would rebuild the box (and close an open entry).
    const auto width = juce::roundToInt ((float) textBoxWidth * letteringScale);
    const auto height = juce::roundToInt ((float) textBoxHeight * letteringScale);
    if (width != knob.getTextBoxWidth() || height != knob.getTextBoxHeight())
        knob.setTextBoxStyle (knob.getTextBoxPosition(), ! knob.isTextBoxEditable(), width, height);
}

void putAtRest (GlowSlider& knob)
{
    knob.pressGlow = 0.0f;
    knob.pressTarget = 0.0f;
    knob.holdTicks = 0;
    // A knob under the pointer keeps its timer running.
    if (! knob.hovering)
        knob.stopTimer();
    knob.repaint();
}
} // namespace quenmara::editor
