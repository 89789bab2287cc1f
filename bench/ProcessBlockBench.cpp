// The delay engine alone at 48 kHz stereo, Digital against BBD, for three block sizes:
// time per sample and the real-time factor (seconds of audio per second of CPU).
// The hosted figures beside other delays are QuenmaraHostedBench's.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "EngineHarness.h"
#include "dsp/FastTanh.h"
#include "dsp/HissSource.h"
#include "dsp/VectorKernels.h"

namespace
{
constexpr double sampleRate = 48000.0;

enum Setting { digitalSynced, digitalFreePingPong, bbdWobbleNoise };

// Called after the timing loop, when state.iterations() holds the final count. The counter divides
// the samples by the elapsed time and then inverts, which gives seconds per sample: 1000
// iterations of 256 samples in 0.0128 s are 20 million samples per second, so 50 ns each.
void perSample (benchmark::State& state, double samplesPerIteration)
{
    const auto samples = static_cast<double> (state.iterations()) * samplesPerIteration;
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void engineBlock (benchmark::State& state)
{
    const auto setting = static_cast<Setting> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    auto settings = quenmara::test::openDelay();
    settings.mix = 0.5f;
    settings.feedback = 0.6f;
    settings.highPassHz = 25.0f;
    settings.lowPassHz = 14000.0f;
    quenmara::test::EngineRun run (settings, sampleRate);
    if (setting == digitalFreePingPong)
    {
        run.setTimesMs (330.0f, 270.0f);
        run.settings.pingPong = true;
    }
    else
    {
        run.settings.delayL = run.engine.divisionDelaySamples (6, 120.0);
        run.settings.delayR = run.engine.divisionDelaySamples (9, 120.0);
    }
    if (setting == bbdWobbleNoise)
    {
        run.settings.bbd = true;
        run.settings.bbdParameters = { 0.25f, 0.25f, 0.3f, 0.5f, 0.65f };
    }
    // Run before timing starts, so that the engine's first moments with these settings stay out of
    // the figures.
    run.runSilence (48000);

    juce::AudioBuffer<float> buffer (2, blockSize);
    // The fixed seed gives every setting the same noise, between -0.25 and 0.25, so their figures
    // can be compared.
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    // The engine overwrites its buffer, so each pass starts again from this untouched copy.
    // Without it the output of one pass would be the input of the next and the level would depend
    // on the number of iterations.
    const juce::AudioBuffer<float> input (buffer);

    // A feedback loop can decay into denormal numbers, which many processors handle far more
    // slowly; they are flushed to zero while this object lives.
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        // This copy is inside the timed loop, so its small cost is part of the figure.
        buffer.makeCopyOf (input, true);
        run.engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, run.settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    perSample (state, blockSize);
    // Seconds of audio over seconds of CPU: 1000 blocks of 256 samples are 5.33 s of audio, and if
    // they took 0.0128 s the factor is about 417.
    state.counters["real_time_factor"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                             benchmark::Counter::kIsRate);
    state.SetLabel (setting == digitalSynced ? "digital synced" : setting == digitalFreePingPong ? "digital free ping-pong" : "bbd wobble+noise");
}
} // namespace

BENCHMARK (engineBlock)
    ->ArgNames ({ "setting", "block" })
    ->ArgsProduct ({ { digitalSynced, digitalFreePingPong, bbdWobbleNoise }, { 64, 256, 1024 } });

// The saturator, two values per sample: std::tanh one at a time against the engine's
// tanh over a run.
namespace
{
// 128 values from -2 to 2, which count as 64 stereo samples. The fixed seed gives both tanh
// benchmarks the same signal.
std::vector<float> saturatorInput()
{
    std::vector<float> signal (128);
    juce::Random random (2);
    for (auto& value : signal)
        value = (random.nextFloat() - 0.5f) * 4.0f;
    return signal;
}

void stdTanhPerSample (benchmark::State& state)
{
    const auto input = saturatorInput();
    auto values = input;
    for (auto _ : state)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = std::tanh (input[i]);
        benchmark::DoNotOptimize (values.data());
    }
    perSample (state, static_cast<double> (values.size()) / 2.0);
}

void fastTanhPerSample (benchmark::State& state)
{
    const auto input = saturatorInput();
    auto values = input;
    for (auto _ : state)
    {
        // The tanh works in place, so the input is restored on every pass; otherwise repeated
        // passes would squash the values towards zero. The copy is timed too, which the std::tanh
        // loop does not need.
        values = input;
        quenmara::dsp::tanhInPlace (values.data(), static_cast<int> (values.size()));
        benchmark::DoNotOptimize (values.data());
    }
    perSample (state, static_cast<double> (values.size()) / 2.0);
}

// The hiss, two draws per sample: one after another against a batch of parallel chains.
void serialHissPerSample (benchmark::State& state)
{
    // The seed must not be zero: xorshift maps zero to itself and every draw would be zero.
    std::uint32_t x = 0xA341316Cu;
    std::vector<std::uint32_t> draws (quenmara::dsp::HissSource::batchSize);
    for (auto _ : state)
    {
        // Each draw needs the one before it, so the steps cannot overlap; this is the chain the
        // batched version avoids.
        for (auto& draw : draws)
            draw = x = quenmara::dsp::xorshift32 (x);
        benchmark::DoNotOptimize (draws.data());
    }
    perSample (state, quenmara::dsp::HissSource::batchSize / 2.0);
}

void batchedHissPerSample (benchmark::State& state)
{
    std::uint32_t x = 0xA341316Cu;
    std::vector<std::uint32_t> draws (quenmara::dsp::HissSource::batchSize);
    for (auto _ : state)
    {
        quenmara::dsp::HissSource::drawBatch (x, draws.data(), quenmara::dsp::bestVectorKernels());
        // The batch's last draw starts the next batch, so the sequence moves on instead of
        // repeating.
        x = draws.back();
        benchmark::DoNotOptimize (draws.data());
    }
    perSample (state, quenmara::dsp::HissSource::batchSize / 2.0);
}
} // namespace

