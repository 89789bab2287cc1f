#include "QuenmaraLookAndFeel.h"

#include <cmath>

#include "GlowSlider.h"

namespace
{
namespace Palette
{
    constexpr juce::uint32 nearBlack = 0xff050505;
    constexpr juce::uint32 alertBlack = 0xff0b0a08;
    constexpr juce::uint32 paleGold = 0xffffdf8a;
    constexpr juce::uint32 brightGold = 0xffffd56a;
    constexpr juce::uint32 cream = 0xfffff1c4;
    constexpr juce::uint32 bronze = 0xffc69037;
    constexpr juce::uint32 darkBronze = 0xff5c3b12;
    constexpr juce::uint32 amberRgb = 0xffffb84a;
} // namespace Palette

// Glow layers this faint are invisible; skipping them keeps idle controls cheap.
constexpr float invisibleAlpha = 0.002f;

juce::Colour withAlphaClamped (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Colour amber (float alpha)
{
    return withAlphaClamped (juce::Colour (Palette::amberRgb), alpha);
}

float nonNegative (float v) { return juce::jmax (0.0f, v); }

juce::Rectangle<float> clampedRect (float x, float y, float w, float h)
{
    return { x, y, nonNegative (w), nonNegative (h) };
}

juce::Rectangle<float> reducedClamped (juce::Rectangle<float> r, float by)
{
    return clampedRect (r.getX() + by, r.getY() + by, r.getWidth() - 2.0f * by, r.getHeight() - 2.0f * by);
}

// A radial gradient needs a radius, and a linear one a length: JUCE divides by
// them, so degenerate ones would poison the fill with infinities.
bool hasExtent (juce::Point<float> a, juce::Point<float> b)
{
    return a.getDistanceFrom (b) > 1.0e-4f;
}

juce::PathStrokeType roundStroke (float thickness)
{
    return { nonNegative (thickness), juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// A gradient fill from the top-left to the bottom-right corner of `square`.
void fillEllipseDiagonal (juce::Graphics& g, juce::Rectangle<float> square,
                          juce::uint32 c0, float midStop, juce::uint32 cMid, juce::uint32 c1)
{
    if (square.isEmpty() || ! hasExtent (square.getTopLeft(), square.getBottomRight()))
        return;

    juce::ColourGradient grad (juce::Colour (c0), square.getTopLeft(), juce::Colour (c1), square.getBottomRight(), false);
    grad.addColour (midStop, juce::Colour (cMid));
    g.setGradientFill (grad);
    g.fillEllipse (square);
}

void fillRadialGlow (juce::Graphics& g, juce::Point<float> centre, float radius,
                     juce::uint32 inner, juce::uint32 middle, juce::uint32 outer)
{
    if (! (radius > 0.5f))
        return;

    juce::ColourGradient grad (juce::Colour (inner), centre, juce::Colour (outer), centre.translated (radius, 0.0f), true);
    grad.addColour (0.35, juce::Colour (middle));
    g.setGradientFill (grad);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

void drawArtButtonGlow (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted, bool down, bool enabled)
{
    if (! (highlighted || down) || ! enabled || area.isEmpty())
        return;

    const auto strength = down ? 1.0f : 0.62f;
    const auto corner = juce::jmin (area.getWidth(), area.getHeight()) * 0.07f;

    juce::Graphics::ScopedSaveState saved (g);

    juce::Path clip;
    clip.addRoundedRectangle (area, corner);
    g.reduceClipRegion (clip);

    const juce::Point<float> centre (area.getX() + 0.5f * area.getWidth(), area.getY() + 0.38f * area.getHeight());
    const auto radius = 0.62f * area.getWidth();

    if (radius > 0.0f && 0.16f * strength > invisibleAlpha)
    {
        g.setGradientFill (juce::ColourGradient (amber (0.16f * strength), centre,
                                                 amber (0.0f), centre.translated (radius, 0.0f), true));
        g.fillRect (area);
    }

    g.setColour (withAlphaClamped (juce::Colour (Palette::brightGold), 0.3f * strength));
    g.drawRoundedRectangle (clampedRect (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f),
                            corner, 1.0f);
}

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

bool isArtKnob (const juce::String& name)
{
    return name == "FATE" || name == "CHAOS" || name == "MIX";
}

juce::AttributedString tooltipText (const juce::String& text, juce::Justification justification)
{
    juce::AttributedString s;
    s.setJustification (justification);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, QuenmaraLookAndFeel::serif (13.0f, false), juce::Colour (Palette::paleGold));
    return s;
}
} // namespace

//==============================================================================
QuenmaraLookAndFeel::QuenmaraLookAndFeel()
{
    const std::pair<int, juce::uint32> colourTable[] {
        { juce::Slider::textBoxTextColourId, Palette::paleGold },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, Palette::darkBronze },
        { juce::TextEditor::backgroundColourId, Palette::nearBlack },
        { juce::TextEditor::textColourId, Palette::paleGold },
        { juce::TextEditor::highlightColourId, Palette::darkBronze },
        { juce::TextEditor::outlineColourId, Palette::darkBronze },
        { juce::TextEditor::focusedOutlineColourId, Palette::bronze },
        { juce::CaretComponent::caretColourId, Palette::brightGold },
        { juce::ComboBox::backgroundColourId, Palette::nearBlack },
        { juce::ComboBox::textColourId, Palette::paleGold },
        { juce::ComboBox::outlineColourId, Palette::darkBronze },
        { juce::PopupMenu::backgroundColourId, Palette::nearBlack },
        { juce::PopupMenu::textColourId, Palette::paleGold },
        { juce::PopupMenu::headerTextColourId, Palette::bronze },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xcc5c3b12 },
        { juce::PopupMenu::highlightedTextColourId, Palette::cream },
        { juce::TextButton::textColourOffId, Palette::paleGold },
        { juce::TextButton::textColourOnId, Palette::brightGold },
        { juce::BubbleComponent::backgroundColourId, Palette::nearBlack },
        { juce::BubbleComponent::outlineColourId, Palette::bronze },
        { juce::TooltipWindow::backgroundColourId, Palette::nearBlack },
        { juce::TooltipWindow::textColourId, Palette::paleGold },
        { juce::TooltipWindow::outlineColourId, Palette::darkBronze },
        { juce::AlertWindow::backgroundColourId, Palette::alertBlack },
        { juce::AlertWindow::textColourId, Palette::paleGold },
        { juce::AlertWindow::outlineColourId, Palette::darkBronze },
    };

    for (const auto& [id, argb] : colourTable)
        setColour (id, juce::Colour (argb));
}

const juce::String& QuenmaraLookAndFeel::serifTypefaceName()
{
    // Georgia is the face the design is drawn for. Where it is missing (most Linux
    // systems) JUCE would silently fall back to a sans face, so pick the closest
    // installed serif instead; the list is looked up once per process.
    static const juce::String name = []
    {
        const auto installed = juce::Font::findAllTypefaceNames();
        for (auto* candidate : { "Georgia", "Liberation Serif", "DejaVu Serif", "Noto Serif", "FreeSerif" })
            if (installed.contains (candidate))
                return juce::String (candidate);

        return juce::Font::getDefaultSerifFontName();
    }();
    return name;
}

juce::Font QuenmaraLookAndFeel::serif (float height, bool bold)
{
    return juce::Font (serifTypefaceName(), height, bold ? juce::Font::bold : juce::Font::plain);
}

void QuenmaraLookAndFeel::drawHalo (juce::Graphics& g, juce::Point<float> c, float inner, float outer, float k)
{
    if (inner >= outer || k <= invisibleAlpha || ! (outer > 0.0f))
        return;

    // A negative inner radius would put a stop before the centre.
    const auto r = juce::jlimit (0.0f, 1.0f, inner / outer);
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
    if (a1 - a0 < 0.002f || ! (radius > 0.0f))
        return;

    const auto s = juce::jmax (radius / 50.0f, 0.6f);

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, a0, a1, true);

