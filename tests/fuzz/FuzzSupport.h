#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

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
extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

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

// libFuzzer's coverage counts how deep an input drives the stack, from the low-water mark
// that the instrumented code keeps per thread. An input read on a thread of our own would
// leave the mark of libFuzzer's thread untouched, and with it the one signal that leads
// the search towards deeper nesting step by step.
extern "C" __attribute__ ((tls_model ("initial-exec"))) thread_local std::uintptr_t __sancov_lowest_stack;

// Runs one input on a thread whose stack is as small as a host's worker threads' stacks:
// an input that needs more stack than that to be read would take such a host down. The
// depth it reached there counts as if it had been reached on the calling thread.
template <typename Body>
void onHostThreadStack (Body&& body)
{
    std::uintptr_t depthReached = 0;
    QUENMARA_FUZZ_CHECK (test::runOnHostThreadStack ([&] {
                             const auto top = reinterpret_cast<std::uintptr_t> (__builtin_frame_address (0));
                             __sancov_lowest_stack = top;
                             body();
                             depthReached = top - __sancov_lowest_stack;
                         }),
                         "no thread could be started");

    const auto here = reinterpret_cast<std::uintptr_t> (__builtin_frame_address (0));
    __sancov_lowest_stack = std::min (__sancov_lowest_stack, here - depthReached);
}

//==============================================================================
// Byte mutations do not build nesting deep enough to matter: that takes hundreds of
// balanced levels, and a text nested out of balance is refused before any reader sees
// it. So the XML harnesses' mutator now and then wraps one element, found by a quick
// scan, in up to 64 more levels; the stack depth a reading reaches counts as coverage
// (above), so deeper inputs are kept and the search goes on from them.
extern "C" size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maxSize);

// Where the element whose start tag begins at `start` ends (one past its last '>'), or
// 0 when the scan finds no end. Good enough for a mutation: quoted '>' and CDATA are not
// looked at.
inline size_t endOfElement (const std::uint8_t* data, size_t size, size_t start)
{
    int depth = 0;
    for (size_t i = start; i + 1 < size; ++i)
    {
        if (data[i] != '<')
            continue;
        const auto* close = static_cast<const std::uint8_t*> (std::memchr (data + i, '>', size - i));
        if (close == nullptr)
            return 0;
        const auto after = static_cast<size_t> (close - data) + 1;
        const auto next = data[i + 1];
        if (next == '/')
            --depth;
        else if (next != '!' && next != '?' && close[-1] != '/')
            ++depth;
        if (depth == 0)
            return after;
        i = after - 1;
    }
    return 0;
}

inline size_t mutateWithDeeperNesting (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random (seed);
    if (random() % 4 != 0)
        return LLVMFuzzerMutate (data, size, maxSize);

    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < size; ++i)
        if (data[i] == '<' && std::isalpha (data[i + 1]))
            starts.push_back (i);
    if (starts.empty())
        return LLVMFuzzerMutate (data, size, maxSize);

    const auto start = starts[random() % starts.size()];
    const auto end = endOfElement (data, size, start);
    static constexpr char open[] = "<a>", close[] = "</a>";
    const auto levels = static_cast<size_t> (1 + random() % 64);
    const auto openBytes = levels * (sizeof open - 1), closeBytes = levels * (sizeof close - 1);
    if (end == 0 || size + openBytes + closeBytes > maxSize)
        return LLVMFuzzerMutate (data, size, maxSize);

    std::memmove (data + end + openBytes + closeBytes, data + end, size - end);
    std::memmove (data + start + openBytes, data + start, end - start);
    for (size_t level = 0; level < levels; ++level)
    {
        std::memcpy (data + start + level * (sizeof open - 1), open, sizeof open - 1);
        std::memcpy (data + end + openBytes + level * (sizeof close - 1), close, sizeof close - 1);
    }
    return size + openBytes + closeBytes;
}

//==============================================================================
inline juce::String jsonText (const juce::var& value) { return juce::JSON::toString (value, true); }

// The harness's own reading of a JSON input, which must survive what the plug-in refuses:
// void for a text nested too deeply, as for one that is no JSON.
inline juce::var jsonOf (const juce::String& text) { return parseJsonWithinDepth (text).value_or (juce::var()); }

inline bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }
} // namespace quenmara::fuzz
