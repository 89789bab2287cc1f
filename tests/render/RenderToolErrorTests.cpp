// quenmara-render refusing what it cannot do: one line, a non-zero exit, and nothing
// written; the help; no side effects; an interrupted run.

#include <thread>

#include <gtest/gtest.h>

#include "DiskFaults.h"
#include "RenderTestSupport.h"
#include "render/CommandLine.h"

namespace
{
using quenmara::test::runTool;
using quenmara::test::ScratchFolder;

struct Refused
{
    std::vector<std::string> arguments; // IN, OUT, EXISTING and FILE stand for files of the fixture
    int status;
    const char* message;
};

const Refused refusals[] {
    { { "--out", "OUT" }, 2, "INPUT is required" },
    { { "IN" }, 2, "--out is required" },
    { { "IN", "--out", "OUT", "--frobnicate" }, 2, "frobnicate" },
    { { "IN", "--out", "OUT", "--set", "nonsense=1" }, 2, "--set nonsense=1: no parameter is called \"nonsense\"" },
    { { "IN", "--out", "OUT", "--set", "feedback=95" }, 2, "--set feedback=95: out of range (0 to 92 %)" },
    { { "IN", "--out", "OUT", "--set", "feedback" }, 2, "--set feedback: expected ID=VALUE" },
    { { "IN", "--out", "OUT", "--seeds", "5..2" }, 2, "--seeds 5..2: expected A..B" },
    { { "IN", "--out", "OUT", "--seeds", "1..10000" }, 2, "--seeds 1..10000: expected A..B" },
    { { "IN", "--out", "OUT", "--seeds", "7" }, 2, "--seeds 7: expected A..B" },
    { { "IN", "--out", "OUT", "--fate", "10000" }, 2, "--fate 10000: out of range (0 to 9999)" },
    { { "IN", "--out", "OUT", "--fate", "1", "--seeds", "1..2" }, 2, "excludes" },
    { { "IN", "--out", "OUT", "--chaos", "150" }, 2, "--chaos 150: out of range (0 to 100 %)" },
    { { "IN", "--out", "OUT", "--chaos", "50", "--set", "chaos=20" }, 2, "give it once" },
    { { "IN", "--out", "OUT", "--tempo", "0" }, 2, "--tempo 0: out of range" },
    { { "IN", "--out", "OUT", "--tail", "-1" }, 2, "--tail -1: out of range" },
    { { "IN", "--out", "OUT", "--format", "flac", "--depth", "float" }, 2, "FLAC holds 16 or 24 bits" },
    { { "IN", "--out", "OUT", "--format", "mp3" }, 2, "mp3" },
    { { "IN", "--out", "OUT", "--jobs", "0" }, 2, "--jobs 0: at least 1" },
    { { "IN", "--out", "OUT", "--sheet", "OUT/sheet.txt" }, 2, "the name must end in .csv or .json" },
    { { "IN", "--out", "OUT", "--preset", "FILE" }, 2, "This is not a Quenmara preset: " },
    { { "IN", "missing.wav", "--out", "OUT" }, 1, "cannot read " },
    { { "FILE", "--out", "OUT" }, 1, "cannot read " },
    { { "QUAD", "--out", "OUT" }, 1, "has 4 channels; only mono and stereo files can be rendered" },
    { { "IN", "--out", "FILE/renders" }, 1, "cannot create the output folder " },
    { { "IN", "--out", "EXISTING" }, 1, "already exists (--force replaces it)" },
    { { "IN", "--out", "OUT", "--sheet", "nowhere/sheet.csv" }, 1, "its folder does not exist" },
};

TEST (RenderToolErrors, EachRefusalIsOneLineANonZeroExitAndNothingWritten)
{
    ScratchFolder scratch;
    const auto input = scratch / "in/dry.wav";
    input.getParentDirectory().createDirectory();
    quenmara::test::writeAudio (input, quenmara::test::bursts (2, 0.1));
    auto quad = quenmara::test::bursts (2, 0.1);
    quad.channels = 4;
    quenmara::test::writeAudio (scratch / "quad.wav", quad);
    (scratch / "file.wav").replaceWithText ("not audio at all");
    (scratch / "existing/dry_quenmara.wav").getParentDirectory().createDirectory();
    (scratch / "existing/dry_quenmara.wav").replaceWithText ("keep me");

    for (const auto& refusal : refusals)
    {
        std::vector<std::string> arguments;
        juce::String shown;
        for (const auto& argument : refusal.arguments)
        {
            auto a = juce::String (argument).replace ("EXISTING", scratch.path ("existing")).replace ("OUT", scratch.path ("out"))
                         .replace ("IN", input.getFullPathName()).replace ("FILE", scratch.path ("file.wav"))
                         .replace ("QUAD", scratch.path ("quad.wav"));
            arguments.push_back (a.toStdString());
            shown << argument << " ";
        }
        SCOPED_TRACE (shown);

        const auto run = runTool (arguments);
        EXPECT_EQ (run.status, refusal.status);
        EXPECT_EQ (run.out, "");
        EXPECT_EQ (run.err.rfind ("quenmara-render: ", 0), 0u) << run.err;
        EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE (run.err.find (refusal.message), std::string::npos) << run.err;
        EXPECT_FALSE ((scratch / "out").exists()) << "a refused run made its output folder";
        EXPECT_EQ ((scratch / "existing/dry_quenmara.wav").loadFileAsString(), "keep me");
        EXPECT_EQ (quenmara::test::filesIn (scratch / "existing").joinIntoString (" "), "dry_quenmara.wav");
    }
}

TEST (RenderToolErrors, HelpListsEveryOptionWithAnExample)
{
    const auto run = runTool ({ "--help" });
    EXPECT_EQ (run.status, 0);
    EXPECT_EQ (run.err, "");
    // Each option's own entry: its line of names, and the lines of text up to the next one.
    std::vector<std::pair<juce::StringArray, juce::String>> entries;
    for (const auto& line : juce::StringArray::fromLines (juce::String (run.out)))
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWith ("-"))
            entries.push_back ({ juce::StringArray::fromTokens (trimmed.upToFirstOccurrenceOf (" ", false, false), ",", ""), trimmed });
        else if (! entries.empty())
            entries.back().second << " " << trimmed;
    }

    for (const auto* option : { "--out", "--recursive", "--preset", "--set", "--tempo", "--fate", "--seeds", "--chaos", "--tail",
                                "--format", "--depth", "--sheet", "--jobs", "--quiet", "--force" })
    {
        const auto entry = std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.first.contains (option); });
        ASSERT_NE (entry, entries.end()) << option << " is missing from:\n" << run.out;
        EXPECT_TRUE (entry->second.contains ("e.g. " + juce::String (option))) << entry->second;
    }
    EXPECT_NE (run.out.find ("Examples:"), std::string::npos);

    EXPECT_EQ (runTool ({ "--version" }).out, std::string ("quenmara-render ") + JucePlugin_VersionString + "\n");
}

