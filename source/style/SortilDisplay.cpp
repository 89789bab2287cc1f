/*
 * Draws one panel of text out of cached images and animates the change from one text to the next.
 * Setting a card or message updates the stored state and marks the text layer stale; paint renders
 * what is stale, because the physical pixel scale is known there, and composites the layers. The
 * timer moves breathPhase, hoverAmount and transitionProgress and asks for repaints, while paint
 * just reads them. It ticks fast during a fade or hover change and slowly at rest.
 */
#include "SortilDisplay.h"

#include <cmath>

#include "CardTextFit.h"
#include "LookDrawing.h"
#include "QuenmaraLookAndFeel.h"
#include "TextWrap.h"

using namespace quenmara::look;

namespace
{
// Clamping matters because paint passes values outside 0 to 1, to hold one layer back and finish
// the other early. The curve starts quickly and settles slowly: t = 0.5 gives 1 - 0.125 = 0.875.
float easeOutCubic (float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    const auto u = 1.0f - t;
    return 1.0f - u * u * u;
}

juce::Image blankImage (float width, float height, float scale)
{
    const auto pw = juce::roundToInt (width * scale);
    const auto ph = juce::roundToInt (height * scale);
    if (! (scale > 0.0f) || pw < 1 || ph < 1)
        return {};

    return juce::Image (juce::Image::ARGB, pw, ph, true);
}

void drawRule (juce::Graphics& g, float w, float y)
{
    const auto cx = w * 0.5f;
    const auto faint = juce::Colour (0x00c69037);
    const auto strong = juce::Colour (0x9ec69037);

    g.setGradientFill (juce::ColourGradient (faint, cx - 150.0f, y, strong, cx - 18.0f, y, false));
    g.fillRect (juce::Rectangle<float> (cx - 150.0f, y - 0.5f, 132.0f, 1.0f));

    g.setGradientFill (juce::ColourGradient (strong, cx + 18.0f, y, faint, cx + 150.0f, y, false));
    g.fillRect (juce::Rectangle<float> (cx + 18.0f, y - 0.5f, 132.0f, 1.0f));

    drawDiamond (g, { cx, y }, 6.0f, 0.8f);
    drawDiamond (g, { cx, y }, 2.6f, 0.9f);
}
} // namespace

void drawDiamond (juce::Graphics& g, juce::Point<float> c, float s, float a)
{
    g.setColour (withAlphaClamped (juce::Colour (Palette::brightGold), a));
    g.strokePath (diamondPath (c, s), juce::PathStrokeType (1.2f));
}

//==============================================================================
void SortilDisplay::setCard (const juce::String& text, const juce::String& id, bool animate) { show (text, id, false, animate); }

void SortilDisplay::setMessage (const juce::String& message, bool animate) { show (message, {}, true, animate); }

void SortilDisplay::show (const juce::String& text, const juce::String& id, bool isMessage, bool animate)
{
    // The kind is compared too, so a message with the same words as a card without an id still
    // replaces it. Returning here also leaves a running fade undisturbed.
    if (text == cardText && id == cardId && isMessage == showingMessage)
        return;

    // textImage is deliberately not brought up to date here: until the next
    // paint it still holds the layer last painted, which is what is on screen
    // and so what has to fade out. A card set in between was never seen.
    if (animate && textImage.isValid() && isOnScreen())
    {
        // Sharing the pixels is enough: juce::Image is a reference-counted handle, and paint later
        // assigns a newly rendered image to textImage instead of drawing into this one.
        previousTextImage = textImage;
        transitionProgress = 0.0f;
        startTimer (transitionIntervalMs);
    }
    else
    {
        previousTextImage = {};
        transitionProgress = 1.0f;
    }

    // Saved before the new values overwrite them, because paint needs the old text, id and kind if
    // it has to render the outgoing layer again during the fade.
    previousText = cardText;
    previousId = cardId;
    previousWasMessage = showingMessage;
    cardText = text;
    cardId = id;
    showingMessage = isMessage;
    updateCardCut();

    textDirty = true;
    repaint();
}

