#include "DataFolder.h"

#include <cstring>

namespace quenmara
{
juce::File getQuenmaraDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Corvanthe")
        .getChildFile ("Quenmara");
}

void writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    if (file.existsAsFile() && file.getSize() == static_cast<juce::int64> (size))
    {
        juce::MemoryBlock existing;
        if (file.loadFileAsData (existing) && existing.getSize() == size
            && (size == 0 || std::memcmp (existing.getData(), data, size) == 0))
            return;
    }

    file.getParentDirectory().createDirectory();
    // replaceWithData goes through a temporary file, so a crash mid-write never leaves
    // a truncated copy behind.
    file.replaceWithData (data, size);
}

bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    // Unlike File::replaceWithText, a short write (a full disk) is caught before the
    // temporary file replaces the user's file.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.writeText (text, false, false, nullptr))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace quenmara
