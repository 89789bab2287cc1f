// Draws the editor's background picture: the whole console in near-black and
// gold. The editor lays its live controls over the rectangles used below, so
// every position here is a skin pixel of the 1429 x 1101 picture and must stay
// in step with the editor's layout table.
//
// Usage: QuenmaraSkinGenerator <output.png> [pixels per skin pixel]
//
// The same picture is drawn at twice the density for windows and screens that show
// more pixels than the skin has.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/SkinLayout.h"
#include "style/QuenmaraLookAndFeel.h"

#include <cmath>
#include <iostream>

namespace
{
using juce::Colour;
namespace Colours = juce::Colours;
using juce::ColourGradient;
using juce::Graphics;
using juce::Path;
using juce::Point;
using juce::Rectangle;

using quenmara::skinWidth;
using quenmara::skinHeight;

// The FATE readout and the slots under the big buttons get their place from the layout header
// through this. The other rectangles below are literal numbers, so a change of layout has to be
// made here by hand as well.
Rectangle<float> toRectangle (quenmara::skin::Area a) { return { a.x, a.y, a.w, a.h }; }

// Live controls sit on these rectangles (skin pixels).
const Rectangle<float> logoArea { 455, 20, 520, 205 };
const Rectangle<float> presetCaption { 58, 78, 362, 22 };
const Rectangle<float> libraryCaption { 1008, 78, 362, 22 };
const Rectangle<float> presetRowLeft { 58, 108, 362, 40 };     // <, preset box, >
const Rectangle<float> presetRowRight { 1008, 108, 362, 40 };  // SAVE, SAVE AS, DELETE
const Rectangle<float> cardDisplay { 307, 268, 795, 585 };
const Rectangle<float> previousCardKey { 48, 327, 84, 78 };
const Rectangle<float> nextCardKey { 149, 327, 84, 78 };
const Rectangle<float> recallDotsArea { 55, 420, 172, 44 };
// The gaps are uneven (42, 43 and 41.25), so the dots are placed from this table and not by a
// fixed step.
const float recallDotX[] { 77.5f, 119.5f, 162.5f, 203.75f };
constexpr float recallDotY = 441.25f;
// The knob rectangles are square. knobBody takes its radius from the width alone: 212 * 40/53 / 2
// = 80, which leaves 26 clear on each side of the drawn knob.
const Rectangle<float> chaosKnob { 34, 597, 212, 212 };
const Rectangle<float> fateKnob { 1173, 294, 212, 212 };
const Rectangle<float> mixKnob { 1174, 599, 212, 212 };
const Rectangle<float> delayActiveSwitch { 38, 911, 224, 150 };
const Rectangle<float> delayActiveLamp { 60, 937, 88, 88 };
const Rectangle<float> fateReadout = toRectangle (quenmara::skin::fateReadout);

struct BigButton
{
    const char* caption;
    Rectangle<float> bounds;
};

// Places and sizes differ by a few pixels from key to key, so each has its own rectangle instead
// of a shared width and step. The widths also limit the caption size that paintBottomRow picks for
// the row.
const BigButton bigButtons[] {
    { "INVOKE", { 310, 916, 206, 147 } },
    { "SORTIL", { 528, 916, 206, 147 } },
    { "DELAY", { 747, 917, 205, 146 } },
    { "EDIT DECK", { 965, 917, 209, 146 } },
    { "RELOAD DECK", { 1186, 917, 207, 146 } },
};

// The drawn knob fills 40/53 of its rectangle; the live cap, halo and arc are
// sized from the same fraction.
constexpr float knobArtShare = 40.0f / 53.0f;

// Extra letter spacing as a fraction of the font height: 2.6 px at a height of 26. paintBottomRow
// measures with it and bigButton draws with it; with two different values the fitted size would no
// longer match what is drawn.
constexpr float captionTracking = 0.1f;

// JUCE's default rotary range, which the large knobs keep.
constexpr float rotaryStart = -0.8f * juce::MathConstants<float>::pi;
// Angles run clockwise from twelve o'clock, so the pair reaches 144 degrees to either side: a
// sweep of 288 degrees with a gap of 72 at the bottom.
constexpr float rotaryEnd = 0.8f * juce::MathConstants<float>::pi;

// Furniture panels (skin pixels).
const Rectangle<float> headerPanel { 20, 14, 1389, 224 };
const Rectangle<float> presetBay { 42, 64, 394, 100 };
const Rectangle<float> libraryBay { 992, 64, 394, 100 };
const Rectangle<float> leftColumn { 20, 248, 244, 626 };
const Rectangle<float> rightColumn { 1157, 248, 244, 626 };
// Leaves 22 px beside the display, 20 above it and 22 below; the stepped bezel takes 9 of them.
const Rectangle<float> cardFrame { 285, 248, 839, 627 };
const Rectangle<float> bottomPanel { 20, 891, 1389, 196 };

// Palette.
const Colour nearBlack { 0xff050505 };
const Colour paleGold { 0xffffdf8a };
const Colour brightGold { 0xffffd56a };
const Colour cream { 0xfffff1c4 };
const Colour bronze { 0xffc69037 };
const Colour darkBronze { 0xff5c3b12 };
const Colour deepBronze { 0xff2d1b08 };
// Stands for light, not metal: the blooms, the glow round the display and the domes on the keys
// use it at low alpha.
const Colour amber { 0xffffb84a };

//==============================================================================
const juce::String& serifName()
{
    // The face is chosen by the look-and-feel class, so a change there reaches the picture the
    // next time it is generated.
    return QuenmaraLookAndFeel::serifTypefaceName();
}

juce::Font serif (float height, bool bold, float tracking = 0.0f)
{
    juce::Font font (serifName(), height, bold ? juce::Font::bold : juce::Font::plain);
    // The tracking is a fraction of the height, so spacing scales with the letters: 0.22 at a
    // height of 23 adds about 5 px after each one.
    font.setExtraKerningFactor (tracking);
    return font;
}

// Returns outlines instead of drawing text, because engrave fills the same shape several times
// with small offsets and needs its bounds for the gradient.
Path textPath (const juce::String& text, const juce::Font& font, Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    // The baseline position given here does not matter, since the finished path is moved by its
    // own bounds.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path path;
    glyphs.createPath (path);

    // Centre on the caps' ink, not on the line box, so captions sit optically
    // in the middle of their plates whatever the font's ascent.
    const auto ink = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (centre.x - ink.getCentreX(), centre.y - ink.getCentreY()));
    return path;
}

// Runs from the top to the bottom of the given rectangle, so small captions and the large name
// both show the full range from pale gold to brown. Brightness scales all four tones alike.
ColourGradient goldGradient (Rectangle<float> r, float brightness = 1.0f)
{
    auto tone = [brightness] (Colour c) { return c.withMultipliedBrightness (brightness); };
    ColourGradient gradient (tone (Colour (0xfffff0c0)), r.getX(), r.getY(), tone (Colour (0xff7a4c16)), r.getX(), r.getBottom(), false);
    gradient.addColour (0.38, tone (Colour (0xffffd56a)));
    gradient.addColour (0.62, tone (Colour (0xffd49a3c)));
    return gradient;
}

