/*
 * Checks a card panel that caches its background and text as images and cross-fades from one card
 * to the next. The tests set a card, paint into an off-screen image and then read the cached
 * layers and the fade progress through an access struct. Painting is what renders the text layer,
 * so the order of setCard and paint decides which picture a fade starts from. Fades and the hover
 * rim advance only when a test calls timerCallback, and the timer interval shows whether the panel
 * is resting (66 ms) or animating (16 ms).
 */
#include <gtest/gtest.h>

#include "StyleTestSupport.h"
#include "style/SortilDisplay.h"

using quenmara::test::leftButton;
using quenmara::test::mouseEventFor;
using quenmara::test::rightButton;

// Gives the tests a read-only view of the display's state. The images come back by reference, so a
// test that needs the present layer after a later change has to copy it first. Copying a
// juce::Image shares its pixels, and == asks whether two handles share the same pixels, not
// whether they look alike.
struct SortilDisplayTestAccess
{
    static const juce::Image& textImage (const SortilDisplay& d) { return d.textImage; }
    static const juce::Image& previousTextImage (const SortilDisplay& d) { return d.previousTextImage; }
    static const juce::Image& backgroundImage (const SortilDisplay& d) { return d.backgroundImage; }
    static float transitionProgress (const SortilDisplay& d) { return d.transitionProgress; }
    static float hoverAmount (const SortilDisplay& d) { return d.hoverAmount; }
    static bool textDirty (const SortilDisplay& d) { return d.textDirty; }
};

using Access = SortilDisplayTestAccess;

namespace
{
struct Size { int w, h; };

// Paints the way a screen with that many pixels per unit would: 400 x 300 at scale 2 gives an 800
// x 600 image with a matching transform, from which the display can tell the physical scale. Sides
// are kept to at least one pixel because a juce::Image cannot be empty in size.
juce::Image paintAt (SortilDisplay& display, float scale)
{
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt ((float) display.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) display.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Calls paint directly, so the result does not depend on the panel being visible or having a
    // window.
    display.paint (g);
    return image;
}

// A panel that counts as on screen, so that animated card changes really
// animate. (A real desktop window needs a window manager's atoms, which a bare
// virtual display does not have.)
struct OnScreenDisplay : SortilDisplay
{
    bool isOnScreen() const override { return true; }
};

// A visible 400 x 300 panel that reports itself as on screen, the starting point for the tests
// that need a fade.
struct ShownDisplay
{
    ShownDisplay()
    {
        display.setBounds (0, 0, 400, 300);
        display.setVisible (true);
    }

    OnScreenDisplay display;
};
} // namespace

TEST (SortilDisplay, SameCardAgainChangesNothing)
{
    ShownDisplay shown;
    auto& d = shown.display;
    d.setCard ("Reverse the last idea", "S001", false);
    // The first paint renders the text and clears the dirty flag; without it the checks below
    // could not tell a skipped change from a pending one.
    paintAt (d, 1.0f);
    const auto rendered = Access::textImage (d);
    ASSERT_TRUE (rendered.isValid());
    ASSERT_FALSE (Access::textDirty (d));

    d.setCard ("Reverse the last idea", "S001", true);

    EXPECT_FALSE (Access::textDirty (d)) << "the same card must not be rendered again";
    EXPECT_EQ (Access::transitionProgress (d), 1.0f) << "the same card must not animate";
    EXPECT_TRUE (Access::previousTextImage (d).isNull());

    // A different id with the same text is a different card.
    d.setCard ("Reverse the last idea", "S002", true);
    EXPECT_TRUE (Access::textDirty (d));
    EXPECT_EQ (Access::transitionProgress (d), 0.0f);
}

TEST (SortilDisplay, AnimatedChangeBeforeAnyPaintIsInstant)
{
    ShownDisplay shown;
    auto& d = shown.display;
    // Nothing has been painted yet, so there is no layer that could fade out.
    d.setCard ("First", "S001", true);
    EXPECT_EQ (Access::transitionProgress (d), 1.0f);
    EXPECT_TRUE (Access::previousTextImage (d).isNull());
}

