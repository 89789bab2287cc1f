/*
 * Paints the console in two layers: the skin and header captions behind the child controls, then
 * the lamp and the glowing underlines over them, read from the buttons' toggle states. paint draws
 * a copy of the skin made for the present size and pixel scale; when that copy does not fit, it
 * stretches the plain picture and starts a countdown, which refresh runs down before it makes a
 * new copy. Clicks on the page buttons go out through onPageChosen, and their look changes when
 * showPage is called in return. The two switches are tied to their parameters by attachments, so
 * host changes move them too.
 */
#include "ConsoleFrame.h"

#include "BinaryData.h"
#include "DesktopServices.h"
#include "EditorDialogs.h"
#include "PanelPainting.h"
#include "plugin/Parameters.h"
#include "style/QuenmaraLookAndFeel.h"

namespace
{
namespace skin = quenmara::skin;
using quenmara::panel::fillRadial;
using quenmara::panel::insetClamped;

// The lit bar fills the groove the skin cuts for it, short of its rounded ends.
float underlineHalfWidth (juce::Rectangle<float> groove) { return 0.46f * groove.getWidth(); }

// The glowing bar under an active bottom-row button, lit in the groove under it.
void drawUnderline (juce::Graphics& g, juce::Rectangle<float> groove)
{
    // Half the bar's length: a groove 100 wide gives 46, so the bar covers 92 of it.
    const auto p = groove.getCentre();
    const auto hw = underlineHalfWidth (groove);
    // Written as a negated test so that a NaN width is turned away along with zero and negative
    // ones.
    if (! (hw > 0.0f))
        return;

    fillRadial (g, p, 0.9f * hw, 0x1affb84a, 0.35f, 0x0bffb84a, 0x00ffb84a);

    // The soft light fills the groove's depth; the bright core is under half of it,
    // never thinner than a line that still shows.
    const auto depth = groove.getHeight();
    // A groove 10 deep gives a core of 4.5, and one 2 deep gives 1.2 instead of 0.9.
    const auto core = juce::jmax (1.2f, 0.45f * depth);
    g.setColour (juce::Colour (0x29ffd56a));
    g.drawLine (p.x - hw - 2.0f, p.y, p.x + hw + 2.0f, p.y, juce::jmax (core, depth));

    juce::ColourGradient bar (juce::Colour (0x00ffd56a), p.x - hw, p.y, juce::Colour (0x00ffd56a), p.x + hw, p.y, false);
    bar.addColour (0.15, juce::Colour (0xd9ffd56a));
    bar.addColour (0.5, juce::Colour (0xfafff1c4));
    bar.addColour (0.85, juce::Colour (0xd9ffd56a));
    g.setGradientFill (bar);
    g.fillRect (juce::Rectangle<float> (p.x - hw, p.y - 0.5f * core, 2.0f * hw, core));
}
} // namespace

