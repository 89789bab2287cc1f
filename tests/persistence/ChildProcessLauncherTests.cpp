#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "FakeOpener.h"
#include "TestSupport.h"
#include "persistence/ChildProcessLauncher.h"

namespace
{
using quenmara::LaunchOutcome;
using quenmara::test::FakeOpener;
using Behaviour = FakeOpener::Behaviour;

// Long enough for any machine to run a shell script, however loaded: the tests wait for
// what they check and only ever fail on this.
constexpr int patientWaitMs = 20000;

// Names a shell would take apart, expand or run: the opener must get it as it is.
const juce::String awkwardTarget = "/tmp/Deck Builder/it's \"mine\" $HOME `true`; & page.html";

struct Answer
{
    std::optional<LaunchOutcome> outcome;
    quenmara::LaunchCallback callback()
    {
        return [this] (LaunchOutcome o) { outcome = o; };
    }
};

bool waitFor (const std::function<bool()>& condition) { return quenmara::test::dispatchMessagesUntil (condition, patientWaitMs); }

TEST (ChildProcessLauncher, TellsWhetherTheDesktopsOpenerDidItsWork)
{
    struct Case { const char* what; Behaviour behaviour; int exitStatus; LaunchOutcome expected; };
    const Case cases[] {
        { "opened", Behaviour::exitsWith, 0, LaunchOutcome::started },
        { "no application for it", Behaviour::exitsWith, 3, LaunchOutcome::failed },
        { "crashed", Behaviour::killedBySignal, 0, LaunchOutcome::failed },
        { "no xdg-open at all", Behaviour::missing, 0, LaunchOutcome::failed },
    };

    for (const auto& c : cases)
    {
        const FakeOpener opener (c.behaviour, c.exitStatus);
        Answer answer;
        quenmara::openWithDesktop (awkwardTarget, answer.callback());

        ASSERT_TRUE (waitFor ([&] { return answer.outcome.has_value(); })) << c.what;
        EXPECT_EQ (*answer.outcome, c.expected) << c.what;
        EXPECT_EQ (opener.targets(), c.behaviour == Behaviour::missing ? juce::StringArray() : juce::StringArray (awkwardTarget))
            << c.what;
    }
}

TEST (ChildProcessLauncher, LeavesNoDefunctChildBehind)
{
    const FakeOpener succeeding;
    const auto before = quenmara::test::childProcesses();
    std::vector<Answer> answers (24);
    for (auto& answer : answers)
        quenmara::openWithDesktop ("/tmp", answer.callback());

    // Each answer is given once its child has been waited for.
    ASSERT_TRUE (waitFor ([&] { return std::all_of (answers.begin(), answers.end(), [] (auto& a) { return a.outcome.has_value(); }); }));
    EXPECT_EQ (succeeding.targets().size(), 24);
    EXPECT_EQ (quenmara::test::defunct (quenmara::test::childProcessesSince (before)), 0);
}

TEST (ChildProcessLauncher, AnOpenerStillRunningHasStartedAndIsReapedWhenItEnds)
{
    const FakeOpener browserInTheForeground (Behaviour::runsUntilReleased);
    const auto before = quenmara::test::childProcesses();
    const auto started = [&before] { return quenmara::test::childProcessesSince (before); };
    Answer answer;
    quenmara::launchChildProcess ({ "xdg-open", "page.html" }, answer.callback(), 50);

    ASSERT_TRUE (waitFor ([&] { return answer.outcome.has_value(); }));
    EXPECT_EQ (*answer.outcome, LaunchOutcome::started);
    ASSERT_EQ (started().size(), 1u);
    EXPECT_NE (started()[0].state, 'Z');

    // Told once only: its end, long after, changes nothing for the caller.
    answer.outcome.reset();
    browserInTheForeground.release();
    EXPECT_TRUE (waitFor ([&] { return started().empty(); }));
    quenmara::test::dispatchPendingMessages();
    EXPECT_FALSE (answer.outcome.has_value());
}
} // namespace
