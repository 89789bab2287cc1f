#include "TestSupport.h"

#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own per-platform queue pump. Modal loops are off in the plug-in build, so
// tests use this to deliver queued messages deterministically.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenmara::test
{
namespace
{
    const char* const xdgVariables[] { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                       "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR" };

    void setOrUnset (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }
} // namespace

TemporaryHome::TemporaryHome()
    // ctest runs test processes side by side: a name unique to this process and
    // instance keeps two of them from ever sharing (and deleting) one home.
    : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("quenmara-home-" + juce::String (::getpid()) + "-"
                                              + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                          {}, false)),
      previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
{
    const auto folder = home;
    folder.createDirectory();
    folder.getChildFile ("Documents").createDirectory();

    for (auto* name : xdgVariables)
        previousXdg.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));

    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setOrUnset ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName());
    setOrUnset ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName());
    setOrUnset ("XDG_CACHE_HOME", folder.getChildFile (".cache").getFullPathName());
    setOrUnset ("XDG_STATE_HOME", folder.getChildFile (".local/state").getFullPathName());
    setOrUnset ("XDG_DOCUMENTS_DIR", folder.getChildFile ("Documents").getFullPathName());
}

TemporaryHome::~TemporaryHome()
{
    setOrUnset ("HOME", previousHome);
    for (auto* name : xdgVariables)
        setOrUnset (name, previousXdg[name]);

    home.deleteRecursively();
}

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