TEST (SortilDisplay, HiddenPanelChangesInstantly)
{
    // The plain class is used here, without the on-screen override, so the animated change is
    // asked for but not carried out.
    SortilDisplay d;
    d.setSize (400, 300);
    d.setCard ("First", "S001", false);
    paintAt (d, 1.0f);
    d.setCard ("Second", "S002", true);
    EXPECT_EQ (Access::transitionProgress (d), 1.0f);
}

TEST (SortilDisplay, CrossFadeRunsThirtySixFastTicksThenRests)
{
    ShownDisplay shown;
    auto& d = shown.display;
    d.setCard ("First", "S001", false);
    paintAt (d, 1.0f);
    EXPECT_EQ (d.getTimerInterval(), 66);

    // Keeps a handle to the first card's pixels, to prove that the fade reuses that image and does
    // not render it again.
    const auto outgoing = Access::textImage (d);
    d.setCard ("Second", "S002", true);
    EXPECT_EQ (Access::transitionProgress (d), 0.0f);
    EXPECT_TRUE (Access::previousTextImage (d) == outgoing);
    EXPECT_EQ (d.getTimerInterval(), 16);

    // Ticks 1 to 35 must leave the fade unfinished and the outgoing layer alive; the 36th, after
    // the loop, ends it. At 16 ms each that is 576 ms.
    for (int tick = 1; tick < 36; ++tick)
    {
        d.timerCallback();
        EXPECT_LT (Access::transitionProgress (d), 1.0f) << "tick " << tick;
        EXPECT_TRUE (Access::previousTextImage (d).isValid()) << "tick " << tick;
        EXPECT_EQ (d.getTimerInterval(), 16);
    }

    // The last tick also releases the outgoing image and returns the timer to its slow rate.
    d.timerCallback();
    EXPECT_EQ (Access::transitionProgress (d), 1.0f);
    EXPECT_TRUE (Access::previousTextImage (d).isNull());
    EXPECT_EQ (d.getTimerInterval(), 66);
}

TEST (SortilDisplay, SecondChangeDuringAFadeStartsOverFromTheCurrentCard)
{
    ShownDisplay shown;
    auto& d = shown.display;
    d.setCard ("First", "S001", false);
    paintAt (d, 1.0f);
    d.setCard ("Second", "S002", true);
    paintAt (d, 1.0f);
    // The second card has been painted, so it has a layer of its own and becomes the outgoing one,
    // although its fade-in is only 10 ticks old.
    const auto second = Access::textImage (d);
    for (int i = 0; i < 10; ++i)
        d.timerCallback();

    d.setCard ("Third", "S003", true);
    EXPECT_EQ (Access::transitionProgress (d), 0.0f);
    EXPECT_TRUE (Access::previousTextImage (d) == second);
}

TEST (SortilDisplay, ChangesBetweenPaintsFadeOutWhatWasLastPainted)
{
    // A card replaced before it was ever painted must not flash up as the
    // outgoing layer; the layer on screen is the one that leaves.
    for (const auto firstChangeAnimates : { false, true })
    {
        SCOPED_TRACE (firstChangeAnimates ? "animated, then animated" : "instant, then animated");
        ShownDisplay shown;
        auto& d = shown.display;
        d.setCard ("First", "S001", false);
        paintAt (d, 1.0f);
        const auto painted = Access::textImage (d);
        ASSERT_TRUE (painted.isValid());

        // The second card is replaced without a paint in between, so it never gets a text image,
        // and the first card's layer is still the one on screen.
        d.setCard ("Second", "S002", firstChangeAnimates);
        d.setCard ("Third", "S003", true);

        EXPECT_EQ (Access::transitionProgress (d), 0.0f);
        EXPECT_TRUE (Access::previousTextImage (d) == painted);
        EXPECT_TRUE (Access::textDirty (d));

        // Painting renders the third card into a new image and must leave the outgoing layer
        // alone.
        paintAt (d, 1.0f);
        EXPECT_TRUE (Access::previousTextImage (d) == painted);
        EXPECT_FALSE (Access::textImage (d) == painted);
    }
}

