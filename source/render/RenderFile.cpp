#include "RenderFile.h"

#include <cmath>
#include <vector>

namespace quenmara::render
{
namespace
{
    // The engine works on separate channels, files hold them interleaved. A mono block
    // is both at once, so it is worked on where it was read.
    struct Channels
    {
        explicit Channels (int numChannels)
            : count (numChannels), interleaved (static_cast<size_t> (renderBlockFrames * numChannels)),
              left (numChannels == 2 ? renderBlockFrames : 0), right (numChannels == 2 ? renderBlockFrames : 0),
              leftChannel (numChannels == 2 ? left.data() : interleaved.data()),
              rightChannel (numChannels == 2 ? right.data() : nullptr)
        {
        }

        void split (int frames) noexcept
        {
            if (count != 2)
                return;
            const auto* in = interleaved.data();
            for (int i = 0; i < frames; ++i)
            {
                leftChannel[i] = in[2 * i];
                rightChannel[i] = in[2 * i + 1];
            }
        }

        void join (int frames) noexcept
        {
            if (count != 2)
                return;
            auto* out = interleaved.data();
            for (int i = 0; i < frames; ++i)
            {
                out[2 * i] = leftChannel[i];
                out[2 * i + 1] = rightChannel[i];
            }
        }

        void silence (int from, int to) noexcept
        {
            std::fill (leftChannel + from, leftChannel + to, 0.0f);
            if (rightChannel != nullptr)
                std::fill (rightChannel + from, rightChannel + to, 0.0f);
        }

        // Counts the frames from `from` to `to` that are quiet in every channel on from
        // `run`; the index just past the frame where the run reaches `needed`, or -1.
        int endOfQuiet (int from, int to, juce::int64& run, juce::int64 needed) const noexcept
        {
            for (int i = from; i < to; ++i)
            {
                const bool quiet = std::abs (leftChannel[i]) < quietLevel && (rightChannel == nullptr || std::abs (rightChannel[i]) < quietLevel);
                run = quiet ? run + 1 : 0;
                if (run >= needed)
                    return i + 1;
            }
            return -1;
        }

        int count;
        std::vector<float> interleaved, left, right;
        float* leftChannel;
        float* rightChannel; // null for mono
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

        // The input, then the tail, in blocks of one size throughout, as a host hands the
        // plug-in a file followed by silence: the block where the input ends is filled up
        // with the first of the tail.
        bool run (AudioWriter& writer, RenderOutcome& outcome, const std::function<void (int)>& onProgress)
        {
            // As the plug-in processes its blocks: what would fall below the smallest normal
            // float becomes 0, which also decides the values of what follows.
            const juce::ScopedNoDenormals noDenormals;

            const auto rate = static_cast<double> (reader.info().sampleRate);
            const auto longestTail = std::llround ((spec.tailSeconds ? *spec.tailSeconds : longestTailSeconds) * rate);
            const auto quietNeeded = std::max<juce::int64> (1, std::llround (quietSeconds * rate));
            juce::int64 tailDone = 0, quietRun = 0;
            bool inputEnded = false;

            for (;;)
            {
                if (stop.load())
                    return false;

                const auto inputFrames = inputEnded ? 0 : readBlock();
                if (inputFrames < 0)
                    return fail (outcome, "cannot read " + spec.input.getFullPathName() + ": the file ends in damaged data");
                inputEnded = inputEnded || inputFrames < renderBlockFrames;
                const auto tailFrames = inputEnded ? static_cast<int> (std::min<juce::int64> (renderBlockFrames - inputFrames, longestTail - tailDone)) : 0;
                auto frames = inputFrames + tailFrames;
                if (frames == 0)
                    return true;

                channels.split (inputFrames);
                channels.silence (inputFrames, frames);
                process (frames);

                const auto quietEnd = spec.tailSeconds || tailFrames == 0 ? -1 : channels.endOfQuiet (inputFrames, frames, quietRun, quietNeeded);
                if (quietEnd >= 0)
                    frames = quietEnd;
                if (! emit (writer, frames, outcome))
                    return false;
                if (onProgress && inputFrames > 0)
                    onProgress (inputFrames);

                tailDone += tailFrames;
                if (quietEnd >= 0 || (inputEnded && tailDone >= longestTail))
                    return true;
            }
        }

    private:
        // A whole block of the input unless it ends first; -1 when it cannot be read on.
        int readBlock() noexcept
        {
            int got = 0;
            while (got < renderBlockFrames)
            {
                const auto frames = reader.read (channels.interleaved.data() + got * channels.count, renderBlockFrames - got);
                if (frames < 0)
                    return -1;
                if (frames == 0)
                    break;
                got += frames;
            }
            return got;
        }

        void process (int frames) noexcept
        {
            // A mono file takes the plug-in's mono path: both lines fed from the one channel.
            engine->process (channels.leftChannel, channels.rightChannel, frames, settings);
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