// Gold-filled lettering cut into the metal: a soft amber bloom, the dark wall
// of the cut below, a thin catch-light above and the graded gold fill.
void engrave (Graphics& g, const Path& glyphs, float brightness = 1.0f, float bloom = 0.22f)
{
    const auto ink = glyphs.getBounds();

    // The glow grows with the lettering: ink 16 px high gets a radius of 7, and low ink is held at
    // 4. A bloom of 0 skips the shadow altogether, which paintLogo uses because it lays down a
    // wider glow of its own first.
    if (bloom > 0.0f)
        juce::DropShadow (amber.withAlpha (bloom), juce::jmax (4, juce::roundToInt (ink.getHeight() * 0.45f)), {}).drawForPath (g, glyphs);

    // The order matters here. The dark copy is shifted down and right, the light one up and left,
    // and the gold fill goes on last, so just a thin sliver of each stays visible at the edges.
    g.setColour (Colours::black.withAlpha (0.92f));
    g.fillPath (glyphs, juce::AffineTransform::translation (0.9f, 1.6f));
    g.setColour (cream.withAlpha (0.28f * brightness));
    g.fillPath (glyphs, juce::AffineTransform::translation (-0.4f, -0.8f));

    // The gradient is fitted to the unshifted ink, so the fill and its shading stay in register
    // while the two copies beneath stick out.
    g.setGradientFill (goldGradient (ink, brightness));
    g.fillPath (glyphs);
}

void engraveText (Graphics& g, const juce::String& text, const juce::Font& font, Point<float> centre,
                  float brightness = 1.0f, float bloom = 0.22f)
{
    engrave (g, textPath (text, font, centre), brightness, bloom);
}

// The size is the distance from the centre to a tip, so the shape is twice that wide and high.
Path diamond (Point<float> c, float size)
{
    Path p;
    p.startNewSubPath (c.x, c.y - size);
    p.lineTo (c.x + size, c.y);
    p.lineTo (c.x, c.y + size);
    p.lineTo (c.x - size, c.y);
    p.closeSubPath();
    return p;
}

void fillDiamond (Graphics& g, Point<float> c, float size, float alpha = 1.0f)
{
    const auto p = diamond (c, size);
    g.setColour (Colours::black.withAlpha (0.8f * alpha));
    g.fillPath (p, juce::AffineTransform::translation (0.6f, 1.0f));
    // Lit from the upper left: the gradient runs across the diamond's bounding square from cream
    // to bronze. The alpha applies to both ends, and the shadow scales with it, so a faint diamond
    // also has a faint shadow.
    ColourGradient gradient (cream.withAlpha (alpha), c.x - size, c.y - size, bronze.withAlpha (alpha), c.x + size, c.y + size, false);
    g.setGradientFill (gradient);
    g.fillPath (p);
}

// A fine gold rule that fades out at both ends.
void goldRule (Graphics& g, float x1, float x2, float y, float alpha = 0.8f, float thickness = 1.0f)
{
    // y is the centre line of the gold, and x1 has to lie left of x2, because the width is taken
    // as x2 - x1.
    ColourGradient gradient (bronze.withAlpha (0.0f), x1, y, bronze.withAlpha (0.0f), x2, y, false);
    gradient.addColour (0.18, bronze.withAlpha (alpha));
    gradient.addColour (0.5, brightGold.withAlpha (alpha));
    gradient.addColour (0.82, bronze.withAlpha (alpha));
    g.setGradientFill (gradient);
    g.fillRect (Rectangle<float> (x1, y - thickness * 0.5f, x2 - x1, thickness));
    // Engraved: a dark line just under the gold.
    g.setColour (Colours::black.withAlpha (0.55f * alpha));
    g.fillRect (Rectangle<float> (x1 + (x2 - x1) * 0.1f, y + thickness * 0.5f, (x2 - x1) * 0.8f, 1.0f));
}

// Caption flanked by rules ending in small diamonds.
void titledRule (Graphics& g, const juce::String& text, const juce::Font& font, Point<float> centre, float halfWidth)
{
    // The lettering is shaped first because its ink decides where the rules stop. halfWidth has to
    // exceed half the ink width by more than 22, or the rules have no length left.
    const auto glyphs = textPath (text, font, centre);
    const auto ink = glyphs.getBounds();
    const float gap = 14.0f;
    // Counted from the ink, the diamond's centre is 14 px away and the rule ends at 22. The
    // diamond reaches 3.2 px from its centre, so 4.8 px stay open between the two.
    goldRule (g, centre.x - halfWidth, ink.getX() - gap - 8.0f, centre.y, 0.75f);
    goldRule (g, ink.getRight() + gap + 8.0f, centre.x + halfWidth, centre.y, 0.75f);
    fillDiamond (g, { ink.getX() - gap, centre.y }, 3.2f, 0.9f);
    fillDiamond (g, { ink.getRight() + gap, centre.y }, 3.2f, 0.9f);
    engrave (g, glyphs, 0.95f, 0.18f);
}

//==============================================================================
// Horizontal hairline streaks of brushed metal as a white/black overlay whose
// alpha carries the texture; a fixed seed keeps the picture reproducible.
juce::Image makeBrushedTexture (int width, int height, juce::int64 seed)
{
    juce::Image texture (juce::Image::ARGB, width, height, true);
    juce::Random random (seed);
    juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);

    std::vector<float> row ((size_t) width);
    for (int y = 0; y < height; ++y)
    {
        // One offset for the whole row, from -0.25 to 0.25, makes some hairlines lighter or darker
        // along their full length.
        const float rowTone = (random.nextFloat() - 0.5f) * 0.5f;
        float streak = 0.0f;
        for (int x = 0; x < width; ++x)
        {
            // A leaky average gives streaks tens of pixels long.
            streak = streak * 0.94f + (random.nextFloat() - 0.5f) * 0.35f;
            // Three scales add up: the tone of the row, the slow streak and fine grain for the
            // single pixel.
            row[(size_t) x] = rowTone + streak + (random.nextFloat() - 0.5f) * 0.5f;
        }

        for (int x = 0; x < width; ++x)
        {
            // The sum can pass 1 because the streak accumulates. Without the limit a value of 1.2
            // would give 306, which wraps to an alpha of 50 in eight bits and leaves a faint spot
            // where a strong one belongs.
            const float v = juce::jlimit (-1.0f, 1.0f, row[(size_t) x]);
            const auto alpha = (juce::uint8) juce::roundToInt (std::abs (v) * 255.0f);
            // The sign picks the colour and the size picks the alpha: -0.2 becomes black at alpha
            // 51. Values near zero leave the metal below unchanged.
            pixels.setPixelColour (x, y, (v >= 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        }
    }

    return texture;
}

// Concentric hairlines of spun metal on a round face.
void spunMetal (Graphics& g, Point<float> c, float innerR, float outerR, juce::Random& random, float strength)
{
    // The rings are 0.75 apart and 0.7 wide, so they nearly touch. Each takes one random number,
    // so a change to the radii also shifts the sequence for whatever is drawn later.
    for (float r = innerR; r < outerR; r += 0.75f)
    {
        // Half the range either way, so the alpha of a ring stays at or below half of strength:
        // 0.04 for the 0.08 that the knobs pass.
        const float v = random.nextFloat() - 0.5f;
        g.setColour ((v > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (v) * strength));
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.7f);
    }
}

