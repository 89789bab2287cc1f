// Review pictures of the look-and-feel and the card display.
//
// Set QUENMARA_REVIEW_DIR to a folder and run this test to write PNG files of every
// control style (knobs in several states, the art knob over a stand-in for the skin,
// each button style, the pill toggle, combo box, popup menu, bubble, tooltip and
// resize corner) and of the card display with short, long and cut cards (and the
// tooltip that shows a cut card whole), each at 1x and 2x:
//
//   QUENMARA_REVIEW_DIR=/tmp/review xvfb-run -a ./build/QuenmaraGuiTests --gtest_filter='StyleReview.*'
//
// Without the variable the pictures are rendered and checked but not written.

#include <gtest/gtest.h>

#include "ReviewPictures.h"

using quenmara::test::keepPicture;

#include <functional>

#include "style/GlowSlider.h"
#include "style/QuenmaraLookAndFeel.h"
#include "style/SortilDisplay.h"

namespace
{
// drawBubble needs a BubbleComponent to be passed in. The content is left empty because the sheet
// draws its own text into the bubble.
struct Bubble : juce::BubbleComponent
{
    void getContentSize (int& w, int& h) override { w = h = 10; }
    void paintContent (juce::Graphics&, int, int) override {}
};

// JUCE measures rotary angles clockwise from twelve o'clock: 1.25 pi is 225 degrees, at the lower
// left, and 2.75 pi is 495, at the lower right after a sweep of 270. The end stays above the start
// so that positions can be interpolated between them.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;



// Renders `paint` (drawing in logical units) into an image at `scale` pixels per unit.
juce::Image renderSheet (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    // The pixel size and the transform below use the same scale, so a sheet of 940 x 700 units
    // fills 1880 x 1400 pixels at 2x without any change to the drawing code.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// Writes below the cell, in the 16 units under its bottom edge, so rows of cells have to leave at
// least that much room between them.
void caption (juce::Graphics& g, juce::Rectangle<int> cell, const juce::String& text)
{
    g.setColour (juce::Colour (0xff8a7a5a));
    g.setFont (juce::Font (11.0f));
    g.drawText (text, cell.getX(), cell.getBottom() + 2, cell.getWidth(), 14, juce::Justification::centred, false);
}

// Runs paint with the cell's top left corner as the origin, so each control is drawn from 0, 0 as
// it would be in its own component. Nothing is clipped, so a glow that reaches past the cell stays
// visible.
void inCell (juce::Graphics& g, juce::Rectangle<int> cell, const juce::String& label, const std::function<void()>& paint)
{
    {
        // The inner scope ends before the caption is drawn, because the caption works in sheet
        // coordinates and needs the shifted origin undone.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (cell.getPosition());
        paint();
    }
    caption (g, cell, label);
}

// Roughly what the skin draws under a large knob: a dark body with a tick ring,
// filling 40/53 of the rectangle.
void skinKnobStandIn (juce::Graphics& g, int size)
{
    // For the 178-unit cells used here the body is about 134 units across, which leaves room for
    // the ticks around it.
    const auto d = (float) size * 40.0f / 53.0f;
    const auto c = juce::Point<float> ((float) size, (float) size) * 0.5f;
    const auto body = juce::Rectangle<float> (d, d).withCentre (c);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3224), body.getTopLeft(), juce::Colour (0xff0c0a07), body.getBottomRight(), false));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xff6b5228));
    g.drawEllipse (body, 2.0f);
    // Counts to 20 inclusive, so 21 dots mark 20 steps of 13.5 degrees, with one dot on each end
    // of the knob's travel.
    for (int i = 0; i <= 20; ++i)
    {
        const auto a = startAngle + (float) i / 20.0f * (endAngle - startAngle);
        // The cosine is negated because y grows downwards, so angle 0 points up. The dots sit 6
        // units outside the body's edge.
        const auto p = c + juce::Point<float> (std::sin (a), -std::cos (a)) * (d * 0.5f + 6.0f);
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (p));
    }
}

