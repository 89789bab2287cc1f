// What quenmara-render writes: the same bytes for the same request, the formats and depths,
// the tail, clipping, and the sheet.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/RenderFile.h"

namespace
{
using quenmara::test::Audio;
using quenmara::test::runTool;
using quenmara::test::ScratchFolder;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    // The block stays empty if the file cannot be read, so a missing output compares unequal to a
    // reference that has content.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Builds a command line from the options, then the input paths, then the output folder. The
// arguments are taken by value, so a caller can use the same settings for several runs. Warnings
// still reach the error stream with --quiet, which the full-scale test relies on.
std::vector<std::string> withInputsAndOut (std::vector<std::string> arguments, const ScratchFolder& scratch,
                                           const std::vector<const char*>& inputs, const char* out)
{
    for (const auto* input : inputs)
        arguments.push_back (scratch.argument (input));
    arguments.push_back ("--out");
    arguments.push_back (scratch.argument (out));
    arguments.push_back ("--quiet");
    return arguments;
}

// Several outputs rendered one at a time and side by side, and again: every file the same
// to the byte. BBD with hiss and wobble is the part that could drift.
TEST (RenderOutput, TheSameRequestGivesTheSameBytesWhateverTheJobs)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "a.wav", quenmara::test::bursts (2, 0.5));
    quenmara::test::writeAudio (scratch / "b.wav", quenmara::test::bursts (1, 0.3), SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const std::vector<std::string> settings { "--seeds", "3..6", "--chaos", "80", "--set", "mode=bbd", "--set", "bbdNoise=40",
                                              "--set", "bbdMod=60", "--tail", "0.5" };
    for (const auto* out : { "one", "two", "three", "again" })
    {
        // The folders one and again both use a single job, which checks that a plain repeat gives
        // the same bytes; two and three use as many jobs as their names say.
        const auto jobs = std::string (out) == "two" ? "2" : std::string (out) == "three" ? "3" : "1";
        auto arguments = withInputsAndOut (settings, scratch, { "a.wav", "b.wav" }, out);
        arguments.insert (arguments.end(), { "--jobs", jobs });
        const auto run = runTool (arguments);
        ASSERT_EQ (run.status, 0) << run.err;
    }

    const auto names = quenmara::test::filesIn (scratch / "one");
    // Two inputs times the four seeds 3, 4, 5 and 6, as the range includes both ends.
    ASSERT_EQ (names.size(), 8) << names.joinIntoString (" ");
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto reference = bytesOf (scratch / ("one/" + name));
        for (const auto* other : { "two", "three", "again" })
            EXPECT_TRUE (bytesOf (scratch / (juce::String (other) + "/" + name)) == reference) << other;
    }

    // Seeds sound different from each other, and a float WAV carries no time-stamped PEAK chunk.
    EXPECT_FALSE (bytesOf (scratch / "one/a_fate0003.wav") == bytesOf (scratch / "one/a_fate0004.wav"));
    EXPECT_EQ (bytesOf (scratch / "one/a_fate0003.wav").toString().indexOf ("PEAK"), -1);
}

