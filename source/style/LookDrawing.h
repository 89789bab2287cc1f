#pragma once

#include <juce_graphics/juce_graphics.h>

// The console's palette and the small drawing helpers that the look-and-feel's
// parts and the card display share.
namespace quenmara::look
{
namespace Palette
{
    inline constexpr juce::uint32 nearBlack = 0xff050505;
    inline constexpr juce::uint32 alertBlack = 0xff0b0a08;
    inline constexpr juce::uint32 paleGold = 0xffffdf8a;
    inline constexpr juce::uint32 brightGold = 0xffffd56a;
    inline constexpr juce::uint32 cream = 0xfffff1c4;
    inline constexpr juce::uint32 bronze = 0xffc69037;
    inline constexpr juce::uint32 darkBronze = 0xff5c3b12;
    inline constexpr juce::uint32 amberRgb = 0xffffb84a;
} // namespace Palette

// Glow layers this faint are invisible; skipping them keeps idle controls cheap.
inline constexpr float invisibleAlpha = 0.002f;

inline juce::Colour withAlphaClamped (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

inline juce::Colour amber (float alpha)
{
    return withAlphaClamped (juce::Colour (Palette::amberRgb), alpha);
}

inline float nonNegative (float v) { return juce::jmax (0.0f, v); }

inline juce::Rectangle<float> clampedRect (float x, float y, float w, float h)
{
    return { x, y, nonNegative (w), nonNegative (h) };
}

inline juce::Rectangle<float> reducedClamped (juce::Rectangle<float> r, float by)
{
    return clampedRect (r.getX() + by, r.getY() + by, r.getWidth() - 2.0f * by, r.getHeight() - 2.0f * by);
}

// A radial gradient needs a radius, and a linear one a length: JUCE divides by
// them, so degenerate ones would poison the fill with infinities.
inline bool hasExtent (juce::Point<float> a, juce::Point<float> b)
{
    return a.getDistanceFrom (b) > 1.0e-4f;
}

inline juce::PathStrokeType roundStroke (float thickness)
{
    return { nonNegative (thickness), juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// A gradient fill from the top-left to the bottom-right corner of `square`.
inline void fillEllipseDiagonal (juce::Graphics& g, juce::Rectangle<float> square,
                                 juce::uint32 c0, float midStop, juce::uint32 cMid, juce::uint32 c1)
{
    if (square.isEmpty() || ! hasExtent (square.getTopLeft(), square.getBottomRight()))
        return;

    juce::ColourGradient grad (juce::Colour (c0), square.getTopLeft(), juce::Colour (c1), square.getBottomRight(), false);
    grad.addColour (midStop, juce::Colour (cMid));
    g.setGradientFill (grad);
    g.fillEllipse (square);
}

inline void fillRadialGlow (juce::Graphics& g, juce::Point<float> centre, float radius,
                            juce::uint32 inner, juce::uint32 middle, juce::uint32 outer)
{
    if (! (radius > 0.5f))
        return;

    juce::ColourGradient grad (juce::Colour (inner), centre, juce::Colour (outer), centre.translated (radius, 0.0f), true);
    grad.addColour (0.35, juce::Colour (middle));
    g.setGradientFill (grad);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}
// A square standing on its corner, `half` from its centre to each corner: the
// console's ornament.
inline juce::Path diamondPath (juce::Point<float> centre, float half)
{
    juce::Path diamond;
    diamond.startNewSubPath (centre.x, centre.y - half);
    diamond.lineTo (centre.x + half, centre.y);
    diamond.lineTo (centre.x, centre.y + half);
    diamond.lineTo (centre.x - half, centre.y);
    diamond.closeSubPath();
    return diamond;
}
} // namespace quenmara::look