// The gradient runs from y = 0 down to the area's height, so the area is expected to start at the
// origin.
void skinPlateStandIn (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& engraved)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d1810), 0.0f, 0.0f, juce::Colour (0xff090806), 0.0f, (float) area.getHeight(), false));
    g.fillRoundedRectangle (area.toFloat().reduced (2.0f), 8.0f);
    g.setColour (juce::Colour (0xff5c3b12));
    g.drawRoundedRectangle (area.toFloat().reduced (2.0f), 8.0f, 1.5f);
    g.setColour (juce::Colour (0xffc69037));
    g.setFont (QuenmaraLookAndFeel::serif (16.0f, true));
    g.drawText (engraved, area, juce::Justification::centred, false);
}

// Lays out the whole control sheet by hand for 940 x 700 units. Controls are drawn through the
// look-and-feel with their states passed in or set directly, so no mouse input or timer is
// involved, and temporary components live only as long as their cell.
void paintControls (juce::Graphics& g, QuenmaraLookAndFeel& lf)
{
    g.fillAll (juce::Colour (0xff0b0a08));

    // Row 1: ordinary knobs.
    struct KnobState { const char* label; float pos, hover, press; bool glowSlider; };
    // Hover and press are the glow levels from 0 to 1. The last entry uses an ordinary slider, to
    // show the knob drawn for a slider that has no glow fields.
    const KnobState knobs[] {
        { "idle, start", 0.0f, 0, 0, true },
        { "idle 35%", 0.35f, 0, 0, true },
        { "hover 60%", 0.6f, 1, 0, true },
        { "pressed 80%", 0.8f, 0, 1, true },
        { "pressed, start", 0.0f, 0, 1, true },
        { "plain slider, end", 1.0f, 0, 0, false },
    };
    int x = 20;
    for (const auto& k : knobs)
    {
        inCell (g, { x, 20, 120, 158 }, k.label, [&] {
            GlowSlider glow;
            juce::Slider plain;
            // Written straight into the fields, so the picture shows the fully lit state without
            // running the fade that leads there.
            glow.hoverGlow = k.hover;
            glow.pressGlow = k.press;
            juce::Slider& s = k.glowSlider ? static_cast<juce::Slider&> (glow) : plain;
            lf.drawRotarySlider (g, 0, 0, 120, 158, k.pos, startAngle, endAngle, s);
            g.setColour (juce::Colour (0xebffdf8a));
            g.setFont (QuenmaraLookAndFeel::serif (12.5f, false));
            // Stands in for the value text under the knob: 78 units wide from 21 leaves 21 on
            // either side of the 120-unit cell.
            g.drawText (juce::String (juce::roundToInt (k.pos * 100)) + " %", 21, 139, 78, 19, juce::Justification::centred, false);
        });
        x += 135;
    }

    // Row 2: large knobs over the skin's body.
    const KnobState artKnobs[] {
        { "FATE idle", 0.1f, 0, 0, true },
        { "CHAOS hover", 0.35f, 1, 0, true },
        { "MIX pressed", 0.75f, 0, 1, true },
    };
    // Read with the same index as artKnobs, so the two arrays and the loop's count of 3 have to be
    // changed together.
    const char* names[] { "FATE", "CHAOS", "MIX" };
    x = 20;
    for (int i = 0; i < 3; ++i)
    {
        const auto& k = artKnobs[i];
        inCell (g, { x, 205, 178, 178 }, k.label, [&] {
            skinKnobStandIn (g, 178);
            GlowSlider s;
            s.setName (names[i]);
            s.artScale = 40.0f / 53.0f;
            s.hoverGlow = k.hover;
            s.pressGlow = k.press;
            lf.drawRotarySlider (g, 0, 0, 178, 178, k.pos, startAngle, endAngle, s);
        });
        x += 195;
    }

    // Right of row 2: popup menu, tooltip and bubble.
    inCell (g, { 620, 205, 200, 150 }, "popup menu", [&] {
        lf.drawPopupMenuBackground (g, 200, 150);
        lf.drawPopupMenuSectionHeader (g, { 0, 4, 200, 22 }, "DECK");
        // The flags are, in order, separator, active, highlighted, ticked and has a submenu. The
        // four entries therefore show a ticked item, a highlighted one, a separator and an
        // inactive item with a submenu arrow, each starting where the one above it ends.
        lf.drawPopupMenuItem (g, { 0, 26, 200, 26 }, false, true, false, true, false, "Load custom deck...", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 52, 200, 26 }, false, true, true, false, false, "Open Deck Builder", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 78, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 88, 200, 26 }, false, false, false, false, true, "Reveal deck files", {}, nullptr, nullptr);
    });

    const juce::String tip ("Click to draw a new Sortil");
    // Only the width and height are used, since the cell decides the place. The generous area
    // keeps its edges from affecting the bounds.
    const auto tipBounds = lf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 2000, 2000 });
    inCell (g, { 680, 620, tipBounds.getWidth(), tipBounds.getHeight() }, "tooltip", [&] {
        lf.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight());
    });

    // Moves the 24-unit grip to the right end of the 40-unit cell, which is wider so that the
    // caption fits.
    inCell (g, { 790, 420, 40, 24 }, "resize", [&] { g.setOrigin (16, 0); lf.drawCornerResizer (g, 24, 24, false, false); });
    inCell (g, { 850, 420, 40, 24 }, "hot", [&] { g.setOrigin (16, 0); lf.drawCornerResizer (g, 24, 24, true, false); });

    inCell (g, { 840, 280, 110, 60 }, "bubble", [&] {
        Bubble bubble;
        // The body spans 10 to 100 across and ends at 38, so the tip at 55, 50 points straight
        // down from its middle, 12 units below.
        const juce::Rectangle<float> body (10.0f, 4.0f, 90.0f, 34.0f);
        lf.drawBubble (g, bubble, { 55.0f, 50.0f }, body);
        g.setColour (juce::Colour (0xffffdf8a));
        juce::Slider knob;
        g.setFont (lf.getSliderPopupFont (knob));
        g.drawText ("FATE 0042", body, juce::Justification::centred, false);
    });

    // Row 3: text buttons.
    struct ButtonState { const char* label; const char* name; const char* text; bool enabled, hover, down, on; };
    const ButtonState buttons[] {
        { "SAVE idle", "", "SAVE", true, false, false, false },
        { "SAVE hover", "", "SAVE", true, true, false, false },
        { "SAVE down", "", "SAVE", true, true, true, false },
        { "on", "", "SAVE AS", true, false, false, true },
        { "disabled", "", "DELETE", false, false, false, false },
        { "< glyph", "", "<", true, false, false, false },
    };
    x = 20;
    for (const auto& b : buttons)
    {
        inCell (g, { x, 410, 112, 40 }, b.label, [&] {
            juce::TextButton button (b.text);
            button.setName (b.name);
            button.setSize (112, 40);
            button.setEnabled (b.enabled);
            // No notification is needed, as the button exists only to be drawn.
            button.setToggleState (b.on, juce::dontSendNotification);
            lf.drawButtonBackground (g, button, {}, b.hover, b.down);
            lf.drawButtonText (g, button, b.hover, b.down);
        });
        x += 125;
    }

    // Row 4: buttons over skin artwork.
    const ButtonState skinButtons[] {
        { "SKIN_HIT idle", "SKIN_HIT", "SORTIL", true, false, false, false },
        { "SKIN_HIT hover", "SKIN_HIT", "SORTIL", true, true, false, false },
        { "SKIN_HIT down", "SKIN_HIT", "SORTIL", true, true, true, false },
        { "SKIN_NAV hover", "SKIN_NAV", "<", true, true, false, false },
        { "SKIN_NAV disabled", "SKIN_NAV", ">", false, false, false, false },
        { "INVOKE hover", "SKIN_TOGGLE_HIT", "INVOKE", true, true, false, false },
    };
    x = 20;
    for (const auto& b : skinButtons)
    {
        // The navigation buttons get a smaller cell than the other skin buttons, so the row
        // advances by each cell's own width.
        const auto isNav = juce::String (b.name) == "SKIN_NAV";
        const juce::Rectangle<int> cell (x, 475, isNav ? 84 : 150, isNav ? 78 : 106);
        inCell (g, cell, b.label, [&] {
            // Painted first, because these buttons are drawn over artwork and their hover and
            // pressed looks can only be judged on top of it.
            skinPlateStandIn (g, cell.withZeroOrigin(), b.text);
            // A toggle is drawn by one call for background and text together, so it takes its own
            // path. The return leaves only this lambda; the caption is still drawn and the row
            // goes on.
            if (juce::String (b.name) == "SKIN_TOGGLE_HIT")
            {
                juce::ToggleButton button (b.text);
                button.setName (b.name);
                button.setSize (cell.getWidth(), cell.getHeight());
                lf.drawToggleButton (g, button, b.hover, b.down);
                return;
            }
            juce::TextButton button (b.text);
            button.setName (b.name);
            button.setSize (cell.getWidth(), cell.getHeight());
            button.setEnabled (b.enabled);
            lf.drawButtonBackground (g, button, {}, b.hover, b.down);
            lf.drawButtonText (g, button, b.hover, b.down);
        });
        x += cell.getWidth() + 15;
    }

    // Row 5: pill toggles and the combo box.
    struct ToggleState { const char* label; const char* text; bool on, hover; };
    const ToggleState toggles[] {
        { "SYNC off", "SYNC", false, false },
        { "LINK on", "LINK L/R", true, false },
        { "PING PONG hover", "PING PONG", false, true },
    };
    x = 20;
    for (const auto& t : toggles)
    {
        inCell (g, { x, 620, 140, 44 }, t.label, [&] {
            juce::ToggleButton button (t.text);
            // The name is set before drawing because the look-and-feel is handed nothing but the
            // button to choose a style from.
            button.setName ("DELAY_TOGGLE");
            button.setSize (140, 44);
            button.setToggleState (t.on, juce::dontSendNotification);
            lf.drawToggleButton (g, button, t.hover, false);
        });
        x += 155;
    }

    // Here x is still where the toggle row ended, 20 + 3 * 155 = 485, so the box follows the last
    // toggle and ends at 645, short of the tooltip at 680.
    inCell (g, { x, 620, 160, 37 }, "combo box", [&] {
        juce::ComboBox box;
        // The box is painted as a whole component and so looks up its own look-and-feel, unlike
        // the controls above, which are handed to lf directly.
        box.setLookAndFeel (&lf);
        // The id only has to match the one selected below and must not be 0, which JUCE reserves
        // for no selection.
        box.addItem ("BUCKET BRIGADE", 2);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setSize (160, 37);
        // Also paints the child label that holds the selected text, which painting the box alone
        // would leave out.
        box.paintEntireComponent (g, false);
        box.setLookAndFeel (nullptr);
    });
}

