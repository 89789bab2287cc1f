#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by the parts of the window.
namespace quenmara::panel
{
void fillCircle (juce::Graphics&, juce::Point<float> centre, float radius);

// A radial glow from `inner` through `middle` (at `middleStop`) to `outer` at the rim.
// JUCE divides by the radius, so nothing is drawn without one.
void fillRadial (juce::Graphics&, juce::Point<float> centre, float radius, juce::uint32 inner, float middleStop,
                 juce::uint32 middle, juce::uint32 outer);

// `r` shrunk by `by` on every side, never to a negative size.
juce::Rectangle<float> insetClamped (juce::Rectangle<float> r, float by);
} // namespace quenmara::panel
