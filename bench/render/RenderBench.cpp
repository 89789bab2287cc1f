// quenmara-render's speed as a user meets it: 24-bit stereo WAV files at 48 kHz read,
// rendered and written, through the tool's own entry point. Prints seconds of audio
// rendered per second of wall time in all and per job, and per second of processor time,
// for one job and for two files at once; Digital and BBD (with its hiss and wobble), and
// with the sheet's loudness measurement on top.
#include <fstream>
#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <sndfile.h>

#include "render/RenderTool.h"

namespace
{
constexpr int sampleRate = 48000;
constexpr double secondsPerFile = 30.0;
constexpr int files = 2;

// Files of music-like noise, written once for every benchmark.
class Inputs
{
public:
    Inputs()
    {
        folder.createDirectory();
        std::vector<float> samples (static_cast<size_t> (secondsPerFile * sampleRate * 2));
        juce::Random random (7);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (random.nextFloat() - 0.5f) * (0.2f + 0.6f * static_cast<float> ((i / 9600) % 2));

        for (int f = 0; f < files; ++f)
        {
            SF_INFO info {};
            info.channels = 2;
            info.samplerate = sampleRate;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
            const auto path = folder.getChildFile ("in" + juce::String (f) + ".wav").getFullPathName();
            auto* file = sf_open (path.toRawUTF8(), SFM_WRITE, &info);
            sf_writef_float (file, samples.data(), static_cast<sf_count_t> (samples.size() / 2));
            sf_close (file);
            paths.push_back (path.toStdString());
        }
    }
    ~Inputs() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenmara-render-bench", {}, false);
    std::vector<std::string> paths;
};

Inputs& inputs()
{
    static Inputs shared;
    return shared;
}

enum Character { digital, bbd };

double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) / 1.0e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

void render (benchmark::State& state)
{
    const auto character = static_cast<Character> (state.range (0));
    const auto jobs = static_cast<int> (state.range (1));
    const bool sheet = state.range (2) != 0;
    const auto out = inputs().folder.getChildFile ("out").getFullPathName().toStdString();

    // One file per job, so that every job has its own; the tail is left out so that the
    // seconds of audio are exactly those of the inputs.
    std::vector<std::string> arguments (inputs().paths.begin(), inputs().paths.begin() + jobs);
    arguments.insert (arguments.end(), { "--out", out, "--jobs", std::to_string (jobs), "--tail", "0", "--depth", "24", "--force", "--quiet" });
    if (character == bbd)
        arguments.insert (arguments.end(), { "--set", "mode=bbd", "--set", "bbdNoise=30", "--set", "bbdMod=50" });
    if (sheet)
        arguments.insert (arguments.end(), { "--sheet", out + "/sheet.csv" });

    std::ofstream discard;
    const std::atomic<bool> never { false };
    const auto cpuBefore = processCpuSeconds();
    for (auto _ : state)
        if (quenmara::render::runRenderTool (arguments, { discard, discard, false }, never) != 0)
            state.SkipWithError ("quenmara-render failed");
    const auto cpuSeconds = processCpuSeconds() - cpuBefore;

    const auto audioSeconds = static_cast<double> (state.iterations()) * secondsPerFile * jobs;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["x_realtime_per_job"] = benchmark::Counter (audioSeconds / jobs, benchmark::Counter::kIsRate);
    // Per second of processor time, all threads and the system's work for them included:
    // the cost per core, which other programs on a shared machine do not change much.
    state.counters["x_realtime_per_cpu_s"] = audioSeconds / cpuSeconds;
    state.SetLabel (juce::String (character == bbd ? "BBD" : "Digital").toStdString() + (sheet ? ", with sheet" : ""));
}
} // namespace

BENCHMARK (render)
    ->ArgNames ({ "bbd", "jobs", "sheet" })
    ->ArgsProduct ({ { digital, bbd }, { 1, 2 }, { 0, 1 } })
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (2.0);