    if (glow > invisibleAlpha)
    {
        struct Pass { float alpha, thickness; };
        const Pass passes[] { { 0.045f, 13.0f }, { 0.08f, 8.5f }, { 0.15f, 5.0f }, { 0.38f, 2.8f } };

        for (const auto& pass : passes)
        {
            const auto alpha = pass.alpha * glow;
            if (alpha <= invisibleAlpha)
                continue;

            g.setColour (amber (alpha));
            g.strokePath (arc, roundStroke (pass.thickness * s * 0.5f));
        }
    }

    const auto core = base + (0.95f - base) * glow;
    if (core > invisibleAlpha)
    {
        const auto colour = juce::Colour (Palette::brightGold).interpolatedWith (juce::Colour (Palette::cream), juce::jlimit (0.0f, 1.0f, 0.6f * glow));
        g.setColour (withAlphaClamped (colour, core));
        g.strokePath (arc, roundStroke (1.6f * s * 0.5f + 0.6f));
    }

    if (glow > invisibleAlpha)
    {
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
void QuenmaraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool highlighted, bool down)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto b = clampedRect (1.0f, 1.0f, width - 2.0f, height - 2.0f);
    const auto name = button.getName();

    if (name == "SKIN_NAV")
    {
        const auto f = 0.03f * b.getWidth();
        const auto area = clampedRect (f, f, width - 2.0f * f, height - 2.0f * f);

        if (! button.isEnabled())
        {
            g.setColour (juce::Colour (0x85000000));
            g.fillRoundedRectangle (area, 0.1f * area.getHeight());
        }
        else
        {
            drawArtButtonGlow (g, area, highlighted, down, true);
        }
        return;
    }