//==============================================================================
class SkinPainter
{
public:
    // Keeps a reference to the graphics context, which has to outlive the painter. The texture is
    // made once here and reused by each plate and key, since filling it costs two random numbers
    // per pixel and one more per row.
    SkinPainter (Graphics& graphics)
        : g (graphics),
          brushed (makeBrushedTexture (skinWidth, skinHeight, 0x51c3a7)),
          random (0x9e3779b9)
    {
    }

    // Works from back to front. The background fills the whole canvas and so has to come first,
    // the parts cover what lies under them, and the vignette darkens all of it at the end.
    void paintAll()
    {
        paintBackground();
        paintOuterFrame();
        paintHeader();
        paintLeftColumn();
        paintRightColumn();
        paintCardFrame();
        paintBottomRow();
        paintVignette();
    }

private:
    Graphics& g;
    // Has one pixel per skin pixel whatever the density, so at twice the density the streaks are
    // enlarged and not drawn finer.
    juce::Image brushed;
    // Shared by the screws and the spun metal of the knobs in the order they are painted. Adding,
    // removing or moving one of them changes the look of those that follow, although the seed is
    // fixed.
    juce::Random random;

    void texture (const Path& clip, float opacity)
    {
        // The saved state is restored on return. Without it the clip would stay in force and cut
        // off everything painted afterwards.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (clip);
        g.setOpacity (opacity);
        // Drawn from the skin's origin and not from the shape's corner, so each part shows its own
        // piece of one large sheet and neighbouring parts do not repeat the same pattern.
        g.drawImageAt (brushed, 0, 0);
    }

    //--------------------------------------------------------------------------
    void paintBackground()
    {
        // For a radial gradient the second point sets the radius, here the distance to the top
        // left corner, about 851 px. The centre lies above the middle, so the bottom corners are
        // farther away than that and hold the darkest tone.
        ColourGradient base (Colour (0xff0b0a08), skinWidth * 0.5f, skinHeight * 0.42f, Colour (0xff040404), 0.0f, 0.0f, true);
        g.setGradientFill (base);
        g.fillAll();

        Path all;
        all.addRectangle (0, 0, skinWidth, skinHeight);
        texture (all, 0.05f);
    }

    void paintVignette()
    {
        // The radius reaches the corners, about 902 px from the centre.
        ColourGradient vignette (Colours::transparentBlack, skinWidth * 0.5f, skinHeight * 0.5f,
                                 Colours::black.withAlpha (0.35f), 0.0f, 0.0f, true);
        // Keeps the middle clear up to 70 percent of the radius, about 631 px. The middle of the
        // top edge, 550 px away, is therefore untouched, the middle of a side edge, 714 px away,
        // gets an alpha of about 0.11, and the corners get the full 0.35.
        vignette.addColour (0.7, Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillAll();
    }

    void cornerOrnament (Point<float> corner, float dx, float dy, float length, float alpha)
    {
        // Two nested L-shaped rules meeting at a diamond.
        g.setColour (bronze.withAlpha (alpha));
        // The second L starts 5 px further in and is 10 px shorter, so its arms end 5 px before
        // those of the first.
        for (int i = 0; i < 2; ++i)
        {
            const float inset = 5.0f + 5.0f * (float) i;
            const float len = length - 10.0f * (float) i;
            // dx and dy are 1 or -1 and point from the corner into the rectangle. That lets one
            // routine draw all four corners as mirror images.
            const Point<float> o (corner.x + dx * inset, corner.y + dy * inset);
            g.drawLine (o.x, o.y, o.x + dx * len, o.y, i == 0 ? 1.2f : 0.8f);
            g.drawLine (o.x, o.y, o.x, o.y + dy * len, i == 0 ? 1.2f : 0.8f);
        }
        fillDiamond (g, { corner.x + dx * 5.0f, corner.y + dy * 5.0f }, 3.5f, alpha);
        g.setColour (brightGold.withAlpha (alpha * 0.8f));
        // The dots sit at the ends of the outer arms; the 1.5 subtracted is their radius, since
        // fillEllipse takes the top left corner.
        g.fillEllipse (corner.x + dx * (5.0f + length) - 1.5f, corner.y + dy * 5.0f - 1.5f, 3.0f, 3.0f);
        g.fillEllipse (corner.x + dx * 5.0f - 1.5f, corner.y + dy * (5.0f + length) - 1.5f, 3.0f, 3.0f);
    }

    void cornerOrnaments (Rectangle<float> r, float length, float alpha)
    {
        cornerOrnament (r.getTopLeft(), 1, 1, length, alpha);
        cornerOrnament (r.getTopRight(), -1, 1, length, alpha);
        cornerOrnament (r.getBottomLeft(), 1, -1, length, alpha);
        cornerOrnament (r.getBottomRight(), -1, -1, length, alpha);
    }

    void paintOuterFrame()
    {
        const auto outer = Rectangle<float> (0, 0, skinWidth, skinHeight).reduced (6.5f);
        g.setColour (darkBronze.withAlpha (0.7f));
        g.drawRoundedRectangle (outer, 10.0f, 1.0f);
        g.setColour (Colours::black);
        g.drawRoundedRectangle (outer.reduced (1.5f), 9.0f, 1.5f);
    }

    // A raised plate: soft shadow, brushed face, bevelled edge, inner gold rule.
    void plate (Rectangle<float> r, float corner, float faceTone = 1.0f, bool innerRule = true)
    {
        Path shape;
        shape.addRoundedRectangle (r, corner);

        // Has to come before the face, which covers the part of the shadow that falls inside the
        // shape.
        juce::DropShadow (Colours::black.withAlpha (0.85f), 22, { 0, 8 }).drawForPath (g, shape);

        ColourGradient face (Colour (0xff16130e).withMultipliedBrightness (faceTone), r.getX(), r.getY(),
                             Colour (0xff080706), r.getX(), r.getBottom(), false);
        face.addColour (0.45, Colour (0xff0f0d0a).withMultipliedBrightness (faceTone));
        g.setGradientFill (face);
        g.fillPath (shape);
        texture (shape, 0.07f);

        // Bevel: lit from above.
        ColourGradient bevel (Colour (0xffe0b060).withAlpha (0.55f), r.getX(), r.getY(),
                              Colour (0xff000000).withAlpha (0.9f), r.getX(), r.getBottom(), false);
        bevel.addColour (0.25, bronze.withAlpha (0.25f));
        bevel.addColour (0.7, Colour (0xff000000).withAlpha (0.5f));
        g.setGradientFill (bevel);
        g.strokePath (shape, juce::PathStrokeType (1.4f));

        // The corner radius grows by the same 1.2 as the rectangle, which keeps this dark outline
        // parallel to the plate's edge round the bends.
        g.setColour (Colours::black.withAlpha (0.9f));
        g.drawRoundedRectangle (r.expanded (1.2f), corner + 1.2f, 1.0f);

        // The card frame and the bottom panel pass false here and draw their own rule closer to
        // the edge.
        if (innerRule)
        {
            const auto inner = r.reduced (7.0f);
            // A dark copy 1 px lower makes the gold rule look cut in. The lower limit keeps the
            // corner radius positive on plates with small corners; a corner of 12 gives 7.
            g.setColour (Colours::black.withAlpha (0.6f));
            g.drawRoundedRectangle (inner.translated (0, 1), juce::jmax (1.0f, corner - 5.0f), 1.0f);
            ColourGradient rule (bronze.withAlpha (0.75f), inner.getX(), inner.getY(), darkBronze.withAlpha (0.75f),
                                 inner.getRight(), inner.getBottom(), false);
            g.setGradientFill (rule);
            g.drawRoundedRectangle (inner, juce::jmax (1.0f, corner - 5.0f), 0.9f);
        }
    }

    // A recess cut into a plate: dark floor, shadowed upper wall, lit lower lip.
    void well (Rectangle<float> r, float corner, Colour floor = Colour (0xff060606))
    {
        Path shape;
        shape.addRoundedRectangle (r, corner);
        g.setColour (floor);
        g.fillPath (shape);

        {
            juce::Graphics::ScopedSaveState state (g);
            // The wall shadow is filled as a plain rectangle, so without the clip it would show
            // outside the rounded corners.
            g.reduceClipRegion (shape);
            // The shadow is 10 px deep whatever the height of the well. Below that the gradient
            // holds its transparent end, so filling the whole rectangle adds nothing there.
            ColourGradient wall (Colours::black.withAlpha (0.85f), r.getX(), r.getY(), Colours::transparentBlack, r.getX(), r.getY() + 10.0f, false);
            g.setGradientFill (wall);
            g.fillRect (r);
        }

        // Dark at the top and gold at the bottom, the reverse of a plate's bevel; with light from
        // above this reads as a hollow.
        ColourGradient lip (Colours::black.withAlpha (0.9f), r.getX(), r.getY(), bronze.withAlpha (0.45f), r.getX(), r.getBottom(), false);
        g.setGradientFill (lip);
        g.drawRoundedRectangle (r, corner, 1.2f);
    }

    void screw (Point<float> c, float r)
    {
        juce::DropShadow (Colours::black.withAlpha (0.8f), 4, { 0, 2 }).drawForRectangle (g, Rectangle<float> (c.x - r, c.y - r, 2 * r, 2 * r).toNearestInt());
        ColourGradient head (Colour (0xffb8893e), c.x - r, c.y - r, Colour (0xff2a1a08), c.x + r, c.y + r, false);
        head.addColour (0.5, Colour (0xff6a4a1c));
        g.setGradientFill (head);
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 1.0f);

        // Half a turn covers all positions, because a slot looks the same when turned by 180
        // degrees.
        const float angle = random.nextFloat() * juce::MathConstants<float>::pi;
        const Point<float> d (std::cos (angle) * r * 0.8f, std::sin (angle) * r * 0.8f);
        g.setColour (Colours::black.withAlpha (0.85f));
        g.drawLine ({ c - d, c + d }, 1.8f);
        g.setColour (cream.withAlpha (0.25f));
        g.drawLine ({ c - d + Point<float> (0, 1.2f), c + d + Point<float> (0, 1.2f) }, 0.6f);
    }

