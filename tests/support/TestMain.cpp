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
} // namespace quenmara::test

int main (int argc, char** argv)
{
    // Before JUCE or any test looks at a special location.
    quenmara::test::TemporaryHome processHome;

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