TEST (RenderOutput, OutputsKeepRateAndChannelsAndTakeTheirDepthFromTheInputOrTheOptions)
{
    struct Case
    {
        const char* name;
        int inputFormat, channels, sampleRate;
        std::vector<std::string> options;
        // The container and depth the file must have. Without options a float input stays float
        // and a 16-bit one becomes 24-bit. The container is WAV unless --format says otherwise,
        // even for a FLAC input. A float input sent to FLAC comes out at 24 bits, since FLAC holds
        // integers only, and an explicit --depth overrides the depth taken from the input.
        int outputFormat;
    };
    const Case cases[] {
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "sixteen.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, {}, SF_FORMAT_WAV | SF_FORMAT_PCM_24 },
        { "float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 96000, { "--format", "flac" }, SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        { "float-16.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 32000, { "--depth", "16" }, SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        { "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, { "--depth", "float" }, SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, { "--format", "flac", "--depth", "16" }, SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        auto audio = quenmara::test::bursts (c.channels, 0.2, c.sampleRate);
        quenmara::test::writeAudio (scratch / c.name, audio, c.inputFormat);

        const auto run = runTool (withInputsAndOut (c.options, scratch, { c.name }, "out"));
        ASSERT_EQ (run.status, 0) << run.err;
        const auto written = quenmara::test::filesIn (scratch / "out");
        ASSERT_EQ (written.size(), 1);
        const auto output = quenmara::test::readAudio (scratch / ("out/" + written[0]));
        EXPECT_EQ (output.format, c.outputFormat);
        EXPECT_EQ (output.channels, c.channels);
        EXPECT_EQ (output.sampleRate, c.sampleRate);
        // No case passes --tail, so the echoes after the end of the input must make the output
        // longer than it.
        EXPECT_GT (output.frames(), audio.frames());
    }
}

// The echoes ring out until a whole second stays below -90 dBFS, never past 16 s; --tail
// fixes the length instead.
TEST (RenderOutput, TheTailRunsUntilASecondIsQuietOrForAsLongAsAsked)
{
    ScratchFolder scratch;
    const auto input = quenmara::test::bursts (2, 0.5);
    quenmara::test::writeAudio (scratch / "dry.wav", input);
    const auto rate = input.sampleRate;
    const auto quietFrames = static_cast<juce::int64> (quenmara::render::quietSeconds * rate);

    struct Case
    {
        const char* out;
        std::vector<std::string> options;
        // The exact tail to expect where it is known. Hiss at full level never falls quiet, so
        // that case runs into the 16 s limit although it passes no --tail; 0.25 s is a quarter of
        // the rate, or 12000 frames at 48 kHz.
        juce::int64 tailFrames; // -1: until quiet
    };
    const Case cases[] {
        { "ringing", { "--set", "feedback=60", "--set", "mix=100" }, -1 },
        { "hiss", { "--set", "mode=bbd", "--set", "bbdNoise=100", "--set", "mix=100" }, 16 * rate },
        { "fixed", { "--set", "feedback=85", "--tail", "0.25" }, rate / 4 },
        { "none", { "--set", "feedback=85", "--tail", "0" }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out);
        const auto run = runTool (withInputsAndOut (c.options, scratch, { "dry.wav" }, c.out));
        ASSERT_EQ (run.status, 0) << run.err;
        const auto output = quenmara::test::readAudio (scratch / (juce::String (c.out) + "/dry_quenmara.wav"));

        if (c.tailFrames >= 0)
        {
            EXPECT_EQ (output.frames(), input.frames() + c.tailFrames);
            continue;
        }

        const auto tail = output.frames() - input.frames();
        // A tail longer than two quiet windows keeps the final window, and the frame before it,
        // well clear of the dry input.
        EXPECT_GT (tail, 2 * quietFrames) << "feedback at 60 % rings on for seconds";
        EXPECT_LT (tail, 16 * rate);
        // The louder of the two channels, so a frame counts as quiet only when both are.
        auto loudest = [&] (juce::int64 frame) { return std::max (std::abs (output.at (frame, 0)), std::abs (output.at (frame, 1))); };
        for (auto frame = output.frames() - quietFrames; frame < output.frames(); ++frame)
            ASSERT_LT (loudest (frame), quenmara::render::quietLevel) << "frame " << frame;
        // The frame just before the final window must still be loud. If the window is 48000 frames
        // and the output has N, frame N - 48001 is the one tested; were it quiet, the render would
        // have run on longer than it had to.
        EXPECT_GE (loudest (output.frames() - quietFrames - 1), quenmara::render::quietLevel)
            << "the quiet second had come earlier";
    }
}

// Beyond full scale, a fixed-point output is clipped, says so and counts it in the sheet; a
// float output keeps the samples as they are.
TEST (RenderOutput, SamplesBeyondFullScaleAreCountedAndWarnedAboutInFixedPointOutputs)
{
    ScratchFolder scratch;
    auto input = quenmara::test::bursts (2, 0.3, 48000, 4.0f);
    juce::int64 beyond = 0;
    // Counts samples and not frames, so both channels add to it. A sample at exactly 1.0 is still
    // within full scale.
    for (const auto x : input.samples)
        beyond += std::abs (x) > 1.0f ? 1 : 0;
    ASSERT_GT (beyond, 0);
    quenmara::test::writeAudio (scratch / "hot.wav", input);

    for (const auto* depth : { "24", "float" })
    {
        SCOPED_TRACE (depth);
        // Each depth gets its own folder, with the sheet beside it as out-24.csv or out-float.csv.
        const auto out = juce::String ("out-") + depth;
        // With the mix at 0 the output is the input, so the count is known.
        const auto run = runTool (withInputsAndOut ({ "--set", "mix=0", "--depth", depth, "--sheet", (scratch.path (out) + ".csv").toStdString() },
                                                    scratch, { "hot.wav" }, out.toRawUTF8()));
        ASSERT_EQ (run.status, 0) << run.err;

        // The trailing newline is trimmed first, as it would otherwise add an empty line to the
        // two expected: the header and one row for the single output.
        const auto lines = juce::StringArray::fromLines ((scratch / (out + ".csv")).loadFileAsString().trimEnd());
        ASSERT_EQ (lines.size(), 2);
        const auto header = juce::StringArray::fromTokens (lines[0], ",", "\"");
        const auto row = juce::StringArray::fromTokens (lines[1], ",", "\"");
        // Looked up by column name, so the test does not depend on column order. If the column
        // were missing, the index would be -1 and JUCE would return an empty string, which fails
        // the comparison below.
        const auto count = row[header.indexOf ("beyond_full_scale")];

        // The sheet has the count at both depths, although only the 24-bit output is clipped.
        EXPECT_EQ (count, juce::String (beyond));
        // The bursts are made at a level of 4.0, and 20 * log10 (4) is about 12.04 dB above full
        // scale.
        EXPECT_NEAR (row[header.indexOf ("peak_dbfs")].getDoubleValue(), 20.0 * std::log10 (4.0), 1.0);
        const bool fixedPoint = juce::String (depth) == "24";
        // Comparing two booleans checks both directions: the warning must appear for 24 bits and
        // must be absent for float.
        EXPECT_EQ (run.err.find (juce::String (beyond).toStdString() + " samples beyond full scale were clipped") != std::string::npos,
                   fixedPoint) << run.err;
    }
}

TEST (RenderOutput, DelayActiveIsOnUnlessSetOff)
{
    ScratchFolder scratch;
    const auto input = quenmara::test::bursts (2, 0.4);
    quenmara::test::writeAudio (scratch / "dry.wav", input);

    // With no tail the output has as many frames as the input, so a difference found below lies in
    // the samples themselves and not just in the length.
    ASSERT_EQ (runTool (withInputsAndOut ({ "--tail", "0" }, scratch, { "dry.wav" }, "on")).status, 0);
    ASSERT_EQ (runTool (withInputsAndOut ({ "--tail", "0", "--set", "delayEnabled=off" }, scratch, { "dry.wav" }, "off")).status, 0);

    EXPECT_NE (quenmara::test::readAudio (scratch / "on/dry_quenmara.wav").samples, input.samples);
    // An exact comparison from the first sample on, so starting with the delay off may not run a
    // fade, and the trip through the files must not change a value.
    EXPECT_EQ (quenmara::test::readAudio (scratch / "off/dry_quenmara.wav").samples, input.samples)
        << "with DELAY ACTIVE off the plug-in passes its input through untouched";
}
} // namespace
