// The cost of Quenmara as a host sees it, beside two delays from Debian, all loaded
// through JUCE's plug-in hosting in this one program: 48 kHz, stereo blocks of 256
// samples of noise. The benchmarks run in five interleaved rounds (every one once per
// round, so that a busy moment of the machine does not fall on one plug-in only); each
// figure is the best of its five, in nanoseconds per stereo sample. The summary at the
// end gives the ratio of ours to each peer and the vector target the engine ran.
//
// The engine alone (no plug-in wrapper, no parameter reads) is measured here too, so
// that the cost of hosting shows as the difference. Quenmara with its delay switched
// off measures the hosting floor: what a host pays for a plug-in that does nothing.

#include <cstdio>
#include <limits>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "TemporaryHome.h"
#include "dsp/StereoDelayEngine.h"
#include "dsp/VectorKernels.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int rounds = 5;

const char* const calfVintageDelay = "http://calf.sourceforge.net/plugins/VintageDelay";
const char* const mdaDubDelay = "http://drobilla.net/plugins/mda/DubDelay";

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    return buffer;
}

void reportPerSample (benchmark::State& state)
{
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        std::fprintf (stderr, "could not load %s: %s\n", identifier.toRawUTF8(), error.toRawUTF8());
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

// `normalised` holds parameter names and the normalised values hosts send.
void runHosted (benchmark::State& state, juce::AudioPluginFormat& format, const juce::String& identifier,
                const std::vector<std::pair<const char*, float>>& normalised)
{
    auto instance = load (format, identifier);
    if (instance == nullptr)
    {
        state.SkipWithError ("plug-in not found (install it, or build Quenmara first)");
        return;
    }

    for (const auto& [name, value] : normalised)
        if (auto* parameter = findParameter (*instance, name))
            parameter->setValueNotifyingHost (value);
        else
            return state.SkipWithError ("missing parameter");

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    instance->setBusesLayout (stereo);
    instance->prepareToPlay (sampleRate, blockSize);

    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (std::max (2, instance->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    // Let the smoothers and the lines settle before timing.
    for (int i = 0; i < 400; ++i)
    {
        buffer.makeCopyOf (input, true);
        instance->processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
    instance->releaseResources();
}

//==============================================================================
// Our two characters, as the engine benchmark and the hosted plug-in both set them.
// Normalised: feedback 0.6 of its 0..0.92 range; the mode's second choice is BBD.
const std::vector<std::pair<const char*, float>> oursDigital {
    { "Delay Active", 1.0f }, { "Mix", 0.5f }, { "Feedback", 0.6f / 0.92f }, { "Sync", 1.0f }
};
const std::vector<std::pair<const char*, float>> oursBbd {
    { "Delay Active", 1.0f }, { "Mix", 0.5f }, { "Feedback", 0.6f / 0.92f }, { "Sync", 1.0f },
    { "Delay Mode", 1.0f }, { "BBD Mod", 0.5f }, { "BBD Noise", 0.3f }
};

enum class Character { digital, bbd, bbdWithoutWobble };

quenmara::dsp::DelaySettings engineSettings (Character character, const quenmara::dsp::StereoDelayEngine& engine)
{
    quenmara::dsp::DelaySettings s;
    s.enabled = true;
    s.mix = 0.5f;
    s.feedback = 0.6f;
    s.width = 1.0f;
    s.highPassHz = 25.0f;
    s.lowPassHz = 14000.0f;
    s.delayL = engine.divisionDelaySamples (6, 120.0);
    s.delayR = engine.divisionDelaySamples (9, 120.0);
    s.bbd = character != Character::digital;
    s.bbdParameters = { 0.25f, 0.25f, s.bbd ? 0.3f : 0.08f, character == Character::bbd ? 0.5f : 0.0f, 0.65f };
    return s;
}

// The engine alone; without the clock wobble the reads are contiguous and no phasor
// turns, which shows what the wobble costs.
void engineOnly (benchmark::State& state, Character character)
{
    quenmara::dsp::StereoDelayEngine engine;
    engine.prepare (sampleRate);
    const auto settings = engineSettings (character, engine);
    engine.reset (settings);

    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < 400; ++i)
    {
        buffer.makeCopyOf (input, true);
        engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, settings);
    }

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);
        engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
}

juce::VST3PluginFormat vst3;
juce::LV2PluginFormat lv2;

void registerAll()
{
    auto add = [] (const char* name, auto&& function)
    {
        benchmark::RegisterBenchmark (name, function)->Unit (benchmark::kMicrosecond);
    };

    add ("engine/Quenmara Digital", [] (benchmark::State& s) { engineOnly (s, Character::digital); });
    add ("engine/Quenmara BBD", [] (benchmark::State& s) { engineOnly (s, Character::bbd); });
    add ("engine/Quenmara BBD without clock wobble", [] (benchmark::State& s) { engineOnly (s, Character::bbdWithoutWobble); });

    add ("hosted/Quenmara VST3 off (hosting floor)", [] (benchmark::State& s) { runHosted (s, vst3, QUENMARA_VST3_BUNDLE, {}); });
    add ("hosted/Quenmara VST3 Digital", [] (benchmark::State& s) { runHosted (s, vst3, QUENMARA_VST3_BUNDLE, oursDigital); });
    add ("hosted/Quenmara VST3 BBD", [] (benchmark::State& s) { runHosted (s, vst3, QUENMARA_VST3_BUNDLE, oursBbd); });
    add ("hosted/Quenmara LV2 off (hosting floor)", [] (benchmark::State& s) { runHosted (s, lv2, QUENMARA_LV2_URI, {}); });
    add ("hosted/Quenmara LV2 Digital", [] (benchmark::State& s) { runHosted (s, lv2, QUENMARA_LV2_URI, oursDigital); });
    add ("hosted/Quenmara LV2 BBD", [] (benchmark::State& s) { runHosted (s, lv2, QUENMARA_LV2_URI, oursBbd); });
    // Each peer as it comes, apart from an echo loud enough to keep its loop busy.
    add ("hosted/mda DubDelay", [] (benchmark::State& s) { runHosted (s, lv2, mdaDubDelay, { { "Feedback", 0.6f }, { "FX Mix", 0.5f } }); });
    add ("hosted/Calf Vintage Delay", [] (benchmark::State& s) { runHosted (s, lv2, calfVintageDelay, { { "Feedback", 0.6f } }); });
}

// Collects the best repetition of every benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto found = run.counters.find ("ns_per_sample");
            if (found == run.counters.end())
                continue;
            const auto name = run.run_name.function_name;
            auto& best = bestNs[name];
            best = best == 0.0 ? found->second.value : std::min (best, found->second.value);
        }
    }

    void printSummary() const
    {
        auto figure = [this] (const std::string& name) { const auto f = bestNs.find (name); return f == bestNs.end() ? 0.0 : f->second; };
        std::printf ("\nBest of %d interleaved rounds, ns per stereo sample at 48 kHz, 256-sample blocks:\n", rounds);
        for (const auto& [name, ns] : bestNs)
            std::printf ("  %-45s %8.2f ns\n", name.c_str(), ns);

        const auto mda = figure ("hosted/mda DubDelay"), calf = figure ("hosted/Calf Vintage Delay");
        std::printf ("\nRatios of ours to the peers (lower is cheaper):\n");
        for (const auto* format : { "VST3", "LV2" })
        {
            const auto digital = figure (std::string ("hosted/Quenmara ") + format + " Digital");
            const auto bbd = figure (std::string ("hosted/Quenmara ") + format + " BBD");
            if (digital > 0 && mda > 0)
                std::printf ("  %-4s Digital / mda DubDelay:        %5.2f x\n", format, digital / mda);
            if (bbd > 0 && calf > 0)
                std::printf ("  %-4s BBD / Calf Vintage Delay:      %5.2f x\n", format, bbd / calf);
        }

        const auto wobble = figure ("engine/Quenmara BBD") - figure ("engine/Quenmara BBD without clock wobble");
        std::printf ("\nThe clock wobble's share of the engine's BBD figure: %.2f ns\n", wobble);
        std::printf ("Vector target the engine ran: %s\n", quenmara::dsp::bestVectorKernels().name);
    }

private:
    std::map<std::string, double> bestNs;
};
} // namespace

int main (int argc, char** argv)
{
    quenmara::test::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    // Debian's bundles are on the LV2 path already; ours is made known explicitly.
    lv2.searchPathsForPlugins (juce::FileSearchPath (QUENMARA_LV2_FOLDER), true, false);

    registerAll();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    for (int round = 0; round < rounds; ++round)
        benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
