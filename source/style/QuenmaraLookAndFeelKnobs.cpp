/*
 * Draws the rotary sliders as vectors on each paint and places the value box under them.
 * drawRotarySlider turns the slider position into an angle and, by component name, takes one of
 * two paths: a cap laid over existing artwork, or a complete small knob. Both layer the same
 * helpers from back to front, so the order of the calls decides what covers what. A single glow
 * amount, taken from the slider when it is a GlowSlider, drives halo, arc and pointer together.
 * smallKnobBody is shared by layout and painting, which keeps the space reserved equal to the
 * space drawn.
 */
#include "QuenmaraLookAndFeel.h"

#include <cmath>

#include "GlowSlider.h"
#include "LookDrawing.h"

using namespace quenmara::look;

namespace
{
// The bar is built pointing to twelve o'clock around the origin, then rotated and moved to the
// centre, so `angle` turns it about the knob's middle. `length` is the distance from the centre to
// the outer tip, and `fraction` the share of it the bar covers: 20 with 0.54 gives a bar from
// radius 9.2 to 20.
void drawKnobPointer (juce::Graphics& g, juce::Point<float> centre, float length, float fraction,
                  float outlineWidth, float angle, float glow)
{
    const auto barLength = nonNegative (fraction * length);

    juce::Path bar;
    bar.addRoundedRectangle (-1.8f, -length, 3.6f, barLength, 1.8f);
    bar.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));

    g.setColour (juce::Colour (0xb2000000));
    g.strokePath (bar, juce::PathStrokeType (outlineWidth));

    if (glow > invisibleAlpha)
    {
        // This stroke is wider than the dark outline and spills past it; the next is narrower and
        // tints only the outline's inner part. The fill comes last and covers the half of each
        // stroke that falls inside the bar.
        if (0.1f * glow > invisibleAlpha)
        {
            g.setColour (amber (0.1f * glow));
            g.strokePath (bar, roundStroke (outlineWidth + 4.0f));
        }

        if (0.22f * glow > invisibleAlpha)
        {
            g.setColour (amber (0.22f * glow));
            g.strokePath (bar, roundStroke (0.6f * outlineWidth));
        }
    }

    g.setColour (juce::Colour (Palette::brightGold).interpolatedWith (juce::Colour (Palette::cream), juce::jlimit (0.0f, 1.0f, 0.55f * glow)));
    g.fillPath (bar);
}

// The match is exact and case sensitive; a slider with any other name gets the complete small
// knob.
bool isArtKnob (const juce::String& name)
{
    return name == "FATE" || name == "CHAOS" || name == "MIX";
}

// Room around a small knob's round body inside the slider's area: its halo at the
// sides, a little air above and the drop shadow below.
constexpr float smallKnobSideRoom = 10.0f, smallKnobTopRoom = 5.0f, smallKnobShadowRoom = 6.0f;

// The largest circle that fits once the rooms are taken off, centred across but held to the top,
// so spare height collects below. An area of 60 by 70 gives min(40, 59) = 40, placed at x + 10, y
// + 5. An area too small for the rooms gives a diameter of zero.
juce::Rectangle<float> smallKnobBody (float x, float y, float width, float height)
{
    const auto d = nonNegative (juce::jmin (width - 2.0f * smallKnobSideRoom, height - smallKnobTopRoom - smallKnobShadowRoom));
    return { x + 0.5f * (width - d), y + smallKnobTopRoom, d, d };
}
} // namespace

juce::Slider::SliderLayout QuenmaraLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V4::getSliderLayout (slider);
    if (! slider.isRotary() || slider.getTextBoxPosition() != juce::Slider::TextBoxBelow)
        return layout;

    // The value reads as the knob's own when it sits right under it, not at the foot
    // of a tall area; the knob keeps its size.
    const auto area = layout.sliderBounds;
    const auto body = smallKnobBody (0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight());
    // Rounded up so that smallKnobBody, run again on the trimmed bounds when painting, finds the
    // same diameter. In a 60 by 70 area the body ends at 45, the height becomes 51, and 51 - 11 is
    // again 40.
    const auto knobHeight = (int) std::ceil (body.getBottom() + smallKnobShadowRoom);
    layout.sliderBounds.setHeight (juce::jmin (area.getHeight(), knobHeight));
    layout.textBoxBounds.setY (layout.sliderBounds.getBottom());
    return layout;
}

