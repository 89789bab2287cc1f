#include "OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenmara::render
{
namespace
{
    std::atomic<mode_t> newFileMode { 0644 };

    juce::String systemError() { return std::strerror (errno); }

    juce::String existsMessage (const juce::File& file)
    {
        return file.getFullPathName() + " already exists (--force replaces it)";
    }

    // rename() that never replaces: the kernel's own check where the file system has it,
    // else a hard link, which fails on an existing name just the same.
    bool renameWithoutReplacing (const char* from, const char* to, int& problem)
    {
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return (problem = errno), false;

        if (::link (from, to) == 0)
            return ::unlink (from), true;
        if (errno == EEXIST)
            return (problem = errno), false;

        // A file system with neither (some network and FUSE mounts): the best left is to
        // look first.
        struct stat existing {};
        if (::lstat (to, &existing) == 0)
            return (problem = EEXIST), false;
        if (::rename (from, to) == 0)
            return true;
        return (problem = errno), false;
    }
} // namespace

void OutputFile::rememberFileMode()
{
    const auto mask = ::umask (0);
    ::umask (mask);
    newFileMode = static_cast<mode_t> (0666 & ~mask);
}

OutputFile::OutputFile (juce::File destinationFile, juce::File temporaryFile, int descriptor)
    : destination (std::move (destinationFile)), temporary (std::move (temporaryFile)), fd (descriptor)
{
}

OutputFile::~OutputFile() { discard(); }

std::unique_ptr<OutputFile> OutputFile::create (const juce::File& destination, juce::String& error)
{
    // Hidden, beside the destination so that the final rename stays on one file system.
    auto pattern = (destination.getParentDirectory().getFullPathName() + "/." + destination.getFileName() + ".XXXXXX")
                       .toStdString();
    const auto fd = ::mkostemp (pattern.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot write into " + destination.getParentDirectory().getFullPathName() + ": " + systemError();
        return nullptr;
    }
    return std::unique_ptr<OutputFile> (new OutputFile (destination, juce::File (juce::String (pattern)), fd));
}

bool OutputFile::commit (bool overwrite, juce::String& error)
{
    jassert (! committed && fd >= 0);

    // On the disk before it has its name: a crash after the rename must not leave a name
    // over a file that is partly still in memory.
    if (::fchmod (fd, newFileMode.load()) != 0 || ::fsync (fd) != 0)
    {
        error = "cannot write " + destination.getFullPathName() + ": " + systemError();
        return false;
    }
    ::close (fd);
    fd = -1;

    const auto from = temporary.getFullPathName().toStdString();
    const auto to = destination.getFullPathName().toStdString();
    int problem = 0;
    const bool renamed = overwrite ? (::rename (from.c_str(), to.c_str()) == 0 || ((problem = errno), false))
                                   : renameWithoutReplacing (from.c_str(), to.c_str(), problem);
    if (! renamed)
    {
        error = problem == EEXIST ? existsMessage (destination)
                                  : "cannot write " + destination.getFullPathName() + ": " + juce::String (std::strerror (problem));
        return false;
    }

    committed = true;
    return true;
}

void OutputFile::discard() noexcept
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
    if (! committed)
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

bool writeTextFile (const juce::File& destination, const juce::String& text, bool overwrite, juce::String& error)
{
    auto file = OutputFile::create (destination, error);
    if (file == nullptr)
        return false;

    const auto* bytes = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();
    while (remaining > 0)
    {
        const auto written = ::write (file->descriptor(), bytes, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            error = "cannot write " + destination.getFullPathName() + ": " + systemError();
            return false;
        }
        bytes += written;
        remaining -= static_cast<size_t> (written);
    }
    return file->commit (overwrite, error);
}
} // namespace quenmara::render
