/*
 * Fills circles and radial glows and shrinks rectangles for the code that paints the window. The
 * glow reuses the plain circle fill, so its gradient ends exactly at the rim.
 */
#include "PanelPainting.h"

namespace quenmara::panel
{
void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

void fillRadial (juce::Graphics& g, juce::Point<float> centre, float radius, juce::uint32 inner, float middleStop,
                 juce::uint32 middle, juce::uint32 outer)
{
    // Written as a negated test so that a NaN radius is turned away too.
    if (! (radius > 0.5f))
        return;

    juce::ColourGradient grad (juce::Colour (inner), centre, juce::Colour (outer), centre.translated (radius, 0.0f), true);
    grad.addColour (middleStop, juce::Colour (middle));
    g.setGradientFill (grad);
    fillCircle (g, centre, radius);
}

juce::Rectangle<float> insetClamped (juce::Rectangle<float> r, float by)
{
    // Insetting a width of 10 by 6 gives 0, not -2, though the corner still moves by 6.
    return { r.getX() + by, r.getY() + by, juce::jmax (0.0f, r.getWidth() - 2.0f * by),
             juce::jmax (0.0f, r.getHeight() - 2.0f * by) };
}
} // namespace quenmara::panel
