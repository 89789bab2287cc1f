#include "RenderFile.h"

#include <cmath>
#include <vector>

namespace quenmara::render
{
namespace
{
    // The engine works on separate channels, files hold them interleaved.
    struct Channels
    {
        explicit Channels (int numChannels) : count (numChannels), interleaved (static_cast<size_t> (renderBlockFrames * numChannels)),
                                        left (renderBlockFrames), right (renderBlockFrames) {}

        void split (int frames) noexcept
        {
            for (int i = 0; i < frames; ++i)
            {
                left[static_cast<size_t> (i)] = interleaved[static_cast<size_t> (i * count)];
                if (count == 2)
                    right[static_cast<size_t> (i)] = interleaved[static_cast<size_t> (i * 2 + 1)];
            }
        }

        void join (int frames) noexcept
        {
            for (int i = 0; i < frames; ++i)
            {
                interleaved[static_cast<size_t> (i * count)] = left[static_cast<size_t> (i)];
                if (count == 2)
                    interleaved[static_cast<size_t> (i * 2 + 1)] = right[static_cast<size_t> (i)];
            }
        }

        void silence (int frames) noexcept
        {
            std::fill (left.begin(), left.begin() + frames, 0.0f);
            std::fill (right.begin(), right.begin() + frames, 0.0f);
        }

        // Frames of the block that are quiet in every channel, counted on from `run`; the
        // index just past the frame where the run reaches `needed`, or -1.
        int endOfQuiet (int frames, juce::int64& run, juce::int64 needed) const noexcept
        {
            for (int i = 0; i < frames; ++i)
            {
                const bool quiet = std::abs (left[static_cast<size_t> (i)]) < quietLevel
                                   && (count == 1 || std::abs (right[static_cast<size_t> (i)]) < quietLevel);
                run = quiet ? run + 1 : 0;
                if (run >= needed)
                    return i + 1;
            }
            return -1;
        }

        int count;
        std::vector<float> interleaved, left, right;
    };

    class Render
    {
    public:
        Render (const RenderSpec& s, AudioReader& r, const std::atomic<bool>& stopFlag)
            : spec (s), reader (r), stop (stopFlag), channels (r.info().channels),
              meter (r.info().channels, r.info().sampleRate, s.measureLoudness)
        {
            // Per output, never shared: the hiss goes on from where it was and never
            // restarts, so a reused engine would sound different from a fresh instance.
            engine = std::make_unique<dsp::StereoDelayEngine>();
            engine->prepare (static_cast<double> (r.info().sampleRate));
            engine->reset (levelSettings (spec.values));
            settings = delaySettings (spec.values, *engine, spec.tempo);
        }

        OutputReading reading() const { return meter.reading(); }

        bool run (AudioWriter& writer, RenderOutcome& outcome, const std::function<void (int)>& onProgress)
        {
            for (;;)
            {
                if (stop.load())
                    return false;
                const auto frames = reader.read (channels.interleaved.data(), renderBlockFrames);
                if (frames < 0)
                    return fail (outcome, "cannot read " + spec.input.getFullPathName() + ": the file ends in damaged data");
                if (frames == 0)
                    break;

                channels.split (frames);
                process (frames);
                if (! emit (writer, frames, outcome))
                    return false;
                if (onProgress)
                    onProgress (frames);
            }
            return tail (writer, outcome);
        }

    private:
        void process (int frames) noexcept
        {
            // A mono file takes the plug-in's mono path: both lines fed from the one channel.
            engine->process (channels.left.data(), channels.count == 2 ? channels.right.data() : nullptr, frames, settings);
        }

        bool emit (AudioWriter& writer, int frames, RenderOutcome& outcome)
        {
            channels.join (frames);
            meter.add (channels.interleaved.data(), frames);
            outcome.frames += frames;
            if (! writer.write (channels.interleaved.data(), frames))
                return fail (outcome, "cannot write " + spec.output.getFullPathName() + ": the disk refused the data");
            return true;
        }

        bool tail (AudioWriter& writer, RenderOutcome& outcome)
        {
            const auto rate = static_cast<double> (reader.info().sampleRate);
            const auto longest = std::llround ((spec.tailSeconds ? *spec.tailSeconds : longestTailSeconds) * rate);
            const auto quietNeeded = std::max<juce::int64> (1, std::llround (quietSeconds * rate));
            juce::int64 quietRun = 0;

            for (juce::int64 done = 0; done < longest;)
            {
                if (stop.load())
                    return false;
                auto frames = static_cast<int> (std::min<juce::int64> (renderBlockFrames, longest - done));
                channels.silence (frames);
                process (frames);

                const auto quietEnd = spec.tailSeconds ? -1 : channels.endOfQuiet (frames, quietRun, quietNeeded);
                if (quietEnd >= 0)
                    frames = quietEnd;
                if (! emit (writer, frames, outcome))
                    return false;
                if (quietEnd >= 0)
                    break;
                done += frames;
            }
            return true;
        }

        static bool fail (RenderOutcome& outcome, const juce::String& error)
        {
            outcome.error = error;
            return false;
        }

        const RenderSpec& spec;
        AudioReader& reader;
        const std::atomic<bool>& stop;
        Channels channels;
        OutputMeter meter;
        std::unique_ptr<dsp::StereoDelayEngine> engine;
        dsp::DelaySettings settings;
    };
} // namespace

RenderOutcome renderFile (const RenderSpec& spec, const std::atomic<bool>& stop,
                          const std::function<void (int)>& onProgress)
{
    RenderOutcome outcome;
    auto reader = AudioReader::open (spec.input, outcome.error);
    if (reader == nullptr)
        return outcome;

    const auto& info = reader->info();
    outcome.depth = spec.depth.value_or (defaultDepth (spec.type, info.floatingPoint));
    auto writer = AudioWriter::create (spec.output, spec.type, outcome.depth, info.channels, info.sampleRate, outcome.error);
    if (writer == nullptr)
        return outcome;

    Render render (spec, *reader, stop);
    if (! render.run (*writer, outcome, onProgress))
        return outcome;

    outcome.reading = render.reading();
    if (outcome.reading.notFinite > 0)
    {
        outcome.error = "rendering " + spec.input.getFullPathName()
                        + " gave samples that are not numbers: the input holds infinities or NaNs";
        return outcome;
    }

    outcome.written = writer->commit (spec.overwrite, outcome.error);
    return outcome;
}
} // namespace quenmara::render
