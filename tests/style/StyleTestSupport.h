/*
 * Collects what goes wrong while something paints, and judges the finished image. CheckingRenderer
 * tests the arguments of the calls it overrides, adds a line to `problems` for a bad one, then
 * passes the call on unchanged, so painting continues and one run can report several problems.
 * Nothing here empties `problems`, so a second paint adds to the first one's entries. The pixel
 * functions look at the resulting image instead, and joined() turns a list into one line for a
 * failure message.
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenmara::test
{
// A mouse event as the component would receive it from the main mouse source,
// at the component's centre.
inline juce::MouseEvent mouseEventFor (juce::Component& c, juce::ModifierKeys mods, bool dragged)
{
    // One time and one position serve for both the event and its mouse-down, so the drag distance
    // is zero even when `dragged` is true.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> pos ((float) c.getWidth() * 0.5f, (float) c.getHeight() * 0.5f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, pos, now, 1, dragged);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// Release builds compile JUCE's assertions out, so what reaches the graphics
// context is checked here instead: negative rectangles, non-finite geometry and
// gradients without length or radius (which JUCE divides by).
class CheckingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    std::vector<std::string> problems;

    void addTransform (const juce::AffineTransform& t) override
    {
        checkTransform (t, "addTransform");
        LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

    void setFill (const juce::FillType& fill) override
    {
        if (fill.isGradient())
        {
            // For a radial gradient the distance between the points is the radius: (10, 10) to
            // (10, 10) gives 0 and is reported. Non-finite points need their own test first,
            // because a NaN distance compares false with `<=`.
            const auto& grad = *fill.gradient;
            if (! finite (grad.point1) || ! finite (grad.point2))
                problems.push_back ("gradient with non-finite points");
            else if (grad.point1.getDistanceFrom (grad.point2) <= 1.0e-6f)
                problems.push_back ("gradient without length or radius");
        }
        LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        checkRect (r.toFloat(), "fillRect(int)");
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        checkRect (r, "fillRect");
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto& r : list)
            checkRect (r, "fillRectList");
        LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        // The box is taken before `t` applies, so the transform needs its own check; one call can
        // add two entries.
        const auto bounds = path.getBounds();
        if (! finite (bounds.getTopLeft()) || ! finite (bounds.getBottomRight()))
            problems.push_back ("path with non-finite geometry");
        checkTransform (t, "fillPath");
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        checkTransform (t, "drawImage");
        LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        checkTransform (t, "drawGlyph");
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

private:
    static bool finite (juce::Point<float> p) { return std::isfinite (p.x) && std::isfinite (p.y); }

    // A zero width or height passes. The finite test comes first because NaN < 0 is false, and the
    // `else` keeps it to one entry per rectangle.
    void checkRect (juce::Rectangle<float> r, const char* what)
    {
        if (! finite (r.getPosition()) || ! std::isfinite (r.getWidth()) || ! std::isfinite (r.getHeight()))
            problems.push_back (std::string (what) + " with non-finite geometry");
        else if (r.getWidth() < 0.0f || r.getHeight() < 0.0f)
            problems.push_back (std::string (what) + " with a negative size");
    }

    void checkTransform (const juce::AffineTransform& t, const char* what)
    {
        // Stops at the first bad coefficient, so a transform full of NaN adds one entry, not six.
        const float m[] { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 };
        for (auto v : m)
            if (! std::isfinite (v))
            {
                problems.push_back (std::string (what) + " with a non-finite transform");
                return;
            }
    }
};

// A single pixel with alpha 1 is enough for false.
inline bool isFullyTransparent (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Pixels of a colour the console never uses. Its golds, bronzes and ambers all lie
// between orange and yellow, and blend with its near-black into the same hues; so
// does anything drawn in them, and none of them is a light grey. JUCE's stock teal
// and red icons, its blue-grey widgets and its white text fall outside.
inline int pixelsOffThePalette (const juce::Image& image)
{
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            // Faint and nearly black pixels are skipped, as rounding makes their hue unreliable.
            if (c.getAlpha() < 64 || c.getBrightness() < 0.12f)
                continue;

            const auto hue = c.getHue();
            // Hue runs from 0 to 1, so the accepted band is about 22 to 58 degrees. Pure red (hue
            // 0) counts, an orange at 0.1 does not. A neutral grey counts at brightness 0.8 but
            // not at 0.4.
            const auto colouredOffHue = c.getSaturation() >= 0.2f && (hue < 0.06f || hue > 0.16f);
            const auto lightGrey = c.getSaturation() < 0.12f && c.getBrightness() > 0.45f;
            if (colouredOffHue || lightGrey)
                ++count;
        }
    return count;
}

// The separator goes in only once `out` holds text: "a" and "b" give "a; b", and an empty list
// gives an empty string.
inline std::string joined (const std::vector<std::string>& items)
{
    std::string out;
    for (auto& s : items)
        out += (out.empty() ? "" : "; ") + s;
    return out;
}
} // namespace quenmara::test