// The tool reads its arguments and writes its outputs, and touches nothing of the user's:
// no data folder, deck, Deck Builder or preset folder appears in a fresh home.
TEST (RenderToolErrors, ARunLeavesTheHomeFolderAsItWas)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "dry.wav", quenmara::test::bursts (2, 0.2));
    const quenmara::test::TemporaryHome home;
    const auto before = quenmara::test::filesIn (home.getHome());

    const auto run = runTool ({ scratch.argument ("dry.wav"), "--out", scratch.argument ("out"), "--seeds", "1..2", "--sheet",
                                scratch.argument ("out/sheet.json"), "--quiet" });
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (quenmara::test::filesIn (home.getHome()), before);
    EXPECT_TRUE (juce::File (home.getHome().getFullPathName() + "/Documents").findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

// Stopped part way through a file, the run leaves neither the output nor its temporary
// file behind, and says how far it came.
TEST (RenderToolErrors, AnInterruptedRunLeavesNoHalfFile)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "long.wav", quenmara::test::bursts (2, 30.0));
    const auto out = scratch / "out";
    std::atomic<bool> stop { false };

    // Waits until the render is under way, shown by its temporary file, then stops it.
    std::thread interrupter ([&]
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while (juce::Time::getMillisecondCounter() < giveUp
               && out.findChildFiles (juce::File::findFiles, false, ".long_quenmara.wav.*").isEmpty())
            juce::Thread::sleep (1);
        stop = true;
    });
    const auto run = quenmara::test::runTool ({ scratch.argument ("long.wav"), "--out", out.getFullPathName().toStdString(), "--quiet" }, stop);
    interrupter.join();

    EXPECT_EQ (run.status, quenmara::render::exitInterrupted);
    EXPECT_NE (run.err.find ("interrupted: 0 of 1 outputs were written"), std::string::npos) << run.err;
    EXPECT_EQ (quenmara::test::filesIn (out).joinIntoString (" "), "");
}
// A disk that fills up part way through a file: the output it was to replace stays as it
// was, nothing half written is left, and the run says which file failed.
TEST (RenderToolErrors, ADiskThatFillsUpLeavesTheOutputsAsTheyWere)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "dry.wav", quenmara::test::bursts (2, 2.0));
    (scratch / "out").createDirectory();
    (scratch / "out/dry_quenmara.wav").replaceWithText ("an earlier render");
    const auto before = quenmara::test::snapshotOf (scratch / "out");

    quenmara::test::ToolRun run;
    {
        // A quarter of what the float output needs.
        const quenmara::test::ScopedFileSizeLimit diskFull (200 * 1024);
        ASSERT_TRUE (diskFull.isActive());
        run = runTool ({ scratch.argument ("dry.wav"), "--out", scratch.argument ("out"), "--force", "--quiet" });
    }

    EXPECT_EQ (run.status, quenmara::render::exitFailed);
    EXPECT_NE (run.err.find ("cannot write " + scratch.argument ("out/dry_quenmara.wav")), std::string::npos) << run.err;
    EXPECT_EQ (quenmara::test::differences (before, quenmara::test::snapshotOf (scratch / "out")), "");
}
// A float file may hold infinities or NaNs, which would run round the feedback loop for
// good: such a file is refused, not rendered into noise.
TEST (RenderToolErrors, AnInputThatIsNotNumbersIsRefusedAndNothingWritten)
{
    for (const auto broken : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (broken);
        ScratchFolder scratch;
        auto input = quenmara::test::bursts (2, 0.2);
        input.samples[1001] = broken;
        quenmara::test::writeAudio (scratch / "broken.wav", input);

        const auto run = runTool ({ scratch.argument ("broken.wav"), "--out", scratch.argument ("out"), "--quiet" });
        EXPECT_EQ (run.status, quenmara::render::exitFailed);
        EXPECT_NE (run.err.find ("gave samples that are not numbers"), std::string::npos) << run.err;
        EXPECT_EQ (quenmara::test::filesIn (scratch / "out").joinIntoString (" "), "");
    }
}
} // namespace
