#include "QuenmaraLookAndFeel.h"

#include <cmath>
#include <limits>

#include "LookDrawing.h"
#include "TextWrap.h"

using namespace quenmara::look;

namespace
{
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

juce::Font tooltipFont() { return QuenmaraLookAndFeel::serif (13.0f, false); }

juce::AttributedString tooltipText (const juce::String& text, juce::Justification justification)
{
    juce::AttributedString s;
    s.setJustification (justification);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, tooltipFont(), juce::Colour (Palette::paleGold));
    return s;
}

// The tooltip's text as getTooltipBounds measures it and drawTooltip draws it, in
// lines of even length up to 300 wide. (JUCE's balancing of line lengths breaks the
// same text differently from different starting widths, so the text drawn could take
// one line more than its box had room for, and it often leaves one word alone on the
// last line.) Only a box cut narrower by the edge of the screen wraps it again.
juce::TextLayout tooltipLayout (const juce::String& text, juce::Justification justification, float maxWidth)
{
    constexpr float widest = 300.0f;
    const auto lines = quenmara::textwrap::messageLines (text, tooltipFont(), widest);

    // The lines were measured one by one; a hair of room keeps the layout from
    // measuring one of them a fraction wider and wrapping it again.
    juce::TextLayout layout;
    layout.createLayout (tooltipText (lines.joinIntoString ("\n"), justification), juce::jmin (maxWidth, widest + 2.0f));
    return layout;
}
} // namespace

//==============================================================================
QuenmaraLookAndFeel::QuenmaraLookAndFeel()
{
    // First the widgets the table below leaves alone, so that none of JUCE's greys
    // shows up among the console's golds; then the colours chosen one by one.
    setColourScheme (consoleColourScheme());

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

void QuenmaraLookAndFeel::setTextScale (float scale)
{
    // A window is never so small that its lettering should vanish.
    textScale = std::isfinite (scale) ? juce::jmax (0.25f, scale) : 1.0f;
}

juce::Font QuenmaraLookAndFeel::lettering (float heightAtOpeningSize, bool bold) const
{
    return serif (heightAtOpeningSize * textScale, bold);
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
    g.setFont (lettering (isGlyph ? 20.0f : 12.0f, false));
    const auto inset = juce::roundToInt (5.0f * textScale);
    const auto glyphDrop = juce::roundToInt ((isGlyph ? -1.0f : 0.0f) * textScale);
    g.drawText (text,
                juce::Rectangle<int> (inset, inset + glyphDrop, juce::jmax (0, button.getWidth() - 2 * inset),
                                      juce::jmax (0, button.getHeight() - 2 * inset)),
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
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    // The pill is sized from the label beside it, so that both grow with the window
    // and the dot stays as legible as the word; a narrow button shrinks it to fit.
    const auto font = getToggleLabelFont (button);
    const auto pillHeight = juce::jmin (1.45f * font.getHeight(), 0.8f * h, nonNegative (w - 10.0f) / 4.0f);
    const auto pillWidth = 1.9f * pillHeight;
    const auto margin = 0.3f * pillHeight;
    const auto track = juce::Rectangle<float> (margin, 0.5f * (h - pillHeight), pillWidth, pillHeight);

    // Too small a button to hold a pill holds nothing.
    if (! (pillHeight >= 1.0f))
        return;

    g.setColour (juce::Colour (Palette::nearBlack));
    g.fillRoundedRectangle (track, 0.5f * pillHeight);
    g.setColour (juce::Colour (highlighted ? 0xf2c69037 : 0xf25c3b12));
    g.drawRoundedRectangle (track, 0.5f * pillHeight, juce::jmax (1.0f, 0.07f * pillHeight));

    // The dot sits at the right when on, at the left when off; the same size either
    // way, so the off state reads as a switch and not as a speck.
    const auto dotInset = 0.18f * pillHeight;
    const auto dotSize = nonNegative (pillHeight - 2.0f * dotInset);
    const auto dot = juce::Rectangle<float> (on ? track.getRight() - dotInset - dotSize : track.getX() + dotInset,
                                             track.getY() + dotInset, dotSize, dotSize);

    juce::uint32 labelColour = 0xd6c69037;

    if (on)
    {
        g.setColour (juce::Colour (0x40ffb52e));
        g.fillRoundedRectangle (track.reduced (0.5f * dotInset), 0.5f * (pillHeight - dotInset));
        fillRadialGlow (g, dot.getCentre(), 1.3f * dotSize, 0x59ffb84a, 0x28ffb84a, 0x00ffb84a);
        g.setColour (juce::Colour (0xffffb52e));
        g.fillEllipse (dot);
        labelColour = Palette::paleGold;
    }
    else
    {
        g.setColour (juce::Colour (0xff2a1d0c));
        g.fillEllipse (dot);
        g.setColour (juce::Colour (0xe6c69037));
        g.drawEllipse (dot, juce::jmax (1.0f, 0.06f * pillHeight));
    }

    const auto labelX = track.getRight() + margin;
    g.setColour (juce::Colour (labelColour));
    g.setFont (font);
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<float> (labelX, 0.0f, nonNegative (w - labelX - 2.0f), h).toNearestInt(),
                      juce::Justification::centredLeft, 2, 0.72f);
}

juce::Font QuenmaraLookAndFeel::getToggleLabelFont (const juce::ToggleButton&) const
{
    return lettering (10.5f, false);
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
    return lettering (14.0f, false);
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
    // A flat chevron, its depth a fixed share of its width, so that it grows with the box.
    const auto depth = 0.28f * aw;
    arrow.startNewSubPath (left, cy - 0.4f * depth);
    arrow.lineTo (left + aw * 0.5f, cy + 0.6f * depth);
    arrow.lineTo (left + aw, cy - 0.4f * depth);

    g.setColour (juce::Colour (Palette::brightGold));
    g.strokePath (arrow, juce::PathStrokeType (juce::jmax (1.0f, 1.5f * textScale)));
}

juce::Font QuenmaraLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return lettering (11.5f, false);
}

void QuenmaraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The arrow takes the box's right end, and grows with the lettering.
    const auto arrowSpace = juce::roundToInt (30.0f * textScale);
    label.setBounds (6, 1, juce::jmax (0, box.getWidth() - arrowSpace), juce::jmax (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}

juce::Label* QuenmaraLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (lettering (12.5f, false));
    label->setColour (juce::Label::textColourId, juce::Colour (0xebffdf8a));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (Palette::bronze));
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (Palette::nearBlack));
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colour (Palette::paleGold));
    return label;
}

juce::Font QuenmaraLookAndFeel::getLabelFont (juce::Label& label)
{
    // A knob's value follows the window even when the window changed after the text
    // box was made.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
        return lettering (12.5f, false);

    return label.getFont();
}

juce::Font QuenmaraLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return lettering (15.0f, true);
}

int QuenmaraLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // The large knobs, the only ones with a value bubble, have their captions engraved
    // above them; below, the bubble only hides a little of the panel's ornament.
    return juce::BubbleComponent::below;
}

//==============================================================================
juce::Rectangle<int> QuenmaraLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, juce::Justification::left, std::numeric_limits<float>::max());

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

    const auto textArea = clampedRect (8.0f, 5.0f, w - 16.0f, h - 10.0f);
    if (textArea.isEmpty())
        return;

    const auto layout = tooltipLayout (text, juce::Justification::centredLeft, textArea.getWidth());
    layout.draw (g, textArea);
}