    //--------------------------------------------------------------------------
    void paintHeader()
    {
        plate (headerPanel, 12.0f);
        cornerOrnaments (headerPanel.reduced (8.0f), 30.0f, 0.8f);

        // One screw sits 26 px in from each corner, drawn left pair first. Each takes one random
        // number, so this order decides which slot gets which angle.
        for (auto x : { headerPanel.getX() + 26.0f, headerPanel.getRight() - 26.0f })
            for (auto y : { headerPanel.getY() + 26.0f, headerPanel.getBottom() - 26.0f })
                screw ({ x, y }, 5.5f);

        // The preset and library rows are drawn live; their bays stay plain.
        well (presetBay, 8.0f, Colour (0xff080807));
        well (libraryBay, 8.0f, Colour (0xff080807));

        // Hairlines leading from the bays to the logo plaque.
        for (float y : { 104.0f, 128.0f })
        {
            // The inner ends stop at the plaque's edge, because paintLogo insets the logo area by
            // the same 10 px: the left line runs from 442 to 465. The plaque is painted after
            // them, so its shadow falls across the lines.
            goldRule (g, presetBay.getRight() + 6.0f, logoArea.getX() + 10.0f, y, 0.35f);
            goldRule (g, logoArea.getRight() - 10.0f, libraryBay.getX() - 6.0f, y, 0.35f);
        }

        paintLogo();
    }