void QuenmaraLookAndFeel::drawHalo (juce::Graphics& g, juce::Point<float> c, float inner, float outer, float k)
{
    if (inner >= outer || k <= invisibleAlpha || ! (outer > 0.0f))
        return;

    // A negative inner radius would put a stop before the centre.
    const auto r = juce::jlimit (0.0f, 1.0f, inner / outer);
    // Stops are fractions of `outer`. For inner 0.9 and outer 1.3 the ring starts at 0.69, peaks
    // at 0.78 and has dropped to under a third of the peak by 0.88.
    const auto m = r + (1.0f - r) * 0.28f;

    juce::ColourGradient grad (amber (0.0f), c, amber (0.0f), c.translated (outer, 0.0f), true);
    grad.addColour (r, amber (0.0f));
    grad.addColour (m, amber (0.2f * k));
    grad.addColour (m + (1.0f - m) * 0.45f, amber (0.06f * k));

    g.setGradientFill (grad);
    g.fillEllipse (c.x - outer, c.y - outer, 2.0f * outer, 2.0f * outer);
}

void QuenmaraLookAndFeel::drawGlowArc (juce::Graphics& g, juce::Point<float> c, float radius,
                                       float a0, float a1, float glow, float base)
{
    // A knob at its minimum has no sweep, so it shows neither arc nor spark; an end angle before
    // the start also draws nothing.
    if (a1 - a0 < 0.002f || ! (radius > 0.0f))
        return;

    // Stroke widths follow the radius, but stop shrinking below a radius of 30 so that small arcs
    // stay visible.
    const auto s = juce::jmax (radius / 50.0f, 0.6f);

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, a0, a1, true);

    if (glow > invisibleAlpha)
    {
        struct Pass { float alpha, thickness; };
        const Pass passes[] { { 0.045f, 13.0f }, { 0.08f, 8.5f }, { 0.15f, 5.0f }, { 0.38f, 2.8f } };

        // Widest and faintest first: the overlapping strokes add up towards the middle and read as
        // a blur.
        for (const auto& pass : passes)
        {
            const auto alpha = pass.alpha * glow;
            if (alpha <= invisibleAlpha)
                continue;

            g.setColour (amber (alpha));
            g.strokePath (arc, roundStroke (pass.thickness * s * 0.5f));
        }
    }

    // `base` is the opacity at rest and glow lifts it towards 0.95: a base of 0.16 becomes about
    // 0.38 at glow 0.28.
    const auto core = base + (0.95f - base) * glow;
    if (core > invisibleAlpha)
    {
        const auto colour = juce::Colour (Palette::brightGold).interpolatedWith (juce::Colour (Palette::cream), juce::jlimit (0.0f, 1.0f, 0.6f * glow));
        g.setColour (withAlphaClamped (colour, core));
        g.strokePath (arc, roundStroke (1.6f * s * 0.5f + 0.6f));
    }

    if (glow > invisibleAlpha)
    {
        // Zero is twelve o'clock and y grows downwards, hence sine for x and minus cosine for y,
        // the same convention addCentredArc uses.
        const juce::Point<float> tip (c.x + radius * std::sin (a1), c.y - radius * std::cos (a1));
        const auto t = 7.5f * s;
        const auto u = 0.55f * glow;

        if (t > 0.5f && u > invisibleAlpha)
        {
            juce::ColourGradient grad (amber (u), tip, amber (0.0f), tip.translated (t, 0.0f), true);
            grad.addColour (0.35, amber (0.45f * u));
            g.setGradientFill (grad);
            g.fillEllipse (juce::Rectangle<float> (2.0f * t, 2.0f * t).withCentre (tip));
        }

        if (0.95f * glow > invisibleAlpha)
        {
            g.setColour (withAlphaClamped (juce::Colour (Palette::cream), 0.95f * glow));
            g.fillEllipse (juce::Rectangle<float> (2.6f * s, 2.6f * s).withCentre (tip));
        }
    }
}