juce::Font SortilDisplay::cardFont() const
{
    auto font = QuenmaraLookAndFeel::serif (juce::jlimit (25.0f, 46.0f, 0.102f * (float) getHeight()), false);
    font.setExtraKerningFactor (0.01f);
    return font;
}

// Margins are 56 units at the sides and 92 above and below, so a 600 by 400 panel leaves 488 by
// 216 for text. A panel smaller than its margins yields zero, not a negative size.
juce::Rectangle<int> SortilDisplay::textArea() const
{
    // Clear of the rules' ornaments above and below, and of the rounded border.
    return { 56, 92, juce::roundToInt (juce::jmax (0.0f, (float) getWidth() - 112.0f)),
             juce::roundToInt (juce::jmax (0.0f, (float) getHeight() - 184.0f)) };
}

// Repeats the fit that drawCardText makes, with the same capitals, font and area, so the flag
// agrees with what is drawn. It must run again whenever the text, the kind or the size changes, as
// show and resized do.
void SortilDisplay::updateCardCut()
{
    const auto area = textArea();
    cardCut = ! showingMessage && ! area.isEmpty()
              && quenmara::cardtext::fit (cardText.toUpperCase(), cardFont(), (float) area.getWidth(), (float) area.getHeight()).cut;
}

juce::String SortilDisplay::getTooltip()
{
    return cardCut ? cardText : juce::SettableTooltipClient::getTooltip();
}

juce::Image SortilDisplay::renderText (const juce::String& text, const juce::String& id, float scale) const
{
    return renderLayer (text, id, false, scale);
}

juce::Image SortilDisplay::renderLayer (const juce::String& text, const juce::String& id, bool isMessage, float scale) const
{
    auto image = blankImage ((float) getWidth(), (float) getHeight(), scale);
    if (image.isNull())
        return image;

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // A message has no card, so no id and no footer.
    if (isMessage)
    {
        drawMessageText (g, text);
        return image;
    }

    drawCardText (g, text);

    auto footer = getLocalBounds().removeFromBottom (28).reduced (20, 0);
    g.setFont (QuenmaraLookAndFeel::serif (9.5f, false));
    g.setColour (juce::Colour (0x8fc69037));
    g.drawText (id + "  |  CLICK TO DRAW", footer, juce::Justification::centred, false);

    return image;
}

void SortilDisplay::drawMessageText (juce::Graphics& g, const juce::String& message) const
{
    const auto area = textArea().toFloat();

    // Half a card's size reads as a note beside the cards, not as one; smaller still only
    // where a long path needs the lines.
    auto font = QuenmaraLookAndFeel::serif (0.5f * cardFont().getHeight(), false);
    auto lines = quenmara::textwrap::messageLines (message, font, area.getWidth());
    // Shrinks in proportion to the overflow, then wraps again because a smaller font may need
    // fewer lines. With 216 units of height, 15 lines of 20 need 300, so the font becomes 20 * 216
    // / 300 = 14.4. The floor of 9 wins over fitting.
    if (const auto needed = font.getHeight() * (float) lines.size(); needed > area.getHeight() && needed > 0.0f)
    {
        font = font.withHeight (juce::jmax (9.0f, font.getHeight() * area.getHeight() / needed));
        lines = quenmara::textwrap::messageLines (message, font, area.getWidth());
    }

    const auto lineHeight = font.getHeight();
    const auto top = area.getY() + 0.5f * (area.getHeight() - lineHeight * (float) lines.size());
    g.setFont (font);

    // The first line says what happened, in the card's gold; the rest, in bronze, says
    // where and why.
    for (int i = 0; i < lines.size(); ++i)
    {
        g.setColour (juce::Colour (i == 0 ? 0xffffdf8a : 0xffc69037));
        g.drawText (lines[i], juce::Rectangle<float> (area.getX(), top + lineHeight * (float) i, area.getWidth(), lineHeight),
                    juce::Justification::centred, false);
    }
}