    void paintLogo()
    {
        // Comes out as 465, 26, 500 x 193. All heights further down are counted from its top, so
        // moving the logo area moves its whole content along.
        const auto plaque = logoArea.reduced (10.0f, 6.0f);
        Path shape;
        shape.addRoundedRectangle (plaque, 10.0f);

        // Two shadows with different jobs: a wide, very faint warm glow all round, then a tighter
        // black one shifted down that lifts the plaque off the panel.
        juce::DropShadow (amber.withAlpha (0.06f), 40, {}).drawForPath (g, shape);
        juce::DropShadow (Colours::black.withAlpha (0.9f), 16, { 0, 6 }).drawForPath (g, shape);

        ColourGradient face (Colour (0xff14110b), plaque.getCentreX(), plaque.getY() + plaque.getHeight() * 0.45f,
                             Colour (0xff070605), plaque.getX(), plaque.getBottom(), true);
        g.setGradientFill (face);
        g.fillPath (shape);
        texture (shape, 0.06f);

        // Double gold border.
        ColourGradient rim (brightGold, plaque.getX(), plaque.getY(), deepBronze, plaque.getRight(), plaque.getBottom(), false);
        rim.addColour (0.5, bronze);
        g.setGradientFill (rim);
        g.strokePath (shape, juce::PathStrokeType (1.6f));
        g.setColour (Colours::black);
        g.drawRoundedRectangle (plaque.expanded (1.5f), 11.5f, 1.0f);
        g.setColour (bronze.withAlpha (0.5f));
        g.drawRoundedRectangle (plaque.reduced (6.0f), 6.0f, 0.8f);
        cornerOrnaments (plaque.reduced (6.0f), 22.0f, 0.85f);

        const float cx = plaque.getCentreX();

        // Sigil above the name: a four-pointed star in a ring.
        {
            // The centre lies at y = 60. The star's tips reach 16 px and so stick out 5 px beyond
            // the ring, whose radius is 11.
            const Point<float> c (cx, plaque.getY() + 34.0f);
            g.setColour (bronze.withAlpha (0.8f));
            g.drawEllipse (c.x - 11, c.y - 11, 22, 22, 1.0f);
            Path star;
            for (int i = 0; i < 8; ++i)
            {
                // Goes clockwise from the top in steps of 45 degrees, with even points as tips and
                // odd ones as the notches between them. For i = 2 the angle is 90 degrees, which
                // gives the right tip at c.x + 16.
                const float a = (float) i * juce::MathConstants<float>::pi / 4.0f;
                const float r = (i % 2 == 0) ? 16.0f : 4.0f;
                const Point<float> p (c.x + r * std::sin (a), c.y - r * std::cos (a));
                if (i == 0) star.startNewSubPath (p); else star.lineTo (p);
            }
            star.closeSubPath();
            engrave (g, star, 1.0f, 0.35f);
            // The rules begin 24 px from the centre, 8 px beyond the star's side tips.
            goldRule (g, cx - 150.0f, cx - 24.0f, c.y, 0.6f);
            goldRule (g, cx + 24.0f, cx + 150.0f, c.y, 0.6f);
        }

        // The name, tracked wide and fitted to the plaque.
        {
            auto font = serif (78.0f, false, 0.16f);
            // Leaves 37 px free at each side: 500 - 74 = 426.
            const float maxWidth = plaque.getWidth() - 74.0f;
            const float width = font.getStringWidthFloat ("QUENMARA");
            // Width grows in step with height, tracking included, so a single correction is
            // enough. A name measured at 500 px would go from a height of 78 to about 66.5; a
            // narrower one keeps its size.
            if (width > maxWidth)
                font.setHeight (font.getHeight() * maxWidth / width);

            const auto glyphs = textPath ("QUENMARA", font, { cx + 4.0f, plaque.getY() + 102.0f });
            juce::DropShadow (amber.withAlpha (0.28f), 26, {}).drawForPath (g, glyphs);
            // Passes a bloom of 0 because the wider glow has just been drawn; a second one would
            // thicken it.
            engrave (g, glyphs, 1.05f, 0.0f);

            // A bright seam along the letter tops.
            juce::Graphics::ScopedSaveState state (g);
            // Limits the sheen to the letters until the end of this block. Without the clip it
            // would show as a pale box round the name.
            g.reduceClipRegion (glyphs);
            const auto ink = glyphs.getBounds();
            ColourGradient sheen (cream.withAlpha (0.55f), ink.getX(), ink.getY(), cream.withAlpha (0.0f), ink.getX(), ink.getY() + ink.getHeight() * 0.35f, false);
            g.setGradientFill (sheen);
            g.fillRect (ink);
        }

        // Rule with a centre diamond and the tagline.
        {
            // At y = 172, below the name centred at 128; the tagline follows 22 px further down.
            const float y = plaque.getY() + 146.0f;
            goldRule (g, cx - 190.0f, cx - 12.0f, y, 0.8f);
            goldRule (g, cx + 12.0f, cx + 190.0f, y, 0.8f);
            fillDiamond (g, { cx, y }, 4.5f);
            // The text holds a middle dot as two UTF-8 bytes, so it is wrapped explicitly: a
            // juce::String made from a plain char pointer expects ASCII.
            engraveText (g, juce::String (juce::CharPointer_UTF8 ("STEREO DELAY  \xc2\xb7  SORTIL DECK")), serif (13.0f, false, 0.28f), { cx, y + 22.0f }, 0.8f, 0.1f);
        }
    }

    //--------------------------------------------------------------------------
    void knobBody (Rectangle<float> bounds, const juce::String& caption, const juce::String& minLabel, const juce::String& maxLabel)
    {
        // The layers build up from the outside in, each disc covering the middle of the one before
        // it: bezel, skirt, well, hub. All sizes hang on the radius R, and just a rim of each
        // layer stays visible.
        const auto c = bounds.getCentre();
        const float R = bounds.getWidth() * knobArtShare * 0.5f; // 80 px

        // Caption above the knob's glow.
        titledRule (g, caption, serif (23.0f, true, 0.22f), { c.x, bounds.getY() - 20.0f }, 96.0f);

        // Seat: an engraved ring and end markers beyond the knob.
        g.setColour (darkBronze.withAlpha (0.55f));
        // This ring has a radius of 94 for a knob of 80; the diamonds on it mark the two ends of
        // the travel.
        g.drawEllipse (c.x - R - 14, c.y - R - 14, 2 * (R + 14), 2 * (R + 14), 0.8f);
        for (auto a : { rotaryStart, rotaryEnd })
            fillDiamond (g, c.getPointOnCircumference (R + 14.0f, a), 3.0f, 0.9f);

        // The labels sit at the same angles as the end markers but 18 px further out. At 144
        // degrees and a radius of 112 that is about 66 px to the side of the centre and 91 px
        // below it.
        for (auto [label, a] : { std::pair { minLabel, rotaryStart }, std::pair { maxLabel, rotaryEnd } })
            engraveText (g, label, serif (12.0f, false, 0.1f), c.getPointOnCircumference (R + 32.0f, a), 0.75f, 0.0f);

        Path disc;
        disc.addEllipse (c.x - R, c.y - R, 2 * R, 2 * R);
        juce::DropShadow (Colours::black, 26, { 0, 10 }).drawForPath (g, disc);

        // Gold bezel.
        ColourGradient bezel (brightGold, c.x - R, c.y - R, deepBronze, c.x + R * 0.8f, c.y + R, false);
        // Moves the middle tone slightly towards the light, upper left end of the bezel.
        bezel.addColour (0.46, bronze);
        g.setGradientFill (bezel);
        g.fillPath (disc);
        g.setColour (Colours::black.withAlpha (0.9f));
        g.drawEllipse (c.x - R, c.y - R, 2 * R, 2 * R, 1.2f);

        // Fine knurl around the bezel's edge.
        for (int i = 0; i < 160; ++i)
        {
            // One mark every 2.25 degrees. They lie between 0.6 and 3.2 px from the edge, inside
            // the 4 px of bezel that the skirt leaves uncovered.
            const float a = juce::MathConstants<float>::twoPi * (float) i / 160.0f;
            g.setColour (Colours::black.withAlpha (0.22f));
            g.drawLine ({ c.getPointOnCircumference (R - 3.2f, a), c.getPointOnCircumference (R - 0.6f, a) }, 0.7f);
        }

        // Skirt: dark spun metal carrying the scale.
        const float skirtR = R - 4.0f;
        ColourGradient skirt (Colour (0xff1d1a15), c.x, c.y - skirtR, Colour (0xff070605), c.x, c.y + skirtR, false);
        g.setGradientFill (skirt);
        g.fillEllipse (c.x - skirtR, c.y - skirtR, 2 * skirtR, 2 * skirtR);
        // Begins at 0.7 R while the well painted later reaches 0.74 R, so the innermost rings
        // disappear under it and no bare gap is left between the two. From 56 to 76 px this makes
        // 27 rings.
        spunMetal (g, c, R * 0.7f, skirtR, random, 0.08f);
        g.setColour (Colours::black);
        g.drawEllipse (c.x - skirtR, c.y - skirtR, 2 * skirtR, 2 * skirtR, 1.0f);

        // Scale: 31 ticks, every fifth a long bright one.
        constexpr int ticks = 31;
        for (int i = 0; i < ticks; ++i)
        {
            // Dividing by ticks - 1 puts the last tick exactly on rotaryEnd. The 30 gaps are 9.6
            // degrees each, so tick 15 points straight up.
            const float a = rotaryStart + (rotaryEnd - rotaryStart) * (float) i / (float) (ticks - 1);
            // Ticks 0, 5, 10 and so on up to 30 are long: seven of them, 48 degrees apart, the
            // first and last at the ends of the range.
            const bool major = i % 5 == 0;
            // Long ticks run from 61 to 72.5 px and short ones from 66, which keeps both between
            // the well at 59.2 and the rim of the skirt at 76. Changing the well's size has to
            // respect that inner limit.
            const float r0 = major ? R - 19.0f : R - 14.0f;
            const float r1 = R - 7.5f;
            const auto p0 = c.getPointOnCircumference (r0, a);
            const auto p1 = c.getPointOnCircumference (r1, a);
            g.setColour (Colours::black.withAlpha (0.8f));
            // The dark copy is slightly wider than the tick and shifted down and right, so it
            // shows as a shadow along one side.
            g.drawLine ({ p0 + Point<float> (0.5f, 1.0f), p1 + Point<float> (0.5f, 1.0f) }, major ? 2.4f : 1.4f);
            g.setColour (major ? brightGold.withAlpha (0.95f) : bronze.withAlpha (0.7f));
            g.drawLine ({ p0, p1 }, major ? 2.0f : 1.1f);
        }

        // Well under the live cap, with a shadow ring so the cap seems to stand in it.
        const float wellR = R * 0.74f;
        ColourGradient wellFill (Colour (0xff020202), c.x, c.y, Colour (0xff0d0b09), c.x, c.y - wellR, true);
        g.setGradientFill (wellFill);
        g.fillEllipse (c.x - wellR, c.y - wellR, 2 * wellR, 2 * wellR);
        // The rim goes from black at the top to bronze at the bottom, as in well, so the hollow
        // appears lit from the same side.
        ColourGradient wellRim (Colours::black, c.x, c.y - wellR, bronze.withAlpha (0.6f), c.x, c.y + wellR, false);
        g.setGradientFill (wellRim);
        g.drawEllipse (c.x - wellR, c.y - wellR, 2 * wellR, 2 * wellR, 1.4f);

        // Spindle mount; the live cap sits on it.
        const float hubR = 10.0f;
        ColourGradient hub (brightGold, c.x - hubR, c.y - hubR, deepBronze, c.x + hubR, c.y + hubR, false);
        hub.addColour (0.5, bronze);
        g.setGradientFill (hub);
        g.fillEllipse (c.x - hubR, c.y - hubR, 2 * hubR, 2 * hubR);
        g.setColour (Colour (0xff0a0806));
        g.fillEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);

