#include "BufferedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenmara::render
{
namespace
{
    // Few calls for a file of minutes, yet small enough for the kernel to copy from the
    // cache: writes of a megabyte at a time were measured to cost the system several
    // times more than writes of 64 KB.
    constexpr size_t bufferBytes = 1 << 16;
    constexpr sf_count_t writebackBytes = 8 << 20;

    BufferedFile& fileOf (void* userData) { return *static_cast<BufferedFile*> (userData); }

    // pread/pwrite until all is done, the file ends (reading) or it fails.
    sf_count_t transfer (int fd, char* data, sf_count_t count, sf_count_t offset, bool reading)
    {
        sf_count_t done = 0;
        while (done < count)
        {
            const auto n = reading ? ::pread (fd, data + done, static_cast<size_t> (count - done), offset + done)
                                   : ::pwrite (fd, data + done, static_cast<size_t> (count - done), offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }
} // namespace

BufferedFile::BufferedFile (int descriptor, Mode m) : fd (descriptor), mode (m), buffer (bufferBytes) {}

SF_VIRTUAL_IO* BufferedFile::callbacks()
{
    static SF_VIRTUAL_IO io {
        [] (void* user) { return fileOf (user).length(); },
        [] (sf_count_t offset, int whence, void* user) { return fileOf (user).seek (offset, whence); },
        [] (void* destination, sf_count_t count, void* user) { return fileOf (user).read (destination, count); },
        [] (const void* source, sf_count_t count, void* user) { return fileOf (user).write (source, count); },
        [] (void* user) { return fileOf (user).position; },
    };
    return &io;
}

sf_count_t BufferedFile::length()
{
    struct stat status {};
    const auto onDisk = ::fstat (fd, &status) == 0 ? static_cast<sf_count_t> (status.st_size) : 0;
    return mode == Mode::write ? std::max (onDisk, bufferStart + held) : onDisk;
}

sf_count_t BufferedFile::seek (sf_count_t offset, int whence)
{
    const auto base = whence == SEEK_CUR ? position : whence == SEEK_END ? length() : 0;
    if (base + offset < 0)
        return -1;
    position = base + offset;
    return position;
}

sf_count_t BufferedFile::read (void* destination, sf_count_t count)
{
    auto* out = static_cast<char*> (destination);
    sf_count_t done = 0;
    while (done < count)
    {
        const auto inBuffer = position >= bufferStart && position < bufferStart + held;
        if (! inBuffer)
        {
            bufferStart = position;
            held = transfer (fd, buffer.data(), static_cast<sf_count_t> (buffer.size()), position, true);
            if (held <= 0)
            {
                hasFailed = hasFailed || held < 0;
                held = 0;
                break;
            }
        }
        const auto n = std::min (count - done, bufferStart + held - position);
        std::memcpy (out + done, buffer.data() + (position - bufferStart), static_cast<size_t> (n));
        done += n;
        position += n;
    }
    return done;
}

sf_count_t BufferedFile::write (const void* source, sf_count_t count)
{
    // What is buffered must stay one run of bytes: writing elsewhere (libsndfile goes back
    // to the header when it closes) sends it out first.
    if (held > 0 && position != bufferStart + held && ! flush())
        return 0;
    if (held == 0)
        bufferStart = position;

    const auto* in = static_cast<const char*> (source);
    sf_count_t done = 0;
    while (done < count)
    {
        const auto n = std::min (count - done, static_cast<sf_count_t> (buffer.size()) - held);
        std::memcpy (buffer.data() + held, in + done, static_cast<size_t> (n));
        held += n;
        done += n;
        position += n;
        if (held == static_cast<sf_count_t> (buffer.size()) && ! flush())
            return done;
    }
    return done;
}

bool BufferedFile::flush()
{
    if (mode == Mode::write && held > 0)
    {
        if (transfer (fd, buffer.data(), held, bufferStart, false) != held)
            hasFailed = true;
        bufferStart += held;
        held = 0;

        // The disk starts on what is written while the render goes on, so that the flush
        // to the disk before the file gets its name has little left to wait for.
        if (bufferStart - writebackStart >= writebackBytes)
        {
            ::sync_file_range (fd, writebackStart, bufferStart - writebackStart, SYNC_FILE_RANGE_WRITE);
            writebackStart = bufferStart;
        }
    }
    return ! hasFailed;
}
} // namespace quenmara::render