    if (name == "SKIN_HIT")
    {
        drawArtButtonGlow (g, reducedClamped (b, 0.022f * b.getWidth()), highlighted, down, button.isEnabled());
        return;
    }

    const auto on = button.getToggleState();

    g.setColour (juce::Colour (0xb8000000));
    g.fillRoundedRectangle (1.0f, 3.0f, b.getWidth(), b.getHeight(), 3.0f);

    if (! b.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xff18130a : 0xff0a0a09), 1.0f, 1.0f,
                                                 juce::Colour (Palette::nearBlack), 1.0f, b.getHeight() + 1.0f, false));
        g.fillRoundedRectangle (b, 3.0f);
    }

    g.setColour (withAlphaClamped (juce::Colour (on ? 0xffffd56a : 0xff5c3b12), highlighted ? 1.0f : 0.88f));
    g.drawRoundedRectangle (b, 3.0f, on ? 2.0f : 1.0f);
}

void QuenmaraLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto name = button.getName();
    if (name == "SKIN_HIT" || name == "SKIN_NAV")
        return;

    juce::uint32 colour = Palette::brightGold;
    if (! button.getToggleState())
        colour = button.isEnabled() ? 0xebffdf8a : 0x5cffdf8a;

    const auto text = button.getButtonText();
    const auto isGlyph = text.length() == 1;

    g.setColour (juce::Colour (colour));
    g.setFont (serif (isGlyph ? 20.0f : 12.0f, false));
    g.drawText (text,
                juce::Rectangle<int> (5, isGlyph ? 4 : 5, juce::jmax (0, button.getWidth() - 10), juce::jmax (0, button.getHeight() - 10)),
                juce::Justification::centred, false);
}

void QuenmaraLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto name = button.getName();

    if (name == "SKIN_TOGGLE")
        return;

    if (name == "SKIN_TOGGLE_HIT")
    {
        const auto outer = reducedClamped (button.getLocalBounds().toFloat(), 1.0f);
        drawArtButtonGlow (g, reducedClamped (outer, 0.022f * outer.getWidth()), highlighted, down, button.isEnabled());
        return;
    }

    const auto on = button.getToggleState();
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto trackSpan = (float) juce::jmin (w, 38);

    const auto tw = nonNegative (trackSpan - 10.0f);
    // The track grows with the button's height, but in a tall button (the editor's
    // largest sizes) it would end up taller than wide and push the knob out over the
    // left edge. It stops growing while the knob and its glow still fit, and sits
    // centred on the label instead.
    const auto th = juce::jmin (nonNegative ((float) h - 20.0f), nonNegative (tw - 4.0f));
    const auto ty = 10.0f + nonNegative ((float) h - 20.0f - th) * 0.5f;
    const auto track = juce::Rectangle<float> (5.0f, ty, tw, th);

    g.setColour (juce::Colour (Palette::nearBlack));
    g.fillRoundedRectangle (track, th * 0.5f);
    g.setColour (juce::Colour (highlighted ? 0xf2c69037 : 0xf25c3b12));
    g.drawRoundedRectangle (track, th * 0.5f, 1.2f);

    const auto iw = nonNegative (tw - 8.0f);
    const auto ih = nonNegative (th - 8.0f);
    g.setColour (juce::Colour (on ? 0x40ffb52e : 0x1a322515));
    g.fillRoundedRectangle (9.0f, ty + 4.0f, iw, ih, ih * 0.5f);

    juce::uint32 labelColour = 0xd6c69037;

    if (on)
    {
        const auto knob = juce::Rectangle<float> (9.0f + iw - ih, ty + 4.0f, ih, ih);
        fillRadialGlow (g, knob.getCentre(), 1.3f * ih, 0x59ffb84a, 0x28ffb84a, 0x00ffb84a);
        g.setColour (juce::Colour (0xffffb52e));
        g.fillEllipse (clampedRect (knob.getX() + 1.0f, knob.getY() + 1.0f, ih - 2.0f, ih - 2.0f));
        labelColour = Palette::paleGold;
    }
    else
    {
        g.setColour (juce::Colour (0xcc5c3b12));
        g.fillEllipse (clampedRect (11.0f, ty + 6.0f, ih - 4.0f, ih - 4.0f));
    }

    g.setColour (juce::Colour (labelColour));
    g.setFont (serif (10.5f, false));
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (juce::roundToInt (trackSpan + 3.0f), 0,
                                            juce::jmax (0, w - (int) trackSpan - 6), juce::jmax (0, h)),
                      juce::Justification::centredLeft, 2, 0.72f);
}

void QuenmaraLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                      const juce::Rectangle<float>& body)
{
    const juce::Rectangle<float> tipRect (tip.x, tip.y, 1.0f, 1.0f);
    const auto maximumArea = body.isEmpty() ? tipRect : body.getUnion (tipRect);
    const auto arrowBase = nonNegative (juce::jmin (12.0f, 0.2f * body.getWidth(), 0.2f * body.getHeight()));

    juce::Path bubble;
    bubble.addBubble (reducedClamped (body, 0.5f), maximumArea, tip, 4.0f, arrowBase);

    g.setColour (juce::Colour (0xf0050505));
    g.fillPath (bubble);
    g.setColour (juce::Colour (0xd9c69037));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}

void QuenmaraLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto area = clampedRect (0.0f, 0.0f, (float) width, (float) height);
    if (area.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d0b08), 0.0f, 0.0f,
                                             juce::Colour (Palette::nearBlack), 0.0f, area.getHeight(), false));
    g.fillRect (area);
    g.setColour (juce::Colour (Palette::darkBronze));
    g.drawRect (area, 1.0f);
}

juce::Font QuenmaraLookAndFeel::getPopupMenuFont()
{
    return serif (14.0f, false);
}

void QuenmaraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                        int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto b = clampedRect (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);

    // A collapsed box would otherwise leave a stray dot of outline and arrow.
    if (! b.isEmpty())
    {
        g.setColour (juce::Colour (Palette::nearBlack));
        g.fillRoundedRectangle (b, 3.0f);

        const auto hot = box.isMouseOver (true) || isButtonDown;
        g.setColour (juce::Colour (hot ? Palette::bronze : Palette::darkBronze));
        g.drawRoundedRectangle (b, 3.0f, 1.0f);
    }

    const auto left = (float) buttonX + 6.0f;
    const auto aw = nonNegative ((float) buttonW - 12.0f);
    const auto cy = (float) buttonY + 6.0f + nonNegative ((float) buttonH - 12.0f) * 0.5f;

    if (aw <= 0.0f)
        return;

    juce::Path arrow;
    arrow.startNewSubPath (left, cy - 2.0f);
    arrow.lineTo (left + aw * 0.5f, cy + 3.0f);
    arrow.lineTo (left + aw, cy - 2.0f);

    g.setColour (juce::Colour (Palette::brightGold));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

juce::Font QuenmaraLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return serif (11.5f, false);
}

void QuenmaraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (6, 1, juce::jmax (0, box.getWidth() - 30), juce::jmax (0, box.getHeight() - 2));
    label.setFont (serif (11.5f, false));
}