void SortilDisplay::drawCardText (juce::Graphics& g, const juce::String& text) const
{
    const auto area = textArea().toFloat();
    const auto fit = quenmara::cardtext::fit (text.toUpperCase(), cardFont(), area.getWidth(), area.getHeight());
    const auto lineHeight = fit.font.getHeight();
    const auto top = area.getY() + 0.5f * (area.getHeight() - lineHeight * (float) fit.lines.size());
    g.setFont (fit.font);

    // Shadow, four offset glows, then the face on top; offsets from the face's place.
    struct Pass { juce::uint32 colour; float dx, dy; };
    const Pass passes[] {
        { 0x8c000000, 1, 2 },
        { 0x12ffb84a, 0, -2 },
        { 0x12ffb84a, -2, 0 },
        { 0x12ffb84a, 2, 0 },
        { 0x12ffb84a, 0, 2 },
        { 0xffffdf8a, 0, 0 },
    };

    // Passes form the outer loop so that all lines get their shadow and glow before the first face
    // is drawn; otherwise the glow of one line could tint the face of the line above.
    for (const auto& pass : passes)
    {
        g.setColour (juce::Colour (pass.colour));
        for (int i = 0; i < fit.lines.size(); ++i)
            g.drawText (fit.lines[i],
                        juce::Rectangle<float> (area.getX() + pass.dx, top + pass.dy + lineHeight * (float) i, area.getWidth(), lineHeight),
                        juce::Justification::centred, false);
    }
}

juce::Image SortilDisplay::renderBackground (float scale) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    auto image = blankImage (w, h, scale);
    if (image.isNull())
        return image;

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    const juce::Rectangle<float> panel (0.0f, 0.0f, w, h);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0905), 0.0f, 0.0f, juce::Colour (0xff010101), w, h, false));
    g.fillRoundedRectangle (panel, 14.0f);

    const auto centre = panel.getCentre();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c1a140a), centre,
                                             juce::Colour (0x00000000), centre.translated (0.55f * w, 0.0f), true));
    g.fillRoundedRectangle (panel, 14.0f);

    drawRule (g, w, 0.2f * h);
    drawRule (g, w, h - 0.2f * h);

    return image;
}

//==============================================================================
void SortilDisplay::paint (juce::Graphics& g)
{
    // Never below 1, so the cached layers keep at least one pixel per unit and 1 / s further down
    // cannot divide by zero.
    const auto s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (backgroundImage.isNull() || ! juce::approximatelyEqual (backgroundScale, s))
    {
        backgroundImage = renderBackground (s);

        if (backgroundImage.isValid())
        {
            backgroundScale = s;
            textImage = renderLayer (cardText, cardId, showingMessage, s);

            if (previousTextImage.isValid() && previousTextImage.getWidth() != backgroundImage.getWidth())
                previousTextImage = renderLayer (previousText, previousId, previousWasMessage, s);

            textDirty = false;
        }
        else
        {
            // Too small to show anything; layers of an earlier size must not
            // be painted over a panel that no longer has room for them.
            textImage = {};
            previousTextImage = {};
        }
    }
    else if (textDirty)
    {
        textImage = renderLayer (cardText, cardId, showingMessage, s);
        textDirty = false;
    }

    if (backgroundImage.isNull())
        return;

    // The images hold s pixels per unit, so shrinking by 1 / s brings them back to panel units;
    // the translations added to this transform below are therefore in units too.
    const auto toPanel = juce::AffineTransform::scale (1.0f / s);
    g.drawImageTransformed (backgroundImage, toPanel);

    const auto breath = 0.5f + 0.5f * std::sin (breathPhase);
    g.setColour (withAlphaClamped (juce::Colour (Palette::bronze), 0.12f + 0.05f * breath + 0.2f * hoverAmount));
    g.drawRoundedRectangle (3.0f, 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f), 12.0f, 1.1f + 0.4f * hoverAmount);

    if (hoverAmount > 0.01f)
    {
        g.setColour (amber (0.05f * hoverAmount));
        g.drawRoundedRectangle (5.0f, 5.0f, juce::jmax (0.0f, w - 10.0f), juce::jmax (0.0f, h - 10.0f), 11.0f, 4.0f);
    }

    auto t = transitionProgress;

    // The fades overlap: the old layer goes over the first 38 percent of the transition, drifting
    // up 8 units, while the new one starts at 30 percent and rises 10 units into place. At
    // progress 0.2, t is about -0.14, which the easing clamps to zero, so the new text is still
    // invisible.
    if (previousTextImage.isValid() && transitionProgress < 1.0f)
    {
        const auto e = easeOutCubic (transitionProgress / 0.38f);
        g.setOpacity (1.0f - e);
        g.drawImageTransformed (previousTextImage, toPanel.translated (0.0f, -8.0f * e));
        t = (transitionProgress - 0.3f) / 0.7f;
    }

    if (textImage.isValid())
    {
        const auto e = easeOutCubic (t);
        g.setOpacity (e);
        g.drawImageTransformed (textImage, toPanel.translated (0.0f, 10.0f * (1.0f - e)));
    }

    g.setOpacity (1.0f);
}

