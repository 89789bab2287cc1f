#pragma once

#include <functional>

#include <juce_core/juce_core.h>

// Programs started for the user (the desktop's opener for a page, a folder or a web
// address). JUCE 7.0.5 starts them through a shell that nobody waits for, so every one
// stays behind as a defunct process for the rest of the host's session, and it reports
// success whenever the fork succeeded, whatever the opener then said. Here every child
// is waited for on a background thread, and its caller hears how it went.
namespace quenmara
{
enum class LaunchOutcome
{
    started, // exited successfully, or still running once the patience ran out
    failed   // could not be started, or ended with an error status or a signal
};

using LaunchCallback = std::function<void (LaunchOutcome)>;

// xdg-open hands its target to the desktop's opener and returns within a fraction of a
// second. One still running after this long is the application itself, run in the
// foreground where no desktop opener exists: it has started.
inline constexpr int defaultLaunchPatienceMs = 5000;

#if ! JUCE_WINDOWS
// Starts `command` (its first item looked up on PATH) with no input, in a session of
// its own and with signals as a fresh program expects them, and reaps it whenever it
// ends. `onOutcome` (may be empty) runs once on the message thread when the outcome is
// known.
void launchChildProcess (const juce::StringArray& command, LaunchCallback onOutcome,
                         int patienceMs = defaultLaunchPatienceMs);
#endif

// Opens a file, a folder or a web address with the desktop's default application.
void openWithDesktop (const juce::String& fileOrAddress, LaunchCallback onOutcome);
} // namespace quenmara
