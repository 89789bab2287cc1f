/*
 * Decodes and encodes audio through libsndfile, which reaches the disk through the callbacks of a
 * BufferedFile. Opening goes from a path check to a descriptor, then a buffer and a decoder, and a
 * reader exists only once its format has been accepted. Writing puts an encoder on the descriptor
 * of an OutputFile; commit closes the encoder, empties the buffer and then lets OutputFile finish,
 * in that order. Opening and committing report a failure with a line in `error`, the calls made
 * per block just with -1 or false.
 */
#include "AudioFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BufferedFile.h"

namespace quenmara::render
{
// Owns the descriptor, unlike the writer's Handle. The decoder is closed first because it reaches
// the descriptor through `io`.
struct AudioReader::Handle
{
    explicit Handle (int descriptor) : fd (descriptor), io (descriptor, BufferedFile::Mode::read) {}
    ~Handle()
    {
        sf_close (file);
        ::close (fd);
    }

    int fd;
    // libsndfile keeps this member's address as its user data, so a Handle must stay where it is
    // once opened; passing on the unique_ptr does not move it.
    BufferedFile io;
    SNDFILE* file = nullptr;
};

// The descriptor belongs to the OutputFile.
struct AudioWriter::Handle
{
    explicit Handle (int descriptor) : io (descriptor, BufferedFile::Mode::write) {}
    // After commit `file` is null and nothing is left to close.
    ~Handle() { sf_close (file); }

