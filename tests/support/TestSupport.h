#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenmara::test
{
// Points HOME and the XDG folders at a fresh temporary folder for its lifetime, so
// that nothing a test does can reach the real user's files. The test runner installs
// one for the whole process; a test that needs a pristine home (a "first run") makes
// its own.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File getHome() const { return home; }

private:
    juce::File home;
    juce::String previousHome;
    juce::StringPairArray previousXdg;
};

// Runs every message already waiting on the message queue (async updates, timers
// due, callAsync), then returns.
void dispatchPendingMessages();
} // namespace quenmara::test
