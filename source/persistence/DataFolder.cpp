#include "DataFolder.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <climits>
 #include <cstdlib>
#endif

namespace quenmara
{
juce::File getQuenmaraDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Corvanthe")
        .getChildFile ("Quenmara");
}

juce::File childFileNamed (const juce::File& folder, const juce::String& name)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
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
    replaceFileAtomically (file, [&] (juce::OutputStream& out) { return out.write (data, size); });
}

std::optional<juce::File> writeTargetFor (const juce::File& file)
{
    if (! file.isSymbolicLink())
        return file;

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // The whole chain of links, relative ones and linked folders included, as the system
    // follows it; a link that leads nowhere or round in a circle has no target.
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;
    const juce::File target (juce::String::fromUTF8 (resolved));
   #else
    const auto target = file.getLinkedTarget();
   #endif

    if (! target.existsAsFile() || target.isSymbolicLink() || ! target.hasFileExtension (file.getFileExtension())
        || ! target.hasWriteAccess())
        return std::nullopt;

    return target;
}

bool replaceFileAtomically (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    const auto target = writeTargetFor (file);
    if (! target.has_value())
        return false;

    // Hidden, and with a name no listing of ours matches; random, so that two writers
    // never share one; of a fixed length, which names near the limit rely on.
    const auto randomPart = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
    const auto temporaryName = "." + target->getFileName() + "." + randomPart + ".tmp";
    jassert (temporaryName.getNumBytesAsUTF8() == target->getFileName().getNumBytesAsUTF8() + temporaryNameExtraBytes);
    const juce::TemporaryFile temporary (*target, childFileNamed (target->getParentDirectory(), temporaryName));

    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! write (out))
            return false;

        out.flush();
        // The stream reports a write that failed outright, but not one that stopped short
        // (a full disk or a file-size limit lets part of a buffer through before it
        // refuses the rest), so what reached the disk must be all that was written.
        if (out.getStatus().failed() || temporary.getFile().getSize() != out.getPosition())
            return false;
    }

    // The destructor of `temporary` removes whatever is left on any path out.
    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    return replaceFileAtomically (file, [&] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); });
}

bool copyFileAtomically (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile())
        return false;

    juce::FileInputStream in (source);
    if (! in.openedOk())
        return false;

    const auto size = in.getTotalLength();
    return replaceFileAtomically (target, [&] (juce::OutputStream& out) { return out.writeFromInputStream (in, -1) == size; });
}
} // namespace quenmara
