/*
 * Checks three small widgets by calling their mouse and timer handlers directly and reading the
 * state that is left behind. The slider tests pin down how touches, hovering and value changes arm
 * a glow, and step an independent model beside the slider until both come to rest. The button and
 * logo tests send one press and one release per case and count which callbacks fire. Ticks are
 * made by hand, except in the test that dispatches real timer messages, so the tick counts do not
 * depend on the clock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "StyleTestSupport.h"
#include "TestSupport.h"
#include "style/GlowSlider.h"
#include "style/QuenmaraLogoComponent.h"
#include "style/RightClickableButton.h"

using quenmara::test::leftButton;
using quenmara::test::mouseEventFor;
using quenmara::test::rightButton;

namespace
{
// What the glow should do tick by tick, written out independently of the slider
// so that the slider's arithmetic is checked against the rules, not against itself.
struct GlowModel
{
    // Levels run from 0 (dark) to 1 (full). pressGlow chases pressTarget, while hoverGlow chases 1
    // or 0 depending on hovering.
    float pressGlow = 0, pressTarget = 0, hoverGlow = 0;
    // Ticks left before pressTarget may decay. A value of 8 gives eight held ticks, and the ninth
    // is the first to decay.
    int holdTicks = 0;
    bool hovering = false;

    // Advances one timer period and returns whether the timer should keep running. The target is
    // settled before pressGlow moves, so the glow chases this tick's target and not the previous
    // one.
    bool tick()
    {
        float target;
        if (holdTicks > 0)
        {
            --holdTicks;
            target = pressTarget;
        }
        else
        {
            // Multiplying alone would only creep towards zero, and the rest condition needs a
            // target of exactly 0. From 1.0 the 59th decay gives about 0.001996, which falls under
            // the cut-off and becomes 0.
            pressTarget *= 0.9f;
            if (pressTarget < 0.002f)
                pressTarget = 0;
            target = pressTarget;
        }
        // Rises fast and falls slowly. Towards a held target of 1 the glow goes 0.35, 0.5775 and
        // so on, to about 0.968 after eight ticks; the first decayed target of 0.9 is already
        // below that, so the 0.12 rate takes over.
        pressGlow += (target - pressGlow) * (target > pressGlow ? 0.35f : 0.12f);
        const float h = hovering ? 1.0f : 0.0f;
        hoverGlow += (h - hoverGlow) * 0.18f;
        // Both glows must have arrived before the timer may stop, or one would freeze part-way.
        // Snapping removes the last fraction, so the resting values can be compared exactly with 0
        // and 1.
        if (target == 0 && pressGlow < 0.003f && std::abs (hoverGlow - h) < 0.01f)
        {
            pressGlow = 0;
            hoverGlow = h;
            return false;
        }
        return true;
    }
};

// Both sides must have been ticked equally often before this is called; the tick number only
// labels a failure.
void expectSameState (const GlowSlider& s, const GlowModel& m, int tick)
{
    EXPECT_FLOAT_EQ (s.pressGlow, m.pressGlow) << "tick " << tick;
    EXPECT_FLOAT_EQ (s.pressTarget, m.pressTarget) << "tick " << tick;
    EXPECT_FLOAT_EQ (s.hoverGlow, m.hoverGlow) << "tick " << tick;
    EXPECT_EQ (s.holdTicks, m.holdTicks) << "tick " << tick;
}
} // namespace

TEST (GlowSlider, StartsDarkAndIdle)
{
    GlowSlider s;
    EXPECT_EQ (s.pressGlow, 0.0f);
    EXPECT_EQ (s.pressTarget, 0.0f);
    EXPECT_EQ (s.hoverGlow, 0.0f);
    EXPECT_FALSE (s.hovering);
    EXPECT_EQ (s.holdTicks, 0);
    EXPECT_EQ (s.artScale, 1.0f);
    EXPECT_FALSE (s.isTimerRunning());
}

TEST (GlowSlider, TouchesArmTheGlowAndStartTheTimer)
{
    struct Case { const char* name; float pressTargetBefore; float expectedTarget; };
    // A mouse down raises the target to at least 0.85 and never lowers it, so 0.95 survives. A
    // value change goes all the way to 1.
    const Case cases[] {
        { "mouse down from rest", 0.0f, 0.85f },
        { "mouse down keeps a higher target", 0.95f, 0.95f },
        { "value change", 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlowSlider s;
        s.setRange (0.0, 1.0);
        s.setSize (100, 100);
        s.pressTarget = c.pressTargetBefore;

        // The case name selects the action: a name that does not begin with "mouse down" is run as
        // a value change.
        if (juce::String (c.name).startsWith ("mouse down"))
            s.mouseDown (mouseEventFor (s, leftButton, false));
        else
            s.setValue (0.5, juce::sendNotificationSync);

        EXPECT_FLOAT_EQ (s.pressTarget, c.expectedTarget);
        EXPECT_EQ (s.holdTicks, 8);
        EXPECT_TRUE (s.isTimerRunning());
        EXPECT_EQ (s.getTimerInterval(), 16);
    }
}

TEST (GlowSlider, HoverStartsTheTimerAndSetsTheFlag)
{
    GlowSlider s;
    s.setSize (100, 100);
    s.mouseEnter (mouseEventFor (s, {}, false));
    EXPECT_TRUE (s.hovering);
    EXPECT_TRUE (s.isTimerRunning());

    // Stopped by hand so that the exit has to start the timer itself.
    s.stopTimer();
    s.mouseExit (mouseEventFor (s, {}, false));
    EXPECT_FALSE (s.hovering);
    EXPECT_TRUE (s.isTimerRunning());
}

TEST (GlowSlider, ValueChangeHoldsForEightTicksThenDecaysAndSettles)
{
    GlowSlider s;
    s.setRange (0.0, 1.0);
    s.setValue (0.7, juce::sendNotificationSync);
    ASSERT_TRUE (s.isTimerRunning());

    GlowModel m;
    // Puts the model in the state that a value change leaves the slider in.
    m.pressTarget = 1.0f;
    m.holdTicks = 8;

    int tick = 0;
    // No messages are dispatched in this test, so the running timer cannot slip in ticks of its
    // own between these.
    for (; tick < 8; ++tick)
    {
        m.tick();
        s.timerCallback();
        expectSameState (s, m, tick);
        EXPECT_EQ (s.pressTarget, 1.0f) << "the target is held at tick " << tick;
    }
    EXPECT_EQ (s.holdTicks, 0);

    s.timerCallback();
    m.tick();
    EXPECT_FLOAT_EQ (s.pressTarget, 0.9f) << "decay starts after the hold";
    s.timerCallback();
    m.tick();
    EXPECT_FLOAT_EQ (s.pressTarget, 0.81f);
    tick += 2;

    // The tick number carries on from 10. The limit of 2000 turns a glow that never rests into a
    // failure instead of a hang.
    bool modelRunning = true;
    while (modelRunning && tick < 2000)
    {
        modelRunning = m.tick();
        s.timerCallback();
        expectSameState (s, m, tick);
        EXPECT_EQ (s.isTimerRunning(), modelRunning) << "tick " << tick;
        ++tick;
    }

    ASSERT_FALSE (modelRunning) << "the glow never settled";
    EXPECT_FALSE (s.isTimerRunning());
    EXPECT_EQ (s.pressGlow, 0.0f);
    EXPECT_EQ (s.pressTarget, 0.0f);
    EXPECT_EQ (s.hoverGlow, 0.0f);
}

TEST (GlowSlider, HoveringFadesInAndSnapsToFullThenFadesOut)
{
    GlowSlider s;
    s.setSize (100, 100);
    s.mouseEnter (mouseEventFor (s, {}, false));

    int ticks = 0;
    // At the model's rate the gap to 1 shrinks to 0.82 of itself per tick, and 0.82 to the 24th is
    // about 0.0085, so the snap is due at tick 24.
    while (s.isTimerRunning() && ticks < 500)
    {
        s.timerCallback();
        ++ticks;
    }
    EXPECT_FALSE (s.isTimerRunning());
    EXPECT_EQ (s.hoverGlow, 1.0f);
    EXPECT_LT (ticks, 60) << "hover should arrive within a few dozen ticks";

    s.mouseExit (mouseEventFor (s, {}, false));
    ticks = 0;
    while (s.isTimerRunning() && ticks < 500)
    {
        s.timerCallback();
        ++ticks;
    }
    EXPECT_FALSE (s.isTimerRunning());
    EXPECT_EQ (s.hoverGlow, 0.0f);
}

TEST (GlowSlider, ValueChangesWhileRunningDoNotRestartTheTimer)
{
    // If each change restarted the timer, a stream of changes closer together
    // than one period would starve it and the knob would never light up.
    GlowSlider s;
    s.setRange (0.0, 1.0);

    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    double v = 0.0;
    while (s.pressGlow == 0.0f && juce::Time::getMillisecondCounter() < deadline)
    {
        // The value has to differ each time, because JUCE sends no notification for a value that
        // is already set.
        v = v > 0.5 ? 0.0 : 1.0;
        s.setValue (v, juce::sendNotificationSync);
        EXPECT_EQ (s.holdTicks, 8);
        EXPECT_EQ (s.pressTarget, 1.0f);
        // Four milliseconds is well inside the 16 ms period, so several changes land before a tick
        // is due. JUCE delivers timer callbacks as messages, so they have to be dispatched here.
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
        quenmara::test::dispatchPendingMessages();
    }

    EXPECT_GT (s.pressGlow, 0.0f) << "the timer never ticked while values kept changing";
    s.stopTimer();
}

TEST (GlowSlider, ArtKnobReactsOnlyInsideItsRound)
{
    struct Case { int w, h; float artScale; int x, y; bool hits; };
    // 212 x 212 at 40/53: radius = 0.754717 * 106 * 1.08 = 86.4
    const auto art = 40.0f / 53.0f;
    const Case cases[] {
        { 212, 212, art, 106, 106, true },
        { 212, 212, art, 106 + 86, 106, true },
        { 212, 212, art, 106 + 87, 106, false },
        { 212, 212, art, 106, 106 - 86, true },
        { 212, 212, art, 106, 106 - 87, false },
        { 212, 212, art, 3, 3, false },
        { 212, 212, art, 208, 208, false },
        // the shorter side sets the radius: 0.754717 * 50 * 1.08 = 40.75
        { 212, 100, art, 106 + 40, 50, true },
        { 212, 100, art, 106 + 41, 50, false },
        // an ordinary knob takes the whole rectangle
        { 212, 212, 1.0f, 3, 3, true },
        { 212, 212, 1.0f, 208, 208, true },
    };

    for (const auto& c : cases)
    {
        GlowSlider s;
        s.setSize (c.w, c.h);
        s.artScale = c.artScale;
        EXPECT_EQ (s.hitTest (c.x, c.y), c.hits) << c.w << "x" << c.h << " scale " << c.artScale << " at " << c.x << "," << c.y;
    }
}

//==============================================================================
TEST (RightClickableButton, SeparatesRightClicksFromOrdinaryClicks)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool dragged;
        bool hasRightHandler;
        int clicks, rightClicks;
    };

    const Case cases[] {
        { "left click", leftButton, false, true, 1, 0 },
        { "right click", rightButton, false, true, 0, 1 },
        { "right click without a handler", rightButton, false, false, 0, 0 },
        // Dragged releases are ordinary mouse-ups: the base button decides, and
        // it counts a release over the button as a click whichever button it was.
        { "right-button drag", rightButton, true, true, 1, 0 },
        { "left drag", leftButton, true, true, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RightClickableButton button ("EDIT DECK");
        button.setSize (120, 60);
        // A JUCE button only goes down while it is visible and enabled.
        button.setVisible (true);

        int clicks = 0, rightClicks = 0;
        button.onClick = [&] { ++clicks; };
        if (c.hasRightHandler)
            button.onRightClick = [&] { ++rightClicks; };

        // juce::Button declares mouseDown protected, so the call goes through the public Component
        // interface; being virtual, it still reaches the button's own handler.
        static_cast<juce::Component&> (button).mouseDown (mouseEventFor (button, c.mods, false));
        // Without a real press the release would count as no click at all, and the cases expecting
        // 0 would pass for the wrong reason.
        ASSERT_TRUE (button.isDown());
        button.mouseUp (mouseEventFor (button, c.mods, c.dragged));

        EXPECT_EQ (clicks, c.clicks);
        EXPECT_EQ (rightClicks, c.rightClicks);
        EXPECT_FALSE (button.isDown()) << "the button must not stay drawn as pressed";
    }
}

TEST (QuenmaraLogoComponent, ReportsOnlyUnmovedRightClicks)
{
    struct Case { const char* name; juce::ModifierKeys mods; bool dragged; bool hasHandler; int expected; };
    const Case cases[] {
        { "right click", rightButton, false, true, 1 },
        { "left click", leftButton, false, true, 0 },
        { "right drag", rightButton, true, true, 0 },
        { "right click without a handler", rightButton, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuenmaraLogoComponent logo;
        logo.setSize (520, 205);
        int calls = 0;
        if (c.hasHandler)
            logo.onRightClick = [&] { ++calls; };

        logo.mouseDown (mouseEventFor (logo, c.mods, false));
        logo.mouseUp (mouseEventFor (logo, c.mods, c.dragged));
        EXPECT_EQ (calls, c.expected);
    }
}

TEST (QuenmaraLogoComponent, PaintsNothing)
{
    QuenmaraLogoComponent logo;
    logo.setSize (40, 20);
    // The image starts out cleared, so any visible pixel afterwards was drawn by the component.
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    logo.paintEntireComponent (g, false);
    EXPECT_TRUE (quenmara::test::isFullyTransparent (image));
}
