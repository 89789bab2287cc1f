/*
 * Gives the render tests their common ground: a folder to work in, test signals, audio files read
 * and written through libsndfile, and the tool run inside the test process. A test typically
 * creates a ScratchFolder, writes a signal into it, hands the paths to runTool and then checks the
 * returned status and texts and the files left in the folder. Samples are interleaved throughout,
 * so the number of frames always follows from the sample count and the channels.
 */
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <sndfile.h>

#include "TemporaryHome.h"
#include "render/RenderTool.h"

namespace quenmara::test
{
// A folder of its own for one test, removed with everything in it afterwards.
struct ScratchFolder
{
    // The name is chosen so that nothing exists under it yet, which keeps a leftover folder from
    // an earlier run out of the test.
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("quenmara-render-test", {}, false))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    // The name may lead through subfolders, as in "out/sheet.json". Nothing is created by asking
    // for it.
    juce::File operator/ (const juce::String& name) const { return juce::File (folder.getFullPathName() + "/" + name); }
    juce::String path (const juce::String& name) const { return (*this / name).getFullPathName(); }
    // The same, as a command-line argument.
    std::string argument (const juce::String& name) const { return path (name).toStdString(); }

    juce::File folder;
};

struct Audio
{
    int channels = 2;
    int sampleRate = 48000;
    std::vector<float> samples; // interleaved

    // Channels must not be 0. Changing them on existing samples reinterprets these: stereo data
    // marked as 4 channels has half as many frames.
    juce::int64 frames() const { return static_cast<juce::int64> (samples.size()) / channels; }
    float at (juce::int64 frame, int channel) const { return samples[static_cast<size_t> (frame * channels + channel)]; }
};

// A short test signal: a few bursts of decaying noise, different per channel, then
// silence, so that echoes have something to repeat and room to be heard.
inline Audio bursts (int channels, double seconds, int sampleRate = 48000, float peak = 0.5f)
{
    Audio audio { channels, sampleRate, {} };
    const auto frames = static_cast<int> (seconds * sampleRate);
    audio.samples.resize (static_cast<size_t> (frames * channels));
    // The fixed seed makes every call with the same arguments return the same signal.
    juce::Random random (1234);
    for (int i = 0; i < frames; ++i)
    {
        // A burst starts every quarter of a second and lasts a fortieth. At 48000 Hz that is 1200
        // frames out of every 12000, fading with a time constant of 240 frames, so it has dropped
        // to about 0.7 % where it is cut off.
        const auto inBurst = i % (sampleRate / 4);
        const auto envelope = inBurst < sampleRate / 40 ? std::exp (-static_cast<float> (inBurst) / (sampleRate / 200.0f)) : 0.0f;
        for (int c = 0; c < channels; ++c)
            audio.samples[static_cast<size_t> (i * channels + c)] = envelope * peak * (random.nextFloat() * 2.0f - 1.0f);
    }
    return audio;
}

inline void writeAudio (const juce::File& file, const Audio& audio, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    SF_INFO info {};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = format;
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // ASSERT leaves the function here, so the calls below never get a null handle.
    ASSERT_NE (handle, nullptr) << sf_strerror (nullptr);
    // In the integer formats, samples beyond full scale then stop at the limit and do not wrap
    // round.
    sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float (handle, audio.samples.data(), audio.frames());
    sf_close (handle);
}

struct ReadAudio : Audio
{
    int format = 0;
};

inline ReadAudio readAudio (const juce::File& file)
{
    ReadAudio audio;
    SF_INFO info {};
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    // A function that returns a value cannot use ASSERT, so the failure is recorded and an Audio
    // without samples is returned.
    EXPECT_NE (handle, nullptr) << file.getFullPathName() << ": " << sf_strerror (nullptr);
    if (handle == nullptr)
        return audio;
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    audio.samples.resize (static_cast<size_t> (info.frames * info.channels));
    sf_readf_float (handle, audio.samples.data(), info.frames);
    sf_close (handle);
    return audio;
}

struct ToolRun
{
    // Stays at -1 until the tool has returned its exit status.
    int status = -1;
    std::string out, err;
};

// quenmara-render in this process, as its main() runs it.
inline ToolRun runTool (const std::vector<std::string>& arguments, const std::atomic<bool>& stop)
{
    std::ostringstream out, err;
    ToolRun run;
    run.status = render::runRenderTool (arguments, { out, err, false }, stop);
    run.out = out.str();
    run.err = err.str();
    return run;
}

inline ToolRun runTool (const std::vector<std::string>& arguments)
{
    // A stop flag that is never raised, for runs that are not to be interrupted.
    const std::atomic<bool> never { false };
    return runTool (arguments, never);
}

// Every file a folder holds, hidden ones included, by name.
inline juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (file.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}
} // namespace quenmara::test
