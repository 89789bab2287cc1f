#pragma once

#include <cstdint>
#include <vector>

#include <sndfile.h>

namespace quenmara::render
{
// A file descriptor behind libsndfile's virtual I/O, read and written through a large
// buffer. libsndfile asks for a few kilobytes at a time; as system calls that cost more
// than converting the samples, in a virtual machine above all.
class BufferedFile
{
public:
    enum class Mode
    {
        read,
        write
    };

    // Takes the descriptor but leaves closing it to the owner.
    BufferedFile (int fd, Mode mode);

    // The callbacks for sf_open_virtual, with `this` as their user data.
    static SF_VIRTUAL_IO* callbacks();

    // Writes out what is still buffered; false if the file refused any of it.
    bool flush();

    // Whether any read or write of the file has failed.
    bool failed() const noexcept { return hasFailed; }

private:
    sf_count_t length();
    sf_count_t seek (sf_count_t offset, int whence);
    sf_count_t read (void* destination, sf_count_t count);
    sf_count_t write (const void* source, sf_count_t count);

    int fd;
    Mode mode;
    std::vector<char> buffer;
    // Reading: the buffer holds `held` bytes of the file from `bufferStart`. Writing: it
    // holds `held` bytes still to be written at `bufferStart`.
    sf_count_t bufferStart = 0, held = 0;
    sf_count_t position = 0;
    sf_count_t writebackStart = 0; // where the data not yet handed to the disk begins
    bool hasFailed = false;
};
} // namespace quenmara::render