ConsoleFrame::ConsoleFrame (QuenmaraAudioProcessor& processor, juce::Component& editorToUse)
    : editor (editorToUse),
      skinImage (juce::ImageCache::getFromMemory (BinaryData::QuenmaraSkin_png, BinaryData::QuenmaraSkin_pngSize)),
      delayActiveAttachment (processor.apvts, quenmara::ParamIds::delayEnabled, delayActiveButton),
      invokeAttachment (processor.apvts, quenmara::ParamIds::invoke, invokeButton)
{
    for (auto* c : std::initializer_list<juce::Component*> { &logo, &cardPageButton, &delayPageButton, &delayActiveButton, &invokeButton })
    {
        addAndMakeVisible (c);
        c->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    delayActiveButton.setName ("SKIN_TOGGLE");
    invokeButton.setName ("SKIN_TOGGLE_HIT");
    cardPageButton.setName ("SKIN_HIT");
    delayPageButton.setName ("SKIN_HIT");

    logo.setTooltip ("Right-click: About Quenmara");
    invokeButton.setTooltip ("INVOKE: each new Sortil also advances FATE, re-rolling the delay");
    delayActiveButton.setTooltip ("Switch the delay on or off");
    cardPageButton.setTooltip ("Show the Sortil");
    delayPageButton.setTooltip ("Show the delay controls");

    // The logo only holds the About box; a screen reader still names it.
    logo.setTitle ("Quenmara");
    // Reads the tooltip back, so it has to come after setTooltip.
    logo.setHelpText (logo.getTooltip());

    logo.onRightClick = [this] { quenmara::editor::showDialog (std::make_unique<AboutBox> (editor), nullptr); };
    cardPageButton.onClick = [this]
    {
        // Calling an empty std::function throws, so a click before the callback is set does
        // nothing.
        if (onPageChosen != nullptr)
            onPageChosen (ConsolePage::sortil);
    };
    delayPageButton.onClick = [this]
    {
        if (onPageChosen != nullptr)
            onPageChosen (ConsolePage::delay);
    };

    // The underline under INVOKE glows beyond the button's own bounds.
    invokeButton.onStateChange = [this] { repaint (underlineBounds (skin::invokeGroove)); };
}

void ConsoleFrame::showPage (ConsolePage page)
{
    // The page buttons never toggle on click; their state only tells the look, and the
    // underline, which page is up.
    cardPageButton.setToggleState (page == ConsolePage::sortil, juce::dontSendNotification);
    // paintOverChildren picks the page underline from this button alone: on means the delay
    // groove, off the Sortil one.
    delayPageButton.setToggleState (page == ConsolePage::delay, juce::dontSendNotification);
}

void ConsoleFrame::resized()
{
    // Each new size restarts the wait, so dragging the window edge does not resample the picture
    // at every step.
    skinRescaleCountdown = skinRescaleDelayTicks;

    placeOnSkin ({
        { &logo, skin::logo },
        { &delayActiveButton, skin::delayActiveButton },
        { &invokeButton, skin::invokeButton },
        { &cardPageButton, skin::cardPageButton },
        { &delayPageButton, skin::delayPageButton },
    });
}

void ConsoleFrame::refresh()
{
    // Zero means no rebuild is due. From 3, the third call reaches zero and rebuilds once; later
    // calls stop at the first test.
    if (skinRescaleCountdown > 0 && --skinRescaleCountdown == 0)
        rebuildScaledSkin();
}

// Hands back a reference to a member image, so the caller must not keep it beyond this object.
const juce::Image& ConsoleFrame::skinSourceFor (float pixelScale)
{
    if (! skin::wantsDoubleDensitySkin (getWidth(), pixelScale))
        return skinImage;

    if (! doubleDensitySkinImage.isValid())
        doubleDensitySkinImage = juce::ImageCache::getFromMemory (BinaryData::QuenmaraSkin2x_png, BinaryData::QuenmaraSkin2x_pngSize);

    // A picture that cannot be decoded leaves the ordinary one to be scaled up.
    return doubleDensitySkinImage.isValid() ? doubleDensitySkinImage : skinImage;
}

// Makes the copy that drawSkin looks for, at the scale drawSkin last noted in pendingSkinScale.
void ConsoleFrame::rebuildScaledSkin()
{
    // Physical pixels: 1000 units at a scale of 1.5 make 1500. drawSkin rounds the same way; a
    // different rounding here could make its size test fail and start the countdown again and
    // again.
    const auto w = juce::roundToInt ((float) getWidth() * pendingSkinScale);
    const auto h = juce::roundToInt ((float) getHeight() * pendingSkinScale);
    const auto& source = skinSourceFor (pendingSkinScale);
    if (w <= 0 || h <= 0 || ! source.isValid())
        return;

    // A picture already at the right size is shared, not resampled, since copies of a juce::Image
    // refer to the same pixels.
    scaledSkinImage = (source.getWidth() == w && source.getHeight() == h)
                          ? source
                          : source.rescaled (w, h, juce::Graphics::highResamplingQuality);
    scaledSkinScale = pendingSkinScale;
    repaint();
}

//==============================================================================
void ConsoleFrame::paint (juce::Graphics& g)
{
    drawSkin (g);
    drawHeaderCaptions (g);
}

void ConsoleFrame::drawSkin (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Scales below 1 count as 1, so the copy never has fewer pixels than the window has units.
    const auto s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    // Ordinary repaints are one unscaled blit of a copy made for this size and scale.
    if (scaledSkinImage.isValid() && juce::approximatelyEqual (scaledSkinScale, s)
        && scaledSkinImage.getWidth() == juce::roundToInt ((float) w * s)
        && scaledSkinImage.getHeight() == juce::roundToInt ((float) h * s))
    {
        g.drawImageTransformed (scaledSkinImage, juce::AffineTransform::scale (1.0f / s));
        return;
    }

    if (! skinImage.isValid())
        return;

    const auto transform = skinImage.getWidth() > 0 && skinImage.getHeight() > 0
                               ? juce::AffineTransform::scale ((float) w / (float) skinImage.getWidth(),
                                                               (float) h / (float) skinImage.getHeight())
                               : juce::AffineTransform();
    g.drawImageTransformed (skinImage, transform);

    // A sharp copy follows once the size has been left alone for a few ticks.
    if (skinRescaleCountdown == 0 || ! juce::approximatelyEqual (pendingSkinScale, s))
    {
        // Paints while a wait for this same scale is running do not restart it; otherwise steady
        // repainting could put off the sharp copy for good. A new scale does restart it, which
        // covers a window moved to a screen of another density without a resize.
        pendingSkinScale = s;
        skinRescaleCountdown = skinRescaleDelayTicks;
    }
}

void ConsoleFrame::drawHeaderCaptions (juce::Graphics& g)
{
    const auto sx = (float) getWidth() / (float) quenmara::skinWidth;
    const auto lineInset = 42.0f * sx;

    g.setFont (QuenmaraLookAndFeel::serif (11.5f * skin::letteringScale (getWidth()), true));

    for (const auto& [area, caption] : { std::pair { skin::presetCaption, "PRESET" }, std::pair { skin::libraryCaption, "LIBRARY" } })
    {
        const auto r = skinRect (area);
        if (! g.clipRegionIntersects (r))
            continue;

        g.setColour (juce::Colour (0xd9c69037));
        g.drawText (caption, r, juce::Justification::centred, false);

        // A rule on either side of the caption. With a 300-unit area and sx at 1, the left one
        // runs from 93 to 42 units left of the centre, leaving the middle free for the word.
        const auto c = r.toFloat().getCentre();
        const auto hw = (float) r.getWidth() * 0.5f;
        g.setColour (juce::Colour (0x59c69037));
        g.drawLine (c.x - 0.62f * hw, c.y, c.x - lineInset, c.y, 1.0f);
        g.drawLine (c.x + lineInset, c.y, c.x + 0.62f * hw, c.y, 1.0f);
    }
}

//==============================================================================
juce::Rectangle<float> ConsoleFrame::grooveInWindow (skin::Area groove) const
{
    return skin::toEditorExact (groove, getWidth(), getHeight());
}

juce::Rectangle<int> ConsoleFrame::underlineBounds (skin::Area groove) const
{
    const auto r = grooveInWindow (groove);
    const auto hw = underlineHalfWidth (r);
    // Must cover everything drawUnderline paints, or a repaint of this area could cut the glow off
    // or leave traces of it. For hw = 46 the reach is max(41.4, 48) + 2 = 50, giving a 100-unit
    // square around the groove's centre; the soft line goes 2 units past the bar and the last 2
    // are a margin.
    const auto reach = juce::jmax (0.9f * hw, hw + 2.0f) + 2.0f;
    const auto p = r.getCentre();
    return juce::Rectangle<float> (p.x - reach, p.y - reach, 2.0f * reach, 2.0f * reach).getSmallestIntegerContainer();
}

void ConsoleFrame::paintOverChildren (juce::Graphics& g)
{
    // One page groove is lit at all times, the Sortil one until showPage says otherwise.
    const auto pageGroove = delayPageButton.getToggleState() ? skin::delayPageGroove : skin::cardPageGroove;
    if (g.clipRegionIntersects (underlineBounds (pageGroove)))
        drawUnderline (g, grooveInWindow (pageGroove));

    if (invokeButton.getToggleState() && g.clipRegionIntersects (underlineBounds (skin::invokeGroove)))
        drawUnderline (g, grooveInWindow (skin::invokeGroove));

    drawDelayActiveLamp (g);
}

void ConsoleFrame::drawDelayActiveLamp (juce::Graphics& g)
{
    const auto lamp = skinRect (skin::delayActiveLamp);
    if (! g.clipRegionIntersects (lamp))
        return;

    const auto r = lamp.toFloat();
    // True while the button is hovered or held down; it brightens the ring, and the core too when
    // the delay is off.
    const auto hot = delayActiveButton.getState() != juce::Button::buttonNormal;
    const auto on = delayActiveButton.getToggleState();

    // Covers the lamp painted in the skin, which shows neither state.
    g.setColour (juce::Colour (0xfc050505));
    g.fillEllipse (r);
    g.setColour (juce::Colour (0xf25c3b12));
    g.drawEllipse (insetClamped (r, 1.5f), 1.3f);
    g.setColour (juce::Colour (hot ? 0xf2c69037 : 0xb8c69037));
    g.drawEllipse (insetClamped (r, 9.0f), 1.0f);

    const auto core = insetClamped (r, 18.0f);
    juce::Colour outline;
    if (on)
    {
        fillRadial (g, core.getCentre(), 0.85f * core.getWidth(), 0x61ffb84a, 0.35f, 0x2cffb84a, 0x00ffb84a);
        if (! core.isEmpty())
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff1c4), core.getX() + 0.3f * core.getWidth(),
                                                     core.getY() + 0.25f * core.getHeight(), juce::Colour (0xffe39a24),
                                                     core.getRight(), core.getBottom(), false));
            g.fillEllipse (core);
        }
        outline = juce::Colour (0xe6ffdf8a);
    }
    else
    {
        g.setColour (juce::Colour (hot ? 0xff3a2b14 : 0xff241b10));
        g.fillEllipse (core);
        outline = juce::Colour (0xe65c3b12);
    }

    // Last, so the edge lies over whichever core was filled above.
    g.setColour (outline);
    g.drawEllipse (core, 1.0f);
}
