/*
 * Tests how LINK ties the left and right times and divisions together. The four values travel as
 * one Sides record, written before an action and compared after it. The first test makes changes
 * from outside the controls and requires the same parameters with the window open as with it
 * closed. The others work the controls themselves and expect a copy: from the side that was turned
 * to the other, or from left to right when LINK or SYNC is clicked.
 */
#include <thread>

#include "EditorBehaviourSupport.h"

using Access = EditorTestAccess;
using quenmara::test::click;
using quenmara::test::EditorRig;
using quenmara::test::getParameter;
using quenmara::test::setNormalised;
using quenmara::test::setParameter;

namespace
{
struct Sides
{
    float timeL, timeR, divisionL, divisionR;

    // Times snap to tenths of a millisecond on their way through the parameter.
    bool operator== (const Sides& o) const
    {
        // The tolerance absorbs float rounding yet stays well below one snap of 0.1 ms, so times
        // one step apart still count as different. Divisions are whole indices and are compared
        // exactly.
        auto near = [] (float a, float b) { return std::abs (a - b) < 0.01f; };
        return near (timeL, o.timeL) && near (timeR, o.timeR) && divisionL == o.divisionL && divisionR == o.divisionR;
    }
};

// Lets a failed comparison print the four values. It sits in the same namespace as Sides so that
// the test library finds it by argument lookup.
std::ostream& operator<< (std::ostream& os, const Sides& s)
{
    return os << "{times " << s.timeL << " / " << s.timeR << ", divisions " << s.divisionL << " / " << s.divisionR << "}";
}

Sides sides (QuenmaraAudioProcessor& p)
{
    return { getParameter (p, "timeL"), getParameter (p, "timeR"), getParameter (p, "divisionL"), getParameter (p, "divisionR") };
}

// Sets the values one at a time, as a host would. That is possible with LINK on and the window
// open, since changes from outside do not pull the other side along.
void setSides (QuenmaraAudioProcessor& p, Sides s)
{
    setParameter (p, "timeL", s.timeL);
    setParameter (p, "timeR", s.timeR);
    setParameter (p, "divisionL", s.divisionL);
    setParameter (p, "divisionR", s.divisionR);
}

// Only the user links: whatever the host, a preset, a restored state or FATE sets, the
// processor ends with the same values whether the window is open or not.
TEST (EditorLink, ChangesMadeElsewhereLeaveTheSidesAsTheyAreWithTheWindowOpenOrClosed)
{
    // All four values differ between the two settings, and each pair in the first is unequal. A
    // side copied across by LINK would therefore show.
    const Sides apart { 300, 500, 3, 10 };
    const Sides together { 800, 800, 5, 5 };

    // Saves the settings as a preset, moves the sides together and loads it back.
    const auto reloadSavedPreset = [&] (QuenmaraAudioProcessor& p) -> std::function<void()>
    {
        juce::String error;
        EXPECT_TRUE (p.saveUserPreset ("Apart", error)) << error;
        // Without this the load would restore what is already there and would prove nothing.
        setSides (p, together);
        // Holds the processor by reference, so it must be called while its rig is still alive.
        return [&p]
        {
            juce::String loadError;
            EXPECT_TRUE (p.loadUserPreset (p.getUserPresetDirectory().getChildFile ("Apart.qmpreset"), loadError)) << loadError;
        };
    };

    // Sets the processor up and returns the change to make, with the window open or not.
    struct Case { const char* what; bool link; bool sync; std::function<std::function<void()> (QuenmaraAudioProcessor&)> prepare; };
    const Case cases[] {
        { "preset load", true, false, reloadSavedPreset },
        { "preset load, synced", true, true, reloadSavedPreset },
        { "state restore", true, false, [&] (QuenmaraAudioProcessor& p) -> std::function<void()>
          {
              // Shared with the returned function, because the saved state is needed after this
              // one has returned.
              auto state = std::make_shared<juce::MemoryBlock>();
              p.getStateInformation (*state);
              setSides (p, together);
              return [&p, state] { p.setStateInformation (state->getData(), (int) state->getSize()); };
          } },
        { "host moves time L", true, false, [] (QuenmaraAudioProcessor& p) -> std::function<void()>
          { return [&p] { setNormalised (p, "timeL", 0.7f); }; } },
        { "host moves division R", true, true, [] (QuenmaraAudioProcessor& p) -> std::function<void()>
          { return [&p] { setNormalised (p, "divisionR", 1.0f); }; } },
        { "audio thread moves time R", true, false, [] (QuenmaraAudioProcessor& p) -> std::function<void()>
          {
              return [&p]
              {
                  // The value changes off the message thread, so an open window can act on it only
                  // later. Joining first makes sure the change is complete before the pending
                  // messages are dispatched.
                  std::thread audio ([&p] { quenmara::test::parameter (p, "timeR").setValue (0.2f); });
                  audio.join();
              };
          } },
        { "host switches LINK on", false, false, [] (QuenmaraAudioProcessor& p) -> std::function<void()>
          { return [&p] { setNormalised (p, "link", 1.0f); }; } },
        { "host switches SYNC on", true, false, [] (QuenmaraAudioProcessor& p) -> std::function<void()>
          { return [&p] { setNormalised (p, "sync", 1.0f); }; } },
        { "FATE", true, false, [] (QuenmaraAudioProcessor& p) -> std::function<void()>
          { return [&p] { p.applyFateToParameters (4321); }; } },
    };

    for (const auto& c : cases)
    {
        // The first entry holds the result with the window closed, the second with it open. Each
        // run gets a new rig, so nothing carries over between them.
        std::vector<float> outcome[2];
        for (const bool windowOpen : { false, true })
        {
            EditorRig rig;
            auto& p = *rig.processor;
            setSides (p, apart);
            setParameter (p, "link", c.link ? 1.0f : 0.0f);
            setParameter (p, "sync", c.sync ? 1.0f : 0.0f);
            // Prepared before the window opens and carried out after, so an open window sees only
            // the change itself.
            const auto change = c.prepare (p);
            if (windowOpen)
                Access::delayPageButton (rig.open()).onClick();

            change();
            // An update that the window has queued must run before the values are read, or a late
            // copy would go unnoticed.
            quenmara::test::dispatchPendingMessages();
            outcome[windowOpen ? 1 : 0] = quenmara::test::parameterValues (p);
        }

        // Compares all parameters, and with the closed window instead of fixed numbers, so the
        // FATE case needs no list of what its seed produces.
        EXPECT_EQ (outcome[1], outcome[0]) << c.what;
    }

    // The fixture shows the fault: what the window used to copy is still apart.
    EditorRig rig;
    auto& p = *rig.processor;
    setSides (p, apart);
    setParameter (p, "link", 1.0f);
    auto state = juce::MemoryBlock();
    p.getStateInformation (state);
    setSides (p, together);
    rig.open();
    p.setStateInformation (state.getData(), (int) state.getSize());
    quenmara::test::dispatchPendingMessages();
    // The comparison above would also hold if a restore did nothing in either run. This one
    // requires the saved values to be back, still apart, with the window open and LINK on.
    EXPECT_EQ (sides (p), apart);
}

TEST (EditorLink, TurningEitherSideMovesTheOtherOnlyWhileLinked)
{
    // Times and divisions both follow, whatever SYNC says.
    struct Case { const char* what; bool link; bool sync; std::function<void (QuenmaraAudioProcessorEditor&)> turn; Sides expected; };
    const Sides start { 300, 900, 3, 10 };
    // Only the kind of value that was turned is copied. Turning time L to 700 gives 700 / 700 and
    // leaves the divisions at 3 and 10. For the division boxes the id is one above the value, so
    // id 8 gives 7.
    const Case cases[] {
        { "time L, linked", true, false, [] (auto& e) { Access::timeLKnob (e).setValue (700.0, juce::sendNotificationSync); }, { 700, 700, 3, 10 } },
        { "time R, linked", true, false, [] (auto& e) { Access::timeRKnob (e).setValue (123.0, juce::sendNotificationSync); }, { 123, 123, 3, 10 } },
        { "time L, linked, synced", true, true, [] (auto& e) { Access::timeLKnob (e).setValue (700.0, juce::sendNotificationSync); }, { 700, 700, 3, 10 } },
        { "division L, linked", true, true, [] (auto& e) { Access::divisionLBox (e).setSelectedId (8, juce::sendNotificationSync); }, { 300, 900, 7, 7 } },
        { "division R, linked", true, true, [] (auto& e) { Access::divisionRBox (e).setSelectedId (15, juce::sendNotificationSync); }, { 300, 900, 14, 14 } },
        { "division R, linked, free", true, false, [] (auto& e) { Access::divisionRBox (e).setSelectedId (2, juce::sendNotificationSync); }, { 300, 900, 1, 1 } },
        { "time L, unlinked", false, false, [] (auto& e) { Access::timeLKnob (e).setValue (700.0, juce::sendNotificationSync); }, { 700, 900, 3, 10 } },
        { "division R, unlinked", false, true, [] (auto& e) { Access::divisionRBox (e).setSelectedId (15, juce::sendNotificationSync); }, { 300, 900, 3, 14 } },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& p = *rig.processor;
        setSides (p, start);
        setParameter (p, "link", c.link ? 1.0f : 0.0f);
        setParameter (p, "sync", c.sync ? 1.0f : 0.0f);
        auto& editor = rig.open();

        c.turn (editor);
        // No messages are dispatched after the turn, so the other side has to follow within the
        // control's own notification.
        EXPECT_EQ (sides (p), c.expected) << c.what;
        // The controls show what their parameters hold.
        EXPECT_NEAR (Access::timeRKnob (editor).getValue(), c.expected.timeR, 0.01) << c.what;
        // The left box must show the copied value as well when the right one was turned: after id
        // 15 on the right it also has id 15.
        EXPECT_EQ (Access::divisionLBox (editor).getSelectedId(), (int) c.expected.divisionL + 1) << c.what;
    }
}

TEST (EditorLink, SwitchingLinkOnCopiesTheAudiblePairLeftToRightOnce)
{
    struct Case { bool sync; Sides afterOn; };
    const Sides start { 300, 900, 3, 10 };

    // With SYNC off the left time of 300 goes to the right and the divisions stay apart. With SYNC
    // on the left division of 3 goes to the right and the times stay apart.
    for (const auto& c : { Case { false, { 300, 300, 3, 10 } }, Case { true, { 300, 900, 3, 3 } } })
    {
        EditorRig rig;
        auto& p = *rig.processor;
        setSides (p, start);
        setParameter (p, "sync", c.sync ? 1.0f : 0.0f);
        // Set through the parameter before the window opens, so the sides are linked yet unequal.
        // Neither this nor the opening evens them out.
        setParameter (p, "link", 1.0f);
        auto& editor = rig.open();
        auto& link = Access::linkButton (editor);

        // Opened linked but apart: switching off copies nothing ...
        click (link);
        // Unchanged sides mean something only if the click really reached LINK, so this is checked
        // first.
        ASSERT_EQ (getParameter (p, "link"), 0.0f);
        EXPECT_EQ (sides (p), start) << c.sync;

        // ... switching on copies the pair SYNC makes audible, from left to right.
        click (link);
        ASSERT_EQ (getParameter (p, "link"), 1.0f);
        EXPECT_EQ (sides (p), c.afterOn) << c.sync;
    }
}

TEST (EditorLink, SwitchingSyncWhileLinkedCopiesTheNewlyAudiblePair)
{
    EditorRig rig;
    auto& p = *rig.processor;
    setSides (p, { 300, 900, 3, 10 });
    setParameter (p, "link", 1.0f);
    setParameter (p, "sync", 0.0f);
    auto& editor = rig.open();
    Access::delayPageButton (editor).onClick();

    click (Access::syncButton (editor));
    ASSERT_EQ (getParameter (p, "sync"), 1.0f);
    // The divisions have just become audible, so the left one, 3, replaces the 10 on the right.
    // The times are untouched.
    EXPECT_EQ (sides (p), (Sides { 300, 900, 3, 3 }));
    EXPECT_TRUE (Access::divisionRBox (editor).isVisible());

    click (Access::syncButton (editor));
    ASSERT_EQ (getParameter (p, "sync"), 0.0f);
    // Now the left time is copied over the 900. The divisions keep the 3 / 3 from the first click,
    // since switching back does not undo the earlier copy.
    EXPECT_EQ (sides (p), (Sides { 300, 300, 3, 3 }));
    // The same click that copies the pair must also bring the matching controls onto the page.
    EXPECT_TRUE (Access::timeRKnob (editor).isVisible());
}
} // namespace