//==============================================================================
void QuenmaraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    float glow = 0.0f;
    float artScale = 1.0f;

    if (auto* glowSlider = dynamic_cast<GlowSlider*> (&slider))
    {
        // Hovering counts for 28 percent of its value, and the stronger of the two wins rather
        // than their sum. A slider of another class keeps glow 0 and scale 1.
        glow = juce::jmax (glowSlider->pressGlow, glowSlider->hoverGlow * 0.28f);
        artScale = glowSlider->artScale;
    }

    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (isArtKnob (slider.getName()))
    {
        const auto d = nonNegative ((float) juce::jmin (width, height) * artScale);
        if (d <= 0.0f)
            return;

        const juce::Point<float> c ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
        // Slightly more than half of `d`, so the arc runs just outside the circle of that
        // diameter.
        const auto arcR = 0.509375f * d;

        drawHalo (g, c, 0.9f * arcR, 1.3f * arcR, glow);
        drawGlowArc (g, c, arcR, rotaryStartAngle, angle, glow, 0.16f);

        const auto inset = 0.155f * d;
        const auto capD = nonNegative (d - 2.0f * inset);
        const juce::Rectangle<float> cap (c.x - d * 0.5f + inset, c.y - d * 0.5f + inset, capD, capD);

        fillEllipseDiagonal (g, cap, 0xff272727, 0.42f, 0xff151515, 0xff050505);

        g.setColour (juce::Colour (0x09ffffff));
        // On a cap less than about 11 pixels across these sizes turn negative, so they pass
        // through clampedRect.
        g.fillEllipse (clampedRect (cap.getX() + 5.0f, cap.getY() + 2.0f, capD - 10.0f, 0.36f * capD - 4.0f));

        if (glow > invisibleAlpha && 0.2f * glow > invisibleAlpha)
        {
            g.setColour (amber (0.2f * glow));
            g.drawEllipse (clampedRect (cap.getX() + 0.5f, cap.getY() + 0.5f, capD - 1.0f, capD - 1.0f), 1.0f);
        }

        drawKnobPointer (g, c, capD * 0.5f * 0.62f, 0.54f, 4.6f, angle, glow);
        return;
    }

    const auto square = smallKnobBody ((float) x, (float) y, (float) width, (float) height);
    const auto d = square.getWidth();
    if (d <= 0.0f)
        return; // nothing of the knob would be visible, not even its shadow

    const auto r = d * 0.5f;
    const auto c = square.getCentre();
    const auto range = rotaryEndAngle - rotaryStartAngle;

    drawHalo (g, c, 0.86f * r, 1.26f * r, juce::jmin (1.6f * glow, 1.0f));

    g.setColour (juce::Colour (0xbf000000));
    // The shadow shares the body's top edge and is 6 wider, so it shows 3 at each side and 6
    // below, exactly smallKnobShadowRoom.
    g.fillEllipse (square.getX() - 3.0f, square.getY(), d + 6.0f, d + 6.0f);

    fillEllipseDiagonal (g, square, 0xffffd56a, 0.46f, 0xffc69037, 0xff2d1b08);
    g.setColour (juce::Colour (0xe6000000));
    g.drawEllipse (square, 1.8f);

    const auto well = clampedRect (square.getX() + 4.5f, square.getY() + 4.5f, d - 9.0f, d - 9.0f);
    g.setColour (juce::Colour (Palette::nearBlack));
    g.fillEllipse (well);
    g.setColour (juce::Colour (0xe6c69037));
    g.drawEllipse (well, 1.0f);

    for (int i = 0; i <= 12; ++i)
    {
        const auto t = (float) i / 12.0f;
        const auto a = rotaryStartAngle + t * range;
        auto colour = juce::Colour ((i == 0 || i == 12) ? Palette::brightGold : 0x99c69037);

        // The small tolerance keeps a dot lit when rounding leaves the position a hair short of
        // it; at 0.5 dots 0 to 6 light up, given some glow.
        if (sliderPos + 0.0001f >= t && glow > invisibleAlpha)
        {
            colour = colour.interpolatedWith (juce::Colour (Palette::cream), juce::jlimit (0.0f, 1.0f, 0.6f * glow));
            // Capped before the cast, since a uint8 would wrap and turn 300 into 44, a nearly
            // invisible dot.
            const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * (1.0f + 0.5f * glow)));
            colour = colour.withAlpha ((juce::uint8) alpha);
        }

        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (2.8f, 2.8f)
                           .withCentre ({ c.x + 0.78f * r * std::sin (a), c.y - 0.78f * r * std::cos (a) }));
    }

    // The cap's edge lies at 0.64 of the radius, inside the ring of dots centred at 0.78.
    const auto inset = 0.18f * d;
    const auto capD = nonNegative (d - 2.0f * inset);
    const juce::Rectangle<float> cap (square.getX() + inset, square.getY() + inset, capD, capD);
    fillEllipseDiagonal (g, cap, 0xff2b2b2b, 0.42f, 0xff151515, 0xff050505);

    g.setColour (juce::Colour (0x0fffffff));
    g.fillEllipse (clampedRect (cap.getX() + 5.0f, cap.getY() + 2.0f, capD - 10.0f, 0.4f * capD - 4.0f));

    drawKnobPointer (g, c, 0.47f * r, 0.58f, 5.0f, angle, glow);
    // Drawn last so that it lies over the body and dots; the high base keeps the value readable
    // without any glow.
    drawGlowArc (g, c, 0.88f * r, rotaryStartAngle, angle, glow, 0.82f);
}