        // Sheen across the upper bezel.
        Path sheen;
        // The arc spans 1.1 radians, about 63 degrees, to each side of the top. Its radius of R -
        // 1.5 keeps the stroke of 1.2 px within the bezel.
        sheen.addCentredArc (c.x, c.y, R - 1.5f, R - 1.5f, 0.0f, -1.1f, 1.1f, true);
        g.setColour (cream.withAlpha (0.35f));
        g.strokePath (sheen, juce::PathStrokeType (1.2f));
    }

    //--------------------------------------------------------------------------
    void arrowKey (Rectangle<float> r, bool pointsLeft)
    {
        Path shape;
        shape.addRoundedRectangle (r, 8.0f);
        juce::DropShadow (Colours::black, 10, { 0, 5 }).drawForPath (g, shape);

        ColourGradient face (Colour (0xff1c1812), r.getX(), r.getY(), Colour (0xff070605), r.getX(), r.getBottom(), false);
        g.setGradientFill (face);
        g.fillPath (shape);
        texture (shape, 0.08f);

        ColourGradient rim (brightGold.withAlpha (0.9f), r.getX(), r.getY(), deepBronze, r.getX(), r.getBottom(), false);
        rim.addColour (0.5, bronze.withAlpha (0.8f));
        g.setGradientFill (rim);
        g.strokePath (shape, juce::PathStrokeType (1.5f));
        g.setColour (darkBronze.withAlpha (0.8f));
        g.drawRoundedRectangle (r.reduced (5.0f), 5.0f, 0.8f);

        const auto c = r.getCentre();
        const float s = 13.0f;
        Path arrow;
        // Mirrors the triangle about the key's centre. With the left key centred at x = 90 the tip
        // lies at 77 and the base at 99.1.
        const float dir = pointsLeft ? -1.0f : 1.0f;
        arrow.startNewSubPath (c.x + dir * s, c.y);
        arrow.lineTo (c.x - dir * s * 0.7f, c.y - s);
        arrow.lineTo (c.x - dir * s * 0.7f, c.y + s);
        arrow.closeSubPath();
        engrave (g, arrow, 1.0f, 0.25f);
    }

    void paintLeftColumn()
    {
        plate (leftColumn, 12.0f);
        cornerOrnaments (leftColumn.reduced (8.0f), 22.0f, 0.7f);

        // Centred over the pair of keys, not over the column: (48 + 233) / 2 = 140.5, while the
        // column's own middle is 142.
        const float cx = (previousCardKey.getX() + nextCardKey.getRight()) * 0.5f;
        titledRule (g, "RECALL", serif (21.0f, true, 0.24f), { cx, 296.0f }, 98.0f);

        arrowKey (previousCardKey, true);
        arrowKey (nextCardKey, false);

        // The dots' slot; the editor paints the sockets and the lit dot.
        well (recallDotsArea, recallDotsArea.getHeight() * 0.5f, Colour (0xff0c0c0b));
        for (auto x : recallDotX)
        {
            const float d = 12.5f;
            // Each place is built from a black hole, a dull dot inside it and a bronze ring half a
            // pixel within the hole's edge.
            g.setColour (Colours::black);
            g.fillEllipse (x - 9.5f, recallDotY - 9.5f, 19.0f, 19.0f);
            ColourGradient dot (Colour (0xff2a2826), x - d / 2, recallDotY - d / 2, Colour (0xff121110), x + d / 2, recallDotY + d / 2, false);
            g.setGradientFill (dot);
            g.fillEllipse (x - d / 2, recallDotY - d / 2, d, d);
            g.setColour (darkBronze.withAlpha (0.9f));
            g.drawEllipse (x - 9.0f, recallDotY - 9.0f, 18.0f, 18.0f, 1.0f);
        }

        // Separator between the history and CHAOS.
        goldRule (g, leftColumn.getX() + 30.0f, leftColumn.getRight() - 30.0f, 510.0f, 0.45f);
        fillDiamond (g, { leftColumn.getCentreX(), 510.0f }, 3.5f, 0.8f);

        knobBody (chaosKnob, "CHAOS", "0", "100");
    }

    void paintRightColumn()
    {
        plate (rightColumn, 12.0f);
        cornerOrnaments (rightColumn.reduced (8.0f), 22.0f, 0.7f);

        knobBody (fateKnob, "FATE", "0", "9999");
        // The window the editor writes the FATE number in.
        well (fateReadout, 5.0f, Colour (0xff0a0908));

        // Midway between the two knob rectangles would be 552.5. Moving it up to 538.5 leaves 40.5
        // px to the MIX caption, which knobBody centres 20 px above its rectangle.
        const float y = (fateKnob.getBottom() + mixKnob.getY()) * 0.5f - 14.0f;
        goldRule (g, rightColumn.getX() + 30.0f, rightColumn.getRight() - 30.0f, y, 0.45f);
        fillDiamond (g, { rightColumn.getCentreX(), y }, 3.5f, 0.8f);

        knobBody (mixKnob, "MIX", "DRY", "WET");
    }

    //--------------------------------------------------------------------------
    void paintCardFrame()
    {
        // Slightly brighter than the other plates, and without the usual inner rule because a
        // separate one is drawn closer to the edge below.
        plate (cardFrame, 14.0f, 1.1f, false);

        // Stepped bezel into the display.
        const auto step = cardDisplay.expanded (9.0f);
        ColourGradient stepFill (Colour (0xff2a2117), step.getX(), step.getY(), Colour (0xff050404), step.getX(), step.getBottom(), false);
        g.setGradientFill (stepFill);
        g.fillRoundedRectangle (step, 12.0f);
        ColourGradient stepRim (brightGold, step.getX(), step.getY(), darkBronze, step.getRight(), step.getBottom(), false);
        stepRim.addColour (0.5, bronze);
        g.setGradientFill (stepRim);
        g.drawRoundedRectangle (step, 12.0f, 1.6f);

        // Faint amber light leaking from the display.
        Path window;
        window.addRoundedRectangle (cardDisplay, 10.0f);
        juce::DropShadow (amber.withAlpha (0.12f), 18, {}).drawForPath (g, window);

        // The window is filled after its glow, so the amber stays visible just outside it, on the
        // bezel.
        g.setColour (Colour (0xff060505));
        g.fillPath (window);
        g.setColour (Colours::black);
        g.drawRoundedRectangle (cardDisplay, 10.0f, 2.0f);

        // Outer rule and ornaments on the frame's face.
        const auto rule = cardFrame.reduced (6.0f);
        g.setColour (darkBronze.withAlpha (0.9f));
        g.drawRoundedRectangle (rule, 9.0f, 0.9f);
        cornerOrnaments (cardFrame.reduced (2.0f), 34.0f, 0.9f);

        const float cx = cardDisplay.getCentreX();
        // The rules and diamonds sit exactly on the frame's outer rule, which is inset by the same
        // 6 px. A change to that inset has to be made in both places.
        for (float y : { cardFrame.getY() + 6.0f, cardFrame.getBottom() - 6.0f })
        {
            goldRule (g, cx - 120.0f, cx + 120.0f, y, 0.7f);
            fillDiamond (g, { cx, y }, 4.0f);
        }
        for (float x : { cardFrame.getX() + 6.0f, cardFrame.getRight() - 6.0f })
            fillDiamond (g, { x, cardDisplay.getCentreY() }, 4.0f);
    }

    //--------------------------------------------------------------------------
    void paintBottomRow()
    {
        // Dimmer than the other panels, and again with a rule of its own.
        plate (bottomPanel, 12.0f, 0.9f, false);
        g.setColour (darkBronze.withAlpha (0.8f));
        g.drawRoundedRectangle (bottomPanel.reduced (6.0f), 8.0f, 0.8f);

        paintDelayActiveSwitch();

        // One caption size for the whole row, set by the widest caption.
        float captionHeight = 26.0f;
        // Shrinks the size whenever a caption does not fit, so it never grows, and each later
        // caption is measured at the size reached so far. If RELOAD DECK measured 200 px at 26
        // with 175 px of room, the height would drop to 22.75.
        for (auto& b : bigButtons)
        {
            const float width = serif (captionHeight, true, captionTracking).getStringWidthFloat (b.caption);
            // Keeps 16 px free at each side of the key.
            const float room = b.bounds.getWidth() - 32.0f;
            if (width > room)
                captionHeight *= room / width;
        }

        // Needs a loop of its own, because the common size is known just after the last caption
        // has been measured.
        for (auto& b : bigButtons)
            bigButton (b.bounds, b.caption, captionHeight);
    }

    void paintDelayActiveSwitch()
    {
        plate (delayActiveSwitch, 12.0f, 1.0f, true);

        // The lamp's centre is (104, 981) and its radius 44. The bezel and the lamp's glass are
        // sized from these, and both caption lines hang on the same height.
        const auto c = delayActiveLamp.getCentre();
        const float r = delayActiveLamp.getWidth() * 0.5f;

        // Bezel ring around the lamp; the lamp itself is painted live.
        const float outer = r + 9.0f;
        Path ring;
        ring.addEllipse (c.x - outer, c.y - outer, 2 * outer, 2 * outer);
        juce::DropShadow (Colours::black, 12, { 0, 5 }).drawForPath (g, ring);
        ColourGradient bezel (brightGold, c.x - outer, c.y - outer, deepBronze, c.x + outer * 0.8f, c.y + outer, false);
        bezel.addColour (0.5, bronze);
        g.setGradientFill (bezel);
        g.fillPath (ring);
        g.setColour (Colours::black);
        g.drawEllipse (c.x - outer, c.y - outer, 2 * outer, 2 * outer, 1.0f);
        g.setColour (Colour (0xff0a0806));
        // A dark gap with a radius of 47 between the lamp at 44 and the bezel's edge at 53, so 6
        // px of gold remain visible.
        g.fillEllipse (c.x - r - 3, c.y - r - 3, 2 * r + 6, 2 * r + 6);

        // The bright centre is shifted up and left, which makes the unlit glass look domed.
        ColourGradient glass (Colour (0xff2b2014), c.x - r * 0.3f, c.y - r * 0.4f, Colour (0xff050404), c.x + r, c.y + r, true);
        g.setGradientFill (glass);
        g.fillEllipse (delayActiveLamp);
        g.setColour (darkBronze);
        g.drawEllipse (delayActiveLamp.reduced (1.5f), 1.3f);

        // Stacked caption to the right of the lamp.
        const float tx = (delayActiveLamp.getRight() + 9.0f + delayActiveSwitch.getRight() - 8.0f) * 0.5f;
        const auto font = serif (19.0f, true, 0.16f);
        engraveText (g, "DELAY", font, { tx, c.y - 14.0f }, 1.0f, 0.18f);
        engraveText (g, "ACTIVE", font, { tx, c.y + 14.0f }, 1.0f, 0.18f);
        // Runs at the lamp's centre height, between the two words set 14 px above and below it.
        goldRule (g, tx - 40.0f, tx + 40.0f, c.y, 0.5f);
    }

    void bigButton (Rectangle<float> r, const juce::String& caption, float captionHeight)
    {
        // The nested outlines use smaller radii the further in they lie: 12 for the key, 9 for the
        // face and 5 for the rule. Keep it above 7, or the rule's radius is no longer positive.
        const float corner = 12.0f;
        Path shape;
        shape.addRoundedRectangle (r, corner);
        juce::DropShadow (Colours::black, 16, { 0, 7 }).drawForPath (g, shape);

        // Bevelled gold edge, then the key's face set into it.
        ColourGradient edge (Colour (0xffb08238), r.getX(), r.getY(), Colour (0xff1e1307), r.getX(), r.getBottom(), false);
        edge.addColour (0.12, Colour (0xff6d4a1a));
        edge.addColour (0.6, Colour (0xff2a1b0a));
        g.setGradientFill (edge);
        g.fillPath (shape);
        g.setColour (Colours::black);
        g.strokePath (shape, juce::PathStrokeType (1.0f));

        const auto faceRect = r.reduced (4.0f);
        Path face;
        face.addRoundedRectangle (faceRect, corner - 3.0f);
        ColourGradient faceFill (Colour (0xff1a1610), faceRect.getCentreX(), faceRect.getY() + faceRect.getHeight() * 0.3f,
                                 Colour (0xff060505), faceRect.getX(), faceRect.getBottom(), true);
        g.setGradientFill (faceFill);
        g.fillPath (face);
        texture (face, 0.09f);

        {
            juce::Graphics::ScopedSaveState state (g);
            // The three washes of light that follow are filled as plain rectangles; the clip keeps
            // them off the bevelled edge and the round corners.
            g.reduceClipRegion (face);
            ColourGradient top (cream.withAlpha (0.10f), faceRect.getX(), faceRect.getY(), Colours::transparentWhite, faceRect.getX(), faceRect.getY() + 30.0f, false);
            g.setGradientFill (top);
            g.fillRect (faceRect);

            // A dome of warm light, as if the key were slightly convex.
            ColourGradient dome (amber.withAlpha (0.07f), faceRect.getCentreX(), faceRect.getY() + faceRect.getHeight() * 0.38f,
                                 amber.withAlpha (0.0f), faceRect.getCentreX() + faceRect.getWidth() * 0.55f, faceRect.getY() + faceRect.getHeight() * 0.38f, true);
            // Both ends of this gradient are amber and just the alpha falls to 0, at 55 percent of
            // the face's width from the centre.
            g.setGradientFill (dome);
            g.fillRect (faceRect);
            // Darkens the last 40 px, the counterpart to the 30 px of light at the top.
            ColourGradient foot (Colours::transparentBlack, faceRect.getX(), faceRect.getBottom() - 40.0f, Colours::black.withAlpha (0.45f), faceRect.getX(), faceRect.getBottom(), false);
            g.setGradientFill (foot);
            g.fillRect (faceRect);
        }

        const auto rule = faceRect.reduced (6.0f);
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (rule.translated (0, 1), corner - 7.0f, 1.0f);
        ColourGradient ruleFill (bronze.withAlpha (0.85f), rule.getX(), rule.getY(), darkBronze.withAlpha (0.8f), rule.getX(), rule.getBottom(), false);
        g.setGradientFill (ruleFill);
        g.drawRoundedRectangle (rule, corner - 7.0f, 0.9f);

        const float cx = r.getCentreX();
        // Slightly above the middle, 69 px down on a key 147 px high, with the crest 34 px higher
        // still. This leaves the lower part of the key for the underline's slot.
        const float captionY = r.getY() + r.getHeight() * 0.47f;

        // Crest above the caption.
        fillDiamond (g, { cx, captionY - 34.0f }, 4.0f, 0.9f);
        goldRule (g, cx - 44.0f, cx - 9.0f, captionY - 34.0f, 0.55f);
        goldRule (g, cx + 9.0f, cx + 44.0f, captionY - 34.0f, 0.55f);

        engraveText (g, caption, serif (captionHeight, true, captionTracking), { cx, captionY }, 1.0f, 0.2f);

        // Slot where the live underline lights up.
        const auto slot = toRectangle (quenmara::skin::grooveUnder ({ r.getX(), r.getY(), r.getWidth(), r.getHeight() }));
        g.setColour (Colours::black.withAlpha (0.85f));
        // A radius of half the height gives the slot fully round ends.
        g.fillRoundedRectangle (slot, 0.5f * slot.getHeight());
        g.setColour (bronze.withAlpha (0.3f));
        // A faint bronze line half a pixel under the slot acts as its lit lower lip. It is 2 px
        // shorter at each end so that it stays clear of the curve.
        g.drawLine (slot.getX() + 2, slot.getBottom() + 0.5f, slot.getRight() - 2, slot.getBottom() + 0.5f, 0.8f);
    }
};