TEST (SortilDisplay, HoverSpeedsTheTimerUpUntilTheRimSettles)
{
    ShownDisplay shown;
    auto& d = shown.display;
    EXPECT_EQ (d.getTimerInterval(), 66);

    d.mouseEnter (mouseEventFor (d, {}, false));
    EXPECT_EQ (d.getTimerInterval(), 16);

    int ticks = 0;
    // The interval itself signals that the rim has settled; the limit of 200 keeps a rim that
    // never settles from hanging the test.
    while (d.getTimerInterval() == 16 && ticks < 200)
    {
        d.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (Access::hoverAmount (d), 1.0f);
    EXPECT_EQ (d.getTimerInterval(), 66);

    d.mouseExit (mouseEventFor (d, {}, false));
    EXPECT_EQ (d.getTimerInterval(), 16);
}

TEST (SortilDisplay, TimerFollowsVisibility)
{
    SortilDisplay d;
    d.setSize (100, 100);
    // Visibility alone is enough to start the timer: this panel has neither a parent nor a window.
    d.setVisible (true);
    EXPECT_TRUE (d.isTimerRunning());
    EXPECT_EQ (d.getTimerInterval(), 66);
    d.setVisible (false);
    EXPECT_FALSE (d.isTimerRunning());
}

TEST (SortilDisplay, OnlyAnUnmovedLeftClickDraws)
{
    struct Case { const char* name; juce::ModifierKeys mods; bool dragged; int expected; };
    const Case cases[] {
        { "left click", leftButton, false, 1 },
        { "right click", rightButton, false, 0 },
        { "left drag", leftButton, true, 0 },
        { "right drag", rightButton, true, 0 },
    };

    for (const auto& c : cases)
    {
        SortilDisplay d;
        d.setSize (200, 100);
        int clicks = 0;
        d.onClick = [&] { ++clicks; };
        d.mouseDown (mouseEventFor (d, c.mods, false));
        d.mouseUp (mouseEventFor (d, c.mods, c.dragged));
        EXPECT_EQ (clicks, c.expected) << c.name;
    }

    SortilDisplay withoutHandler;
    withoutHandler.setSize (200, 100);
    // Passes if a left click with no handler set returns normally.
    withoutHandler.mouseUp (mouseEventFor (withoutHandler, leftButton, false));
}

TEST (SortilDisplay, PanelsBelowOnePixelRenderAndPaintNothing)
{
    struct Case { int w, h; float scale; };
    // What counts is the size in pixels after rounding: 1 x 1 at 0.4 is 0.4 of a pixel and rounds
    // to 0, and a scale of 0 empties even a 300 x 200 panel.
    const Case renderCases[] { { 0, 0, 1.0f }, { 0, 300, 1.0f }, { 400, 0, 2.0f }, { 1, 1, 0.4f }, { 300, 200, 0.0f } };

    for (const auto& c : renderCases)
    {
        SortilDisplay d;
        d.setSize (c.w, c.h);
        EXPECT_TRUE (d.renderText ("A card", "S001", c.scale).isNull()) << c.w << "x" << c.h << " at " << c.scale;
    }

    const Size paintCases[] { { 0, 0 }, { 0, 300 }, { 400, 0 } };
    for (const auto size : paintCases)
    {
        SortilDisplay d;
        d.setSize (size.w, size.h);
        d.setCard ("A card", "S001", false);

        // The image is larger than the panel, so anything drawn outside the empty bounds would
        // show up.
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (image);
        d.paint (g);
        EXPECT_TRUE (quenmara::test::isFullyTransparent (image)) << size.w << "x" << size.h;
        EXPECT_TRUE (Access::backgroundImage (d).isNull());
    }
}

TEST (SortilDisplay, ShrinkingToNothingDropsTheOldLayers)
{
    SortilDisplay d;
    d.setSize (300, 200);
    d.setCard ("A card", "S001", false);
    paintAt (d, 1.0f);
    ASSERT_TRUE (Access::backgroundImage (d).isValid());

    d.setSize (0, 200);
    // Still has the old panel's size, so a leftover layer from the earlier paint would be visible.
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    d.paint (g);
    EXPECT_TRUE (quenmara::test::isFullyTransparent (image));
}

TEST (SortilDisplay, LayersAreRenderedAtThePhysicalPixelScale)
{
    SortilDisplay d;
    d.setSize (300, 200);
    d.setCard ("A card", "S001", false);

    paintAt (d, 2.0f);
    EXPECT_EQ (Access::backgroundImage (d).getWidth(), 600);
    EXPECT_EQ (Access::textImage (d).getHeight(), 400);

    // The card has not changed since the last paint, so the scale alone must cause the layers to
    // be rendered again.
    paintAt (d, 1.0f);
    EXPECT_EQ (Access::backgroundImage (d).getWidth(), 300);
    EXPECT_EQ (Access::textImage (d).getWidth(), 300);

    // 300 x 200 at 1.5 gives 450 x 300. The call returns a picture of the text it is given,
    // whatever card is set.
    const auto text = d.renderText ("Another", "S9", 1.5f);
    EXPECT_EQ (text.getWidth(), 450);
    EXPECT_EQ (text.getHeight(), 300);
    EXPECT_EQ (text.getFormat(), juce::Image::ARGB);
}

TEST (SortilDisplay, ResizingDuringAFadeReRendersBothLayers)
{
    ShownDisplay shown;
    auto& d = shown.display;
    d.setCard ("First", "S001", false);
    paintAt (d, 1.0f);
    d.setCard ("Second", "S002", true);
    for (int i = 0; i < 5; ++i)
        d.timerCallback();
    // Five of the 36 ticks have passed. Resizing and painting must not move the fade, so the same
    // value is expected at the end.
    const auto progress = Access::transitionProgress (d);

    d.setSize (500, 360);
    paintAt (d, 1.0f);
    EXPECT_EQ (Access::textImage (d).getWidth(), 500);
    // The outgoing card has to be rendered anew as well, or its 400-pixel layer would fade out at
    // the wrong size beside the new 500-pixel one.
    EXPECT_EQ (Access::previousTextImage (d).getWidth(), 500);
    EXPECT_EQ (Access::transitionProgress (d), progress);
}

TEST (SortilDisplay, TextLayerHoldsTextAndFooterOnTransparency)
{
    SortilDisplay d;
    d.setSize (400, 300);
    // Long texts wrap and squeeze rather than spill; empty ids still get a footer.
    const juce::String texts[] { "x", juce::String().paddedRight ('w', 400), "" };
    for (const auto& text : texts)
    {
        const auto image = d.renderText (text, {}, 1.0f);
        ASSERT_TRUE (image.isValid());
        EXPECT_FALSE (quenmara::test::isFullyTransparent (image));
        // Corners stay clear: nothing is drawn outside the text area and footer.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        // Mirrors the left corner: the last column of a 400-pixel image is 399, and two pixels in
        // from it is 397.
        EXPECT_EQ (image.getPixelAt (397, 2).getAlpha(), 0);
    }
}

TEST (SortilDisplay, ACutCardShowsItsWholeTextAsTheTooltip)
{
    const juce::String hint ("Click to draw a new Sortil");
    const juce::String longCard ("Bounce the whole arrangement to one track, then print a second version with only the echoes "
                                 "left in; let that version choose the next verse, the drum fill and whoever is allowed to sing "
                                 "the last chorus alone tonight");
    SortilDisplay d;
    d.setTooltip (hint);

    // The display at the editor's smallest and largest size.
    const Size small { 534, 393 }, large { 935, 688 };

    struct Step { const char* what; juce::String text; Size size; bool cut; };
    const Step steps[] {
        { "short card", "Mute it", small, false },
        { "long card, small panel", longCard, small, true },
        { "the panel grows until it fits", longCard, large, false },
        { "and shrinks again", longCard, small, true },
        { "another card", "Mute it", small, false },
    };

    // One display goes through all the steps. The third and fourth set the same card again, so
    // there the cut state has to follow the new size alone.
    for (const auto& step : steps)
    {
        d.setSize (step.size.w, step.size.h);
        d.setCard (step.text, "S001", false);
        EXPECT_EQ (d.isCardCut(), step.cut) << step.what;
        // The hint is set only once, before the loop, so it must survive being replaced by a
        // card's text and come back afterwards.
        EXPECT_EQ (d.getTooltip(), step.cut ? step.text : hint) << step.what;
    }
}