BENCHMARK (stdTanhPerSample);
BENCHMARK (fastTanhPerSample);
BENCHMARK (serialHissPerSample);
BENCHMARK (batchedHissPerSample);

// The cost of each run-wise stage of the engine per stereo sample, with the best vector
// kernels, on runs of 64 samples as the engine makes them. What the engine costs beyond
// their sum is its serial part: the recursions of the filters, and the smoothers.
namespace
{
// The order matters: the values index the names in kernelStage, and the registration runs from the
// first to the last. A new stage needs a case and a name at the same place, and a new last one
// must also end the registered range.
enum Stage { steadyReads, wobbleAndReads, feedback, saturator, hiss, widthAndMix };

void kernelStage (benchmark::State& state)
{
    const auto& k = quenmara::dsp::bestVectorKernels();
    constexpr int run = 64;
    constexpr int length = 48000 * 16 + 8;
    std::vector<float> line (length), left (run), right (run), other (run), delays (run), echo (run), pairs (2 * run);
    juce::Random random (4);
    for (auto* v : { &line, &left, &right, &other, &echo })
        for (auto& x : *v)
            x = random.nextFloat() - 0.5f;
    quenmara::dsp::HissSource source { 0xA341316Cu };
    std::uint32_t phase = 0;
    int position = 0;

    for (auto _ : state)
    {
        // Moves on by one run and stays below length - run, so a run starting here ends inside the
        // line. The first wrap goes from 767936 to 56, not to 0.
        position = (position + run) % (length - run);
        switch (static_cast<Stage> (state.range (0)))
        {
            case steadyReads:
                k.readSteady (line.data(), length, position, 12000.5f, left.data(), run);
                k.readSteady (line.data(), length, position, 24000.5f, right.data(), run);
                break;
            case wobbleAndReads:
                // Both delay arrays are reset on each pass so that the wobble starts from 12000
                // and 24000 again and does not pile up. The fills are part of this stage's figure.
                std::fill (delays.begin(), delays.end(), 12000.0f);
                std::fill (other.begin(), other.end(), 24000.0f);
                k.addWobble (phase, 97000u, 42.0f, 36.5f, delays.data(), other.data(), run);
                // Keeps the phase in step with the run length and the 97000 passed above, 6208000
                // per pass. Unsigned overflow wraps it round, after about 692 passes. Change the
                // 64 together with run.
                phase += 64u * 97000u;
                k.readVarying (line.data(), length, position, delays.data(), length - 3.0f, left.data(), run);
                k.readVarying (line.data(), length, position, other.data(), length - 3.0f, right.data(), run);
                break;
            case feedback:
                k.feedSteady (left.data(), right.data(), 0.6f, other.data(), run);
                k.feedSteady (right.data(), left.data(), 0.6f, delays.data(), run);
                break;
            case saturator:
                k.saturate (left.data(), run, 2.25f, 1.02f);
                k.saturate (right.data(), run, 2.25f, 1.02f);
                break;
            case hiss:
                // Two draws per stereo sample, so 128 for a run of 64.
                k.hissFromDraws (source.take (2 * run, k), 0.0002f, pairs.data(), 2 * run);
                break;
            case widthAndMix:
                k.mixSteady (echo.data(), other.data(), 1.2f, 0.5f, left.data(), right.data(), run);
                break;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        // Some stages write to buffers other than left and right; this makes the compiler assume
        // that memory is read, so it cannot drop those writes.
        benchmark::ClobberMemory();
    }
    perSample (state, run);
    const char* const names[] { "steady reads", "wobble and reads", "feedback", "saturator", "hiss", "width and mix" };
    state.SetLabel (std::string (names[state.range (0)]) + " (" + k.name + ")");
}
} // namespace

// DenseRange includes both ends, so each of the six stages runs once.
BENCHMARK (kernelStage)->ArgName ("stage")->DenseRange (steadyReads, widthAndMix);
