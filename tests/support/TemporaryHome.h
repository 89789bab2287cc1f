#pragma once

#include <cstdlib>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace quenmara::test
{
// Points HOME and the XDG folders at a fresh temporary folder for its lifetime, so
// that nothing a test or benchmark does can reach the real user's files. Test runners
// install one for the whole process; a test that needs a pristine home (a "first
// run") makes its own. Header-only, so that programs with their own copy of JUCE (the
// hosting test) can use it too.
class TemporaryHome
{
public:
    TemporaryHome()
        // ctest runs test processes side by side: a name unique to this process and
        // instance keeps two of them from ever sharing (and deleting) one home.
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("quenmara-home-" + juce::String (::getpid()) + "-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                              {}, false)),
          previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        home.createDirectory();
        home.getChildFile ("Documents").createDirectory();

        for (auto* name : xdgVariables)
            previousXdg.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));

        setOrUnset ("HOME", home.getFullPathName());
        setOrUnset ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        setOrUnset ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
        setOrUnset ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName());
        setOrUnset ("XDG_STATE_HOME", home.getChildFile (".local/state").getFullPathName());
        setOrUnset ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName());
    }

    ~TemporaryHome()
    {
        setOrUnset ("HOME", previousHome);
        for (auto* name : xdgVariables)
            setOrUnset (name, previousXdg[name]);

        home.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    juce::File getHome() const { return home; }

private:
    static constexpr const char* xdgVariables[] { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                                  "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR" };

    static void setOrUnset (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }

    juce::File home;
    juce::String previousHome;
    juce::StringPairArray previousXdg;
};
} // namespace quenmara::test
