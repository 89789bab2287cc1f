#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include <juce_core/juce_core.h>

#include "SmallStack.h"
#include "TemporaryHome.h"
#include "persistence/SafeJson.h"

// What every harness shares: a private home for the whole process, a way to stop on a
// broken property that libFuzzer reports with the input that broke it, and a picture of
// the files on disk to compare before and after.
// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

namespace quenmara::fuzz
{
[[noreturn]] inline void fail (const char* property, const char* file, int line, const juce::String& detail)
{
    std::fprintf (stderr, "\n==== Broken property at %s:%d\n     %s\n%s%s\n", file, line, property,
                  detail.isEmpty() ? "" : "     ", detail.toRawUTF8());
    std::fflush (stderr);
    __builtin_trap();
}

// Checked in every build type: the harnesses are built with NDEBUG.
#define QUENMARA_FUZZ_CHECK(condition, detail)                                                           \
    do                                                                                                   \
    {                                                                                                    \
        if (! (condition))                                                                               \
            ::quenmara::fuzz::fail (#condition, __FILE__, __LINE__, [&] {                                 \
                juce::String fuzzDetail;                                                                 \
                fuzzDetail << detail;                                                                    \
                return fuzzDetail;                                                                       \
            }());                                                                                        \
    } while (false)

// HOME and the XDG folders point at one fresh folder for the life of the process, set up
// before JUCE first asks for a special location. It is removed when the run ends normally;
// a crash leaves it in the temporary folder for a look.
inline const test::TemporaryHome& home()
{
    static test::TemporaryHome instance;
    return instance;
}

// The input as the text a file reader would hand over: JUCE's own decoding of raw bytes
// (a byte-order mark selects UTF-16), read from a copy that ends in a zero as a loaded
// file does, so that a truncated UTF-8 sequence at the very end stays inside the buffer.
inline juce::String textOf (const std::uint8_t* data, size_t size)
{
    juce::MemoryBlock copy (data, size);
    copy.append ("\0\0", 2);
    return juce::String::createStringFromData (copy.getData(), static_cast<int> (size));
}

inline void writeInput (const juce::File& file, const std::uint8_t* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    QUENMARA_FUZZ_CHECK (file.replaceWithData (data, size), "could not write " << file.getFullPathName());
}

//==============================================================================
// Every file and folder below a root, hidden ones included (temporary files are hidden),
// with its bytes and modification time.
struct Entry
{
    bool isFolder = false;
    juce::int64 modified = 0;
    juce::MemoryBlock bytes;

    bool operator== (const Entry& other) const
    {
        // Not MemoryBlock's ==, which hands memcmp the null data of two empty blocks.
        return isFolder == other.isFolder && modified == other.modified && bytes.getSize() == other.bytes.getSize()
               && (bytes.isEmpty() || std::memcmp (bytes.getData(), other.bytes.getData(), bytes.getSize()) == 0);
    }
};

using FolderPicture = std::map<juce::String, Entry>;

inline FolderPicture pictureOf (const juce::File& root)
{
    FolderPicture picture;
    for (const auto& found : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = found.getFile();
        Entry entry;
        entry.isFolder = found.isDirectory();
        entry.modified = file.getLastModificationTime().toMilliseconds();
        if (! entry.isFolder)
            file.loadFileAsData (entry.bytes);
        picture[file.getRelativePathFrom (root)] = std::move (entry);
    }
    return picture;
}

// The entries that differ, were added or went missing, one per line.
inline juce::String differences (const FolderPicture& before, const FolderPicture& after,
                                 const juce::String& except = {})
{
    juce::String lines;
    for (const auto& [path, entry] : before)
    {
        if (path == except)
            continue;
        if (const auto found = after.find (path); found == after.end())
            lines << "gone: " << path << "\n";
        else if (! (found->second == entry))
            lines << "changed: " << path << "\n";
    }
    for (const auto& [path, entry] : after)
        if (path != except && before.find (path) == before.end())
            lines << "added: " << path << "\n";
    return lines;
}

// Runs one input on a thread whose stack is as small as a host's worker threads' stacks:
// an input that needs more stack than that to be read would take such a host down.
template <typename Body>
void onHostThreadStack (Body&& body)
{
    QUENMARA_FUZZ_CHECK (test::runOnHostThreadStack (std::forward<Body> (body)), "no thread could be started");
}

//==============================================================================
inline juce::String jsonText (const juce::var& value) { return juce::JSON::toString (value, true); }

// The harness's own reading of a JSON input, which must survive what the plug-in refuses:
// void for a text nested too deeply, as for one that is no JSON.
inline juce::var jsonOf (const juce::String& text) { return parseJsonWithinDepth (text).value_or (juce::var()); }

inline bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }
} // namespace quenmara::fuzz
