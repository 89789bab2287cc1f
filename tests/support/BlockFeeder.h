#pragma once

#include <algorithm>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenmara::test
{
// What a prepared processor (ours, or a hosted plug-in) makes of interleaved input,
// fed as a host feeds it: blocks of `blockSize` (the last one shorter) over `frames`,
// silence once the input has ended. Returns the output interleaved. Header-only, so
// that programs with their own copy of JUCE (the hosting test) can use it too.
inline std::vector<float> processInBlocks (juce::AudioProcessor& processor, const std::vector<float>& input, int channels,
                                           juce::int64 frames, int blockSize)
{
    const auto inputFrames = static_cast<juce::int64> (input.size()) / channels;
    std::vector<float> output (static_cast<size_t> (frames * channels));
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < frames; start += blockSize)
    {
        const auto size = static_cast<int> (std::min<juce::int64> (blockSize, frames - start));
        block.setSize (channels, size, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < size; ++i)
                block.setSample (ch, i, start + i < inputFrames ? input[static_cast<size_t> ((start + i) * channels + ch)] : 0.0f);

        processor.processBlock (block, midi);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < size; ++i)
                output[static_cast<size_t> ((start + i) * channels + ch)] = block.getSample (ch, i);
    }
    return output;
}
} // namespace quenmara::test
