#pragma once

#include <stdexcept>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/QuenmaraAudioProcessor.h"
#include "TestSupport.h"

namespace quenmara::test
{
// The one way tests reach a parameter: an unknown id throws, which fails the test
// with the id in the message instead of crashing it or testing nothing.
inline juce::RangedAudioParameter& parameter (QuenmaraAudioProcessor& processor, const juce::String& id)
{
    if (auto* found = processor.apvts.getParameter (id))
        return *found;
    throw std::invalid_argument ("no parameter with the id \"" + id.toStdString() + "\"");
}

// Sets a parameter the way a host or the editor would, in its own units.
inline void setParameter (QuenmaraAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

// The value the audio thread reads, in the parameter's own units.
inline float getParameter (QuenmaraAudioProcessor& processor, const juce::String& id)
{
    parameter (processor, id);
    return processor.apvts.getRawParameterValue (id)->load();
}

// Sets a parameter's normalised value as one host gesture, the way automation arrives.
inline void setNormalised (QuenmaraAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (value);
    p.endChangeGesture();
}

inline float normalised (QuenmaraAudioProcessor& processor, const juce::String& id)
{
    return parameter (processor, id).getValue();
}

// Every parameter's normalised value, in host order.
inline std::vector<float> parameterValues (QuenmaraAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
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

inline juce::AudioBuffer<float> noise (int channels, int samples, int seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}
} // namespace quenmara::test
