#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "OutputFile.h"

// Audio files in and out through libsndfile: any format it reads, WAV or FLAC written.
namespace quenmara::render
{
enum class FileType
{
    wav,
    flac
};

enum class SampleDepth
{
    int16,
    int24,
    float32
};

struct AudioFileInfo
{
    int channels = 0;
    int sampleRate = 0;
    juce::int64 frames = 0; // as the header says; the reader stops where the data does
    bool floatingPoint = false;
};

// The highest sample rate taken: the delay keeps 16 s of both channels per file being
// rendered, 98 MB at this rate.
inline constexpr int highestSampleRate = 768000;

class AudioReader
{
public:
    ~AudioReader();

    // Opens a file for rendering: readable by libsndfile, mono or stereo, at a sample rate
    // the delay takes. Otherwise nothing, with a one-line reason in `error`.
    static std::unique_ptr<AudioReader> open (const juce::File& file, juce::String& error);

    const AudioFileInfo& info() const noexcept { return fileInfo; }

    // Up to `frames` interleaved frames as floats at full scale ±1; 0 at the end. -1 when
    // the file cannot be read on.
    int read (float* interleaved, int frames) noexcept;

private:
    struct Handle;
    AudioReader (std::unique_ptr<Handle>, AudioFileInfo);

    std::unique_ptr<Handle> handle;
    AudioFileInfo fileInfo;
};

class AudioWriter
{
public:
    ~AudioWriter();

    // Starts `destination` as a temporary file (see OutputFile).
    static std::unique_ptr<AudioWriter> create (const juce::File& destination, FileType, SampleDepth, int channels,
                                                int sampleRate, juce::String& error);

    // Interleaved floats; fixed-point depths clip at full scale rather than wrap.
    bool write (const float* interleaved, int frames) noexcept;

    // Completes the file and gives it its name (never over an existing file without
    // `overwrite`).
    bool commit (bool overwrite, juce::String& error);

private:
    struct Handle;
    AudioWriter (std::unique_ptr<OutputFile>, std::unique_ptr<Handle>);

    std::unique_ptr<OutputFile> file;
    std::unique_ptr<Handle> handle;
};

// The depth an output gets unless told: float input stays float where the file type
// holds it, everything else becomes 24-bit.
SampleDepth defaultDepth (FileType, bool floatingPointInput) noexcept;

bool canHold (FileType, SampleDepth) noexcept;

juce::String extensionOf (FileType);

// Whether a file's name has an extension of a format libsndfile reads (what a folder
// given as input contributes).
bool hasAudioFileExtension (const juce::File&);
} // namespace quenmara::render