void SortilDisplay::resized()
{
    // Zero can never equal the scale paint uses, which is at least 1, so the next paint renders
    // the background and the text afresh for the new size.
    backgroundScale = 0.0f;
    updateCardCut();
}

void SortilDisplay::visibilityChanged()
{
    // Hiding stops the ticks and with them any fade, which resumes at the fast interval when the
    // panel is made visible again.
    if (isVisible())
        startTimer (transitionProgress < 1.0f ? transitionIntervalMs : restingIntervalMs);
    else
        stopTimer();
}

void SortilDisplay::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
    startTimer (transitionIntervalMs);
}

void SortilDisplay::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    startTimer (transitionIntervalMs);
}

void SortilDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && ! e.mods.isPopupMenu() && onClick)
        onClick();
}

void SortilDisplay::timerCallback()
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    // The phase moves by a fixed step per tick, about 180 ticks to a full breath, or some 12
    // seconds at the resting interval.
    breathPhase += 0.035f;
    if (breathPhase > twoPi)
        breathPhase -= twoPi;

    const auto h = mouseInside ? 1.0f : 0.0f;
    // Covers a fifth of the remaining distance per tick: 0, 0.2, 0.36, 0.488. It only approaches
    // the target, so it counts as settled within 0.01, which takes 21 ticks from the far end.
    hoverAmount += (h - hoverAmount) * 0.2f;
    const auto hoverSettled = std::abs (hoverAmount - h) <= 0.01f;
    // Taken before the step below, so the tick that completes the transition still repaints the
    // whole panel and leaves the text in its final place.
    const auto textMoving = transitionProgress < 1.0f;

    if (transitionProgress < 1.0f)
    {
        // Summing 1/36 in single precision can fall a hair short of 1 after 36
        // ticks; snapping keeps the transition at exactly 36 ticks.
        transitionProgress += 1.0f / (float) transitionTicks;
        if (transitionProgress > 1.0f - 1.0e-4f)
            transitionProgress = 1.0f;

        if (transitionProgress >= 1.0f)
        {
            previousTextImage = {};
            startTimer (hoverSettled ? restingIntervalMs : transitionIntervalMs);
        }
    }
    else if (hoverSettled && getTimerInterval() <= 49)
    {
        // Removes the last remainder of the easing. The resting 66 ms is above the 49 tested, so
        // later ticks at rest do not restart the timer.
        hoverAmount = h;
        startTimer (restingIntervalMs);
    }

    if (textMoving)
    {
        repaint();
        return;
    }

    // Otherwise only the breathing border and the hover rim change, and both lie in a
    // band along the edges (the rim's rounded corners reach about 10 units in). The
    // panel breathes for as long as it is on screen, so this keeps an idle window
    // from repainting the whole panel fifteen times a second.
    constexpr int band = 12;
    auto area = getLocalBounds();
    if (area.getWidth() <= 2 * band || area.getHeight() <= 2 * band)
    {
        repaint();
        return;
    }
    // Each call cuts its strip off area, so the four do not overlap: at 600 by 400, top and bottom
    // are 600 by 12 and the sides 12 by 376.
    repaint (area.removeFromTop (band));
    repaint (area.removeFromBottom (band));
    repaint (area.removeFromLeft (band));
    repaint (area.removeFromRight (band));
}
