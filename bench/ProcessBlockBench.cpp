// processBlock cost per sample at 48 kHz stereo, Digital against BBD, for three
// block sizes. `real_time_factor` is seconds of audio processed per second of CPU.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "EngineHarness.h"
#include "engine/QuenmaraAudioProcessor.h"

namespace
{
constexpr double sampleRate = 48000.0;

void set (QuenmaraAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

enum Setting { digitalSynced, digitalFreePingPong, bbdWobbleNoise };

void processBlock (benchmark::State& state)
{
    const auto setting = static_cast<Setting> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    QuenmaraAudioProcessor processor;
    set (processor, "delayEnabled", 1.0f);
    set (processor, "mix", 0.5f);
    set (processor, "feedback", 0.6f);
    switch (setting)
    {
        case digitalSynced: set (processor, "sync", 1.0f); break;
        case digitalFreePingPong:
            set (processor, "sync", 0.0f);
            set (processor, "pingPong", 1.0f);
            break;
        case bbdWobbleNoise:
            set (processor, "mode", 1.0f);
            set (processor, "bbdMod", 0.5f);
            set (processor, "bbdNoise", 0.3f);
            break;
    }
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["real_time_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    state.SetLabel (setting == digitalSynced ? "digital synced" : setting == digitalFreePingPong ? "digital free ping-pong" : "bbd wobble+noise");
}
} // namespace

BENCHMARK (processBlock)
    ->ArgNames ({ "setting", "block" })
    ->ArgsProduct ({ { digitalSynced, digitalFreePingPong, bbdWobbleNoise }, { 64, 256, 1024 } });

// What the BBD path adds per sample is dominated by its two saturators; this puts a
// figure on two std::tanh calls alone, on the same kind of signal.
void stdTanhPair (benchmark::State& state)
{
    std::vector<float> signal (1024);
    juce::Random random (2);
    for (auto& value : signal)
        value = (random.nextFloat() - 0.5f) * 1.5f;

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const auto value : signal)
            sum += std::tanh (2.25f * value) + std::tanh (2.25f * -value * 0.9f);
        benchmark::DoNotOptimize (sum);
    }
    state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * signal.size(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (stdTanhPair);