// Shared by the cut card and the tooltip picture, so that the two can be compared word for word.
const char* const longCardText = "Bounce the whole arrangement to one track, then print a second version with only the echoes "
                                 "left in; let that version choose the next verse, the drum fill and whoever is allowed to "
                                 "sing the last chorus alone tonight";

// Animated changes only run for a panel on screen; the review renders off screen.
struct OnScreenDisplay : SortilDisplay
{
    bool isOnScreen() const override { return true; }
};

// Puts an opaque colour behind the card first, since the sheet starts out transparent.
void paintCard (juce::Graphics& g, SortilDisplay& display)
{
    g.fillAll (juce::Colour (0xff161310));
    display.paint (g);
}
} // namespace

TEST (StyleReview, WritesReviewPictures)
{
    QuenmaraLookAndFeel lf;

    // The display at the editor's default width of 1200.
    const auto scale = 1200.0f / 1429.0f;
    // One display serves every card and both scales, so each pass has to leave it at rest for the
    // next one.
    OnScreenDisplay display;
    // The scale is about 0.84, so 795 x 585 becomes 668 x 491.
    display.setSize (juce::roundToInt (795 * scale), juce::roundToInt (585 * scale));

    struct Card { const char* file; const char* text; const char* id; };
    const Card cards[] {
        { "card-short", "Mute it", "S007" },
        { "card-long", "Take the loudest sound in the mix, reverse its echo, then let the repeats decide where the next verse begins and who sings it", "S812" },
        // Too long for the panel even in its smallest font: it ends in an ellipsis.
        { "card-cut", longCardText, "C215" },
        { "card-long-words", "Versioning, reverberations and counterpoint: unrepeatable", "S500" },
    };

    for (const auto pixelScale : { 1.0f, 2.0f })
    {
        const auto suffix = pixelScale > 1.0f ? "@2x.png" : "@1x.png";

        // The sheet keeps its logical size at both scales; only the number of pixels changes, so
        // the two files show the same layout.
        EXPECT_TRUE (keepPicture (renderSheet (940, 700, pixelScale, [&] (juce::Graphics& g) { paintControls (g, lf); }),
                                  juce::String ("controls") + suffix));

        for (const auto& card : cards)
        {
            // Set without animation, so the picture shows the finished card. In the second pass
            // the first card is the one already showing, and the new pixel scale is what makes it
            // render again.
            display.setCard (card.text, card.id, false);
            EXPECT_TRUE (keepPicture (renderSheet (display.getWidth(), display.getHeight(), pixelScale,
                                                [&] (juce::Graphics& g) { paintCard (g, display); }),
                                  juce::String (card.file) + suffix));
        }

        // The whole of a cut card, as its tooltip shows it.
        const auto tipBounds = lf.getTooltipBounds (longCardText, { 0, 0 }, { 0, 0, 2000, 2000 });
        // The sheet has exactly the tooltip's size, so text that did not fit its measured bounds
        // would be cut off in the picture.
        EXPECT_TRUE (keepPicture (renderSheet (tipBounds.getWidth(), tipBounds.getHeight(), pixelScale,
                                               [&] (juce::Graphics& g) { lf.drawTooltip (g, longCardText, tipBounds.getWidth(), tipBounds.getHeight()); }),
                                  juce::String ("card-cut-tooltip") + suffix));

        // Part-way through a cross-fade from the long card to the short one, with
        // the mouse over the panel.
        display.setCard (cards[1].text, cards[1].id, false);
        // The picture is thrown away, but the paint is needed: a fade starts from the layer last
        // painted, and without this one the fade would leave from the previous card in the list.
        renderSheet (display.getWidth(), display.getHeight(), pixelScale, [&] (juce::Graphics& g) { paintCard (g, display); });
        display.setCard (cards[0].text, cards[0].id, true);
        // Built by hand because no real pointer is over the panel: one click, not dragged, with
        // the display as both target and origin. It starts the hover rim, which the ticks below
        // advance along with the fade.
        display.mouseEnter ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &display, &display,
                              juce::Time(), {}, juce::Time(), 1, false });
        // Thirteen of the fade's 36 ticks, so both cards are still visible when the picture is
        // taken.
        for (int tick = 0; tick < 13; ++tick)
            display.timerCallback();
        EXPECT_TRUE (keepPicture (renderSheet (display.getWidth(), display.getHeight(), pixelScale,
                                            [&] (juce::Graphics& g) { paintCard (g, display); }),
                                  juce::String ("card-fade") + suffix));
        display.mouseExit ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &display, &display,
                             juce::Time(), {}, juce::Time(), 1, false });
        // The fade needs 23 more ticks and the rim has to go dark again; 60 cover the rest of the
        // fade with 37 to spare, so the next scale does not begin in mid-animation.
        for (int tick = 0; tick < 60; ++tick)
            display.timerCallback();
    }
}
