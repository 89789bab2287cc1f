#pragma once

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include <juce_core/juce_core.h>

namespace quenmara::test
{
// An "xdg-open" of the test's own, alone on PATH while it lives, so that nothing a test
// opens reaches a real browser or file manager. It adds each target it is given to a log
// as one line, then behaves as asked.
class FakeOpener
{
public:
    enum class Behaviour
    {
        exitsWith,          // exits with `exitStatus` at once
        killedBySignal,     // ends by SIGKILL, as a crashing opener would
        runsUntilReleased,  // keeps running, as a browser started in the foreground does
        missing             // there is no xdg-open at all
    };

    explicit FakeOpener (Behaviour behaviour = Behaviour::exitsWith, int exitStatus = 0)
        : previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        folder.createDirectory();
        if (behaviour != Behaviour::missing)
        {
            const auto ending = behaviour == Behaviour::killedBySignal      ? juce::String ("kill -9 $$")
                                // Its folder gone (the test over, passed or not) ends it too.
                                : behaviour == Behaviour::runsUntilReleased ? "while [ ! -e '" + releaseFile().getFullPathName()
                                                                                  + "' ] && [ -d '" + folder.getFullPathName()
                                                                                  + "' ]; do /bin/sleep 0.02; done"
                                                                            : "exit " + juce::String (exitStatus);
            script().replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log().getFullPathName() + "'\n" + ending + "\n",
                                      false, false, "\n");
            script().setExecutePermission (true);
        }
        ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    FakeOpener (const FakeOpener&) = delete;
    FakeOpener& operator= (const FakeOpener&) = delete;

    // The targets it was given, in order.
    juce::StringArray targets() const
    {
        juce::StringArray lines;
        lines.addLines (log().loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    // Lets every runsUntilReleased opener end.
    void release() const { releaseFile().create(); }

private:
    juce::File script() const { return folder.getChildFile ("xdg-open"); }
    juce::File log() const { return folder.getChildFile ("opened.log"); }
    juce::File releaseFile() const { return folder.getChildFile ("release"); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quenmara-opener-" + juce::String (::getpid()), {}, false);
    juce::String previousPath;
};

struct ChildProcess
{
    int pid = 0;
    char state = '?'; // 'Z' once it has ended and nobody waited for it
};

// The child processes of this process, as /proc lists them.
inline std::vector<ChildProcess> childProcesses()
{
    std::vector<ChildProcess> children;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;

        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto afterCommand = stat.fromLastOccurrenceOf (")", false, false).trim();
        const auto fields = juce::StringArray::fromTokens (afterCommand, " ", {});
        if (fields.size() >= 2 && fields[1].getIntValue() == (int) ::getpid())
            children.push_back ({ entry.getFileName().getIntValue(), fields[0].isEmpty() ? '?' : (char) fields[0][0] });
    }
    return children;
}

// The children of this process that were not among `before`: a test program runs other
// tests first, and JUCE may have left a child of its own behind in one of them.
inline std::vector<ChildProcess> childProcessesSince (const std::vector<ChildProcess>& before)
{
    std::vector<ChildProcess> added;
    for (const auto& child : childProcesses())
        if (std::none_of (before.begin(), before.end(), [&child] (const ChildProcess& b) { return b.pid == child.pid; }))
            added.push_back (child);
    return added;
}

inline int defunct (const std::vector<ChildProcess>& children)
{
    return (int) std::count_if (children.begin(), children.end(), [] (const ChildProcess& c) { return c.state == 'Z'; });
}
} // namespace quenmara::test
