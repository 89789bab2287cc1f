#pragma once

#include <juce_core/juce_core.h>

namespace quenmara::render
{
// A file that appears under its name only once it is complete: it is written as a hidden
// temporary file beside its destination, flushed to the disk and then renamed, so an
// interrupted or failed write never leaves a half file under the real name. An output
// that is never committed is removed when this goes away.
class OutputFile
{
public:
    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary file; false with `error` set when the folder refuses it.
    static std::unique_ptr<OutputFile> create (const juce::File& destination, juce::String& error);

    // The open temporary file, for writers that take a descriptor.
    int descriptor() const noexcept { return fd; }
    const juce::File& getDestination() const noexcept { return destination; }

    // Flushes the file and gives it its name. Without `overwrite` an existing file of that
    // name is never replaced, even one that appeared while this was being written.
    bool commit (bool overwrite, juce::String& error);

    // The permissions new files get here (0666 less the umask). The umask can only be
    // read by setting it, which is not safe while other threads create files, so the
    // program reads it once at its start.
    static void rememberFileMode();

private:
    OutputFile (juce::File destination, juce::File temporary, int fd);
    void discard() noexcept;

    juce::File destination, temporary;
    int fd = -1;
    bool committed = false;
};

// Writes `text` to `destination` through an OutputFile.
bool writeTextFile (const juce::File& destination, const juce::String& text, bool overwrite, juce::String& error);
} // namespace quenmara::render