bool writePng (const juce::Image& image, const juce::File& target)
{
    // Write beside the target and swap in, so a failed run leaves the old picture intact.
    juce::TemporaryFile temp (target);
    {
        auto stream = temp.getFile().createOutputStream();
        // No stream means the file could not be opened for writing, for example because the folder
        // does not exist.
        if (stream == nullptr)
            return false;

        juce::PNGImageFormat png;
        // The early return is harmless to the target: it has not been touched yet, and the
        // TemporaryFile deletes its own file when it goes out of scope.
        if (! png.writeImageToStream (image, *stream))
            return false;
    }
    // Has to stay outside the block above: the stream is flushed and closed at the block's end,
    // and the swap needs the complete file.
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

int main (int argc, char** argv)
{
    // Fonts and graphics rely on JUCE being set up, so this has to exist before the first drawing
    // call and stay until the program ends.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Without a second argument the density is 1. Text that does not start with a number reads as
    // 0, so the range check below rejects it together with real zeros.
    const auto density = argc == 3 ? juce::String (argv[2]).getIntValue() : 1;
    if ((argc != 2 && argc != 3) || density < 1 || density > 4)
    {
        // The exit code tells the failures apart: 2 for wrong arguments, 1 for a picture that
        // could not be written.
        std::cerr << "usage: QuenmaraSkinGenerator <output.png> [pixels per skin pixel, 1 to 4]\n";
        return 2;
    }

    // At the highest density of 4 the canvas measures 5716 x 4404 pixels.
    juce::Image canvas (juce::Image::ARGB, skinWidth * density, skinHeight * density, true);
    {
        // The inner block ends the graphics context before the image is converted and written.
        juce::Graphics g (canvas);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Every position stays a skin pixel; only the lines and letters get finer.
        g.addTransform (juce::AffineTransform::scale ((float) density));
        // A temporary painter is enough, since it keeps nothing that is needed after paintAll
        // returns.
        SkinPainter (g).paintAll();
    }

    // A relative path is taken from the current folder, while an absolute one is used as it
    // stands.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // Dropping the alpha channel loses nothing, because paintBackground covers the whole canvas
    // with opaque colours first.
    if (! writePng (canvas.convertedToFormat (juce::Image::RGB), target))
    {
        std::cerr << "could not write " << target.getFullPathName() << "\n";
        return 1;
    }

    // The lettering depends on the typeface, so its name is printed to help compare pictures made
    // on different machines.
    std::cout << "wrote " << target.getFullPathName() << " using the serif \"" << serifName() << "\"\n";
    return 0;
}
