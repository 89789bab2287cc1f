#pragma once

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <sys/resource.h>

#include <juce_core/juce_core.h>

namespace quenmara::test
{
// While it lives, no file of this process can grow beyond `bytes`: the disk is as good
// as full for whatever is written next. A write that crosses the limit stores what fits
// and then fails with EFBIG (SIGXFSZ is ignored meanwhile, which would otherwise end
// the process). Unlike file permissions, this also stops root, as tests run in CI.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        ::sigaction (SIGXFSZ, &ignore, &previousAction);

        ::getrlimit (RLIMIT_FSIZE, &previousLimit);
        auto limited = previousLimit;
        limited.rlim_cur = std::min (bytes, previousLimit.rlim_max);
        active = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        ::sigaction (SIGXFSZ, &previousAction, nullptr);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    bool isActive() const noexcept { return active; }

private:
    struct rlimit previousLimit {};
    struct sigaction previousAction {};
    bool active = false;
};

using Snapshot = std::map<std::string, std::string>;

// Every file and folder below `root`, by relative path, with each file's bytes: two
// snapshots are equal when nothing was lost, changed, half-written or left behind.
inline Snapshot snapshotOf (const juce::File& root)
{
    std::map<std::string, std::string> entries;
    // Hidden files too: that is what a temporary left behind would be.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto path = file.getRelativePathFrom (root).toStdString();
        if (entry.isDirectory())
        {
            entries[path + "/"] = {};
            continue;
        }

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        entries[path] = bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
    return entries;
}

// What differs between two snapshots, one line per path; empty when nothing does.
inline std::string differences (const Snapshot& before, const Snapshot& after)
{
    auto describe = [] (const Snapshot& s, const std::string& path)
    {
        const auto found = s.find (path);
        return found == s.end() ? std::string ("absent") : std::to_string (found->second.size()) + " bytes";
    };

    std::string report;
    auto paths = before;
    paths.insert (after.begin(), after.end());
    for (const auto& [path, unused] : paths)
    {
        const auto a = before.find (path), b = after.find (path);
        if (a == before.end() || b == after.end() || a->second != b->second)
            report += path + ": " + describe (before, path) + " before, " + describe (after, path) + " after\n";
    }
    return report;
}
} // namespace quenmara::test