//==============================================================================
void QuenmaraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    float glow = 0.0f;
    float artScale = 1.0f;

    if (auto* glowSlider = dynamic_cast<GlowSlider*> (&slider))
    {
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
        const auto arcR = 0.509375f * d;

        drawHalo (g, c, 0.9f * arcR, 1.3f * arcR, glow);
        drawGlowArc (g, c, arcR, rotaryStartAngle, angle, glow, 0.16f);

        const auto inset = 0.155f * d;
        const auto capD = nonNegative (d - 2.0f * inset);
        const juce::Rectangle<float> cap (c.x - d * 0.5f + inset, c.y - d * 0.5f + inset, capD, capD);

        fillEllipseDiagonal (g, cap, 0xff272727, 0.42f, 0xff151515, 0xff050505);

        g.setColour (juce::Colour (0x09ffffff));
        g.fillEllipse (clampedRect (cap.getX() + 5.0f, cap.getY() + 2.0f, capD - 10.0f, 0.36f * capD - 4.0f));

        if (glow > invisibleAlpha && 0.2f * glow > invisibleAlpha)
        {
            g.setColour (amber (0.2f * glow));
            g.drawEllipse (clampedRect (cap.getX() + 0.5f, cap.getY() + 0.5f, capD - 1.0f, capD - 1.0f), 1.0f);
        }

        drawKnobPointer (g, c, capD * 0.5f * 0.62f, 0.54f, 4.6f, angle, glow);
        return;
    }

    const auto box = clampedRect ((float) x + 10.0f, (float) y + 5.0f, (float) width - 20.0f,
                                  nonNegative ((float) height - 10.0f) - 14.0f);
    const auto d = juce::jmin (box.getWidth(), box.getHeight());
    if (d <= 0.0f)
        return; // nothing of the knob would be visible, not even its shadow

    const auto r = d * 0.5f;
    const auto c = box.getCentre();
    const juce::Rectangle<float> square (c.x - r, c.y - r, d, d);
    const auto range = rotaryEndAngle - rotaryStartAngle;

    drawHalo (g, c, 0.86f * r, 1.26f * r, juce::jmin (1.6f * glow, 1.0f));

    g.setColour (juce::Colour (0xbf000000));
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

        if (sliderPos + 0.0001f >= t && glow > invisibleAlpha)
        {
            colour = colour.interpolatedWith (juce::Colour (Palette::cream), juce::jlimit (0.0f, 1.0f, 0.6f * glow));
            const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * (1.0f + 0.5f * glow)));
            colour = colour.withAlpha ((juce::uint8) alpha);
        }

        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (2.8f, 2.8f)
                           .withCentre ({ c.x + 0.78f * r * std::sin (a), c.y - 0.78f * r * std::cos (a) }));
    }

    const auto inset = 0.18f * d;
    const auto capD = nonNegative (d - 2.0f * inset);
    const juce::Rectangle<float> cap (square.getX() + inset, square.getY() + inset, capD, capD);
    fillEllipseDiagonal (g, cap, 0xff2b2b2b, 0.42f, 0xff151515, 0xff050505);

    g.setColour (juce::Colour (0x0fffffff));
    g.fillEllipse (clampedRect (cap.getX() + 5.0f, cap.getY() + 2.0f, capD - 10.0f, 0.4f * capD - 4.0f));

    drawKnobPointer (g, c, 0.47f * r, 0.58f, 5.0f, angle, glow);
    drawGlowArc (g, c, 0.88f * r, rotaryStartAngle, angle, glow, 0.82f);
}

juce::Label* QuenmaraLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (serif (12.5f, false));
    label->setColour (juce::Label::textColourId, juce::Colour (0xebffdf8a));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (Palette::bronze));
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (Palette::nearBlack));
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colour (Palette::paleGold));
    return label;
}

juce::Font QuenmaraLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return serif (15.0f, true);
}

int QuenmaraLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

//==============================================================================
juce::Rectangle<int> QuenmaraLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> parentArea)
{
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (tooltipText (tipText, juce::Justification::left), 300.0f);

    const auto w = (int) std::ceil (layout.getWidth() + 18.0f);
    const auto h = (int) std::ceil (layout.getHeight() + 12.0f);

    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - 12 - w : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - 6 - h : screenPos.y + 6;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void QuenmaraLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) juce::jmax (0, width);
    const auto h = (float) juce::jmax (0, height);

    g.setColour (juce::Colour (0xf5050505));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (juce::Colour (Palette::darkBronze));
    g.drawRoundedRectangle (clampedRect (0.5f, 0.5f, w - 1.0f, h - 1.0f), 4.0f, 1.0f);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (tooltipText (text, juce::Justification::centredLeft), nonNegative (w - 16.0f));
    layout.draw (g, clampedRect (8.0f, 5.0f, w - 16.0f, h - 10.0f));
}
