#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/QuenmaraAudioProcessor.h"
#include "TestSupport.h"

// Reaches the signal state that the host never sees, so tests can check it directly.
struct QuenmaraProcessorTestAccess
{
    static int lineLength (const QuenmaraAudioProcessor& p) { return p.delayBufferLength; }
    static std::uint32_t noiseState (const QuenmaraAudioProcessor& p) { return p.noiseState; }
    static std::array<float, 2> phasor (const QuenmaraAudioProcessor& p) { return p.lfoPhasor; }
};

namespace quenmara::test
{
// Sets a parameter the way a host or the editor would, in its own units.
inline void setParameter (QuenmaraAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float getParameter (QuenmaraAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// Feeds `input` through the processor in blocks and returns the output.
inline juce::AudioBuffer<float> processInBlocks (QuenmaraAudioProcessor& processor,
                                                 const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
    return output;
}

inline juce::AudioBuffer<float> impulse (int channels, int samples, bool leftOnly = false)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    for (int ch = 0; ch < (leftOnly ? 1 : channels); ++ch)
        buffer.setSample (ch, 0, 1.0f);
    return buffer;
}
} // namespace quenmara::test
