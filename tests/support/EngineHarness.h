#pragma once

#include <cmath>
#include <cstring>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/StereoDelayEngine.h"

namespace quenmara::test
{
// The delay engine on its own, fed in blocks like a host feeds the processor.
struct EngineRun
{
    explicit EngineRun (const dsp::DelaySettings& initial, double sampleRate = 48000.0) : settings (initial)
    {
        engine.prepare (sampleRate);
        engine.reset (settings);
    }

    // Sets both free times; the engine works in samples.
    void setTimesMs (float leftMs, float rightMs)
    {
        settings.delayL = engine.freeDelaySamples (leftMs);
        settings.delayR = engine.freeDelaySamples (rightMs);
    }

    // Processes `input` in place in blocks of `blockSize` and returns it.
    juce::AudioBuffer<float> run (juce::AudioBuffer<float> buffer, int blockSize)
    {
        const bool stereo = buffer.getNumChannels() >= 2;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, buffer.getNumSamples() - start);
            engine.process (buffer.getWritePointer (0, start), stereo ? buffer.getWritePointer (1, start) : nullptr,
                            length, settings);
        }
        return buffer;
    }

    juce::AudioBuffer<float> runSilence (int samples, int blockSize = 256)
    {
        juce::AudioBuffer<float> silence (2, samples);
        silence.clear();
        return run (silence, blockSize);
    }

    dsp::StereoDelayEngine engine;
    dsp::DelaySettings settings;
};

// The index of the loudest sample of one channel, from a given one on.
inline int loudestSample (const juce::AudioBuffer<float>& buffer, int channel, int from = 1)
{
    int best = from;
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

inline float peakBetween (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    return buffer.getMagnitude (channel, from, to - from);
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                        static_cast<size_t> (a.getNumSamples()) * sizeof (float)) == 0;
}

// Delay wide open and no feedback, so an impulse comes back as one clean echo per channel.
inline dsp::DelaySettings openDelay()
{
    dsp::DelaySettings s;
    s.enabled = true;
    s.mix = 1.0f;
    s.feedback = 0.0f;
    s.width = 1.0f;
    s.lowPassHz = 20000.0f;
    s.highPassHz = 20.0f;
    return s;
}
} // namespace quenmara::test
