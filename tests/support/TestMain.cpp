#include "TestSupport.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own per-platform queue pump. Modal loops are off in the plug-in build, so
// tests use this to deliver queued messages deterministically.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenmara::test
{
void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
bool dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace quenmara::test

int main (int argc, char** argv)
{
    // Before JUCE or any test looks at a special location.
    quenmara::test::TemporaryHome processHome;

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