    BufferedFile io;
    SNDFILE* file = nullptr;
};

AudioReader::AudioReader (std::unique_ptr<Handle> h, AudioFileInfo info) : handle (std::move (h)), fileInfo (info) {}
// Defaulted here because unique_ptr needs the complete Handle to delete it, and the header only
// declares it.
AudioReader::~AudioReader() = default;

std::unique_ptr<AudioReader> AudioReader::open (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();
    // Only a regular file: opening a named pipe or a device would wait for ever or read
    // without end.
    struct stat status {};
    // stat follows links, so a link to a regular file passes.
    if (::stat (path.toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
    {
        error = "cannot read " + path + ": " + (file.isDirectory() ? "a folder" : file.exists() ? "not a regular file" : "no such file");
        return nullptr;
    }

    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot read " + path + ": " + juce::String (std::strerror (errno));
        return nullptr;
    }
    ::posix_fadvise (fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The format has to be zero for reading: libsndfile then works it out from the file itself.
    SF_INFO sfInfo {};
    // From here the Handle owns the descriptor, so the returns below close it.
    auto handle = std::make_unique<Handle> (fd);
    handle->file = sf_open_virtual (BufferedFile::callbacks(), SFM_READ, &sfInfo, &handle->io);
    if (handle->file == nullptr)
    {
        error = "cannot read " + path + ": " + sf_strerror (nullptr);
        return nullptr;
    }

    if (sfInfo.channels > 2)
    {
        error = path + " has " + juce::String (sfInfo.channels) + " channels; only mono and stereo files can be rendered";
        return nullptr;
    }
    if (sfInfo.channels < 1 || sfInfo.samplerate < 1 || sfInfo.samplerate > highestSampleRate)
    {
        error = path + ": unsupported sample rate " + juce::String (sfInfo.samplerate) + " Hz (up to "
                + juce::String (highestSampleRate) + " Hz)";
        return nullptr;
    }

    // The format packs container and encoding into one number; the mask leaves the encoding.
    // Vorbis, though decoded to floats, does not count as floating point.
    const auto subtype = sfInfo.format & SF_FORMAT_SUBMASK;
    const AudioFileInfo info { sfInfo.channels, sfInfo.samplerate, static_cast<juce::int64> (sfInfo.frames),
                               subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE };
    return std::unique_ptr<AudioReader> (new AudioReader (std::move (handle), info));
}

int AudioReader::read (float* interleaved, int frames) noexcept
{
    const auto got = sf_readf_float (handle->file, interleaved, frames);
    // A failed disk read looks to the decoder like the end of the data, so the buffer is asked as
    // well; its failure mark stays set, and later calls give -1 too. The decoder's own error
    // counts only when no frame came: a short block is still handed out.
    if (handle->io.failed() || (got == 0 && sf_error (handle->file) != SF_ERR_NO_ERROR))
        return -1;
    return static_cast<int> (got);
}

//==============================================================================
AudioWriter::AudioWriter (std::unique_ptr<OutputFile> f, std::unique_ptr<Handle> h) : file (std::move (f)), handle (std::move (h)) {}

AudioWriter::~AudioWriter()
{
    // The encoder lets go of the temporary file before OutputFile removes it.
    handle.reset();
}

std::unique_ptr<AudioWriter> AudioWriter::create (const juce::File& destination, FileType type, SampleDepth depth,
                                                  int channels, int sampleRate, juce::String& error)
{
    jassert (canHold (type, depth));
    auto file = OutputFile::create (destination, error);
    if (file == nullptr)
        return nullptr;

    SF_INFO sfInfo {};
    sfInfo.channels = channels;
    sfInfo.samplerate = sampleRate;
    sfInfo.format = (type == FileType::flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV)
                    | (depth == SampleDepth::int16 ? SF_FORMAT_PCM_16 : depth == SampleDepth::int24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);

    // Declared after `file`, so on an early return the encoder closes before the OutputFile that
    // owns its descriptor goes.
    auto handle = std::make_unique<Handle> (file->descriptor());
    handle->file = sf_open_virtual (BufferedFile::callbacks(), SFM_WRITE, &sfInfo, &handle->io);
    if (handle->file == nullptr)
    {
        error = "cannot write " + destination.getFullPathName() + ": " + sf_strerror (nullptr);
        return nullptr;
    }

    // The PEAK chunk of a float WAV carries the time it was written: without it, the same
    // render gives the same bytes every time.
    sf_command (handle->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Beyond full scale a fixed-point sample is held at the limit; unclipped it would wrap
    // round to the opposite sign.
    sf_command (handle->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    return std::unique_ptr<AudioWriter> (new AudioWriter (std::move (file), std::move (handle)));
}

bool AudioWriter::write (const float* interleaved, int frames) noexcept
{
    // Encoded bytes wait in a 64 KB buffer, so a full disk may show only in a later call or in
    // commit.
    return sf_writef_float (handle->file, interleaved, frames) == frames && ! handle->io.failed();
}

bool AudioWriter::commit (bool overwrite, juce::String& error)
{
    // Closing writes the header's final sizes and the encoder's last frames.
    const auto closed = sf_close (handle->file);
    // Cleared at once, so that the Handle's destructor does not close it a second time. No write
    // may follow.
    handle->file = nullptr;
    // The flush has to come after closing, which itself still writes through the buffer. It also
    // reports a write that failed earlier.
    if (closed != 0 || ! handle->io.flush())
    {
        error = "cannot write " + file->getDestination().getFullPathName() + ": "
                + (closed != 0 ? juce::String (sf_error_number (closed)) : juce::String ("the disk refused the data"));
        return false;
    }
    return file->commit (overwrite, error);
}

//==============================================================================
SampleDepth defaultDepth (FileType type, bool floatingPointInput) noexcept
{
    // FLAC cannot hold float, so float input becomes 24-bit there, as 16-bit input does in either
    // type.
    return floatingPointInput && canHold (type, SampleDepth::float32) ? SampleDepth::float32 : SampleDepth::int24;
}

bool canHold (FileType type, SampleDepth depth) noexcept
{
    return type == FileType::wav || depth != SampleDepth::float32;
}

juce::String extensionOf (FileType type)
{
    return type == FileType::flac ? ".flac" : ".wav";
}

bool hasAudioFileExtension (const juce::File& file)
{
    // Built on the first call and kept, since libsndfile's list does not change while the program
    // runs.
    static const auto extensions = []
    {
        // Other names the same formats commonly go by.
        juce::StringArray known { "aif", "aifc", "wave", "oga", "opus" };
        int count = 0;
        sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (count));
        for (int i = 0; i < count; ++i)
        {
            SF_FORMAT_INFO format {};
            // The index goes in through this field; the call replaces it with the format's code.
            format.format = i;
            if (sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof (format)) == 0 && format.extension != nullptr)
                known.add (format.extension);
        }
        // Raw data says nothing of its own format: it cannot be opened without being told.
        known.removeString ("raw");
        return known;
    }();

    // Case is ignored: "Kick.WAV" gives ".WAV", then "WAV", which matches "wav".
    return extensions.contains (file.getFileExtension().trimCharactersAtStart ("."), true);
}
} // namespace quenmara::render
