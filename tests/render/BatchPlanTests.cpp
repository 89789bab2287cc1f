// Which files a run reads and writes, settled before anything renders.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/BatchPlan.h"

namespace
{
using namespace quenmara::render;

TEST (BatchPlan, OutputsAreNamedFromTheInputAndTheSeedAndListInSeedOrder)
{
    // Only the last extension is dropped, so the dot inside kick.drum survives. Without a seed the
    // name ends in _quenmara instead of a fate number.
    const juce::File kick ("/in/kick.drum.wav");
    EXPECT_EQ (outputName (kick, 42, FileType::wav), "kick.drum_fate0042.wav");
    EXPECT_EQ (outputName (kick, 0, FileType::flac), "kick.drum_fate0000.flac");
    EXPECT_EQ (outputName (kick, std::nullopt, FileType::wav), "kick.drum_quenmara.wav");

    juce::StringArray names;
    // Padding to four digits makes text order equal number order; unpadded, 10 and 1000 would both
    // sort before 9.
    for (const auto seed : { 9999, 100, 9, 10, 1000 })
        names.add (outputName (kick, seed, FileType::wav));
    auto sorted = names;
    sorted.sort (false);
    EXPECT_EQ (sorted.joinIntoString (" "),
               "kick.drum_fate0009.wav kick.drum_fate0010.wav kick.drum_fate0100.wav kick.drum_fate1000.wav kick.drum_fate9999.wav");
}

// Builds an input folder with audio, text, hidden and nested files. They are all empty, so what
// gets collected here depends on name and place, not on content.
struct Tree
{
    Tree()
    {
        for (const auto* name : { "b.flac", "a.wav", "notes.txt", ".hidden.wav", "sub/c.aiff", "sub/deeper/d.wav", "~tilde.wav" })
        {
            const auto file = scratch / ("in/" + juce::String (name));
            file.getParentDirectory().createDirectory();
            file.create();
        }
    }

    // Gives each input as path@subfolder: a.wav@ lies at the top, sub/c.aiff@sub one level down. A
    // refusal returns an empty array and leaves its reason in error.
    juce::StringArray collect (const std::vector<juce::String>& arguments, bool recursive, juce::String& error)
    {
        std::vector<InputFile> inputs;
        juce::StringArray found;
        if (collectInputs (arguments, recursive, inputs, error))
            for (const auto& input : inputs)
                found.add (input.file.getRelativePathFrom (scratch / "in") + "@" + input.subfolder);
        return found;
    }

    quenmara::test::ScratchFolder scratch;
};

// When only the folder is named, notes.txt and .hidden.wav are left out. In the last call
// notes.txt comes in by its own name, and a.wav, already found through the folder, keeps its first
// place when it is named again.
TEST (BatchPlan, AFolderGivesItsAudioFilesAndItsSubfoldersOnlyWhenRecursive)
{
    Tree tree;
    juce::String error;
    const auto in = tree.scratch.path ("in");
    // In natural order, as a file manager lists them.
    EXPECT_EQ (tree.collect ({ in }, false, error).joinIntoString (" "), "~tilde.wav@ a.wav@ b.flac@");
    EXPECT_EQ (tree.collect ({ in }, true, error).joinIntoString (" "),
               "~tilde.wav@ a.wav@ b.flac@ sub/c.aiff@sub sub/deeper/d.wav@sub/deeper");

    // A file named outright is taken whatever its name says, and only once however often
    // it is named.
    EXPECT_EQ (tree.collect ({ in + "/notes.txt", in, in + "/a.wav" }, false, error).joinIntoString (" "),
               "notes.txt@ ~tilde.wav@ a.wav@ b.flac@");
}

TEST (BatchPlan, ArgumentsThatGiveNothingToRenderAreRefused)
{
    Tree tree;
    (tree.scratch / "empty").createDirectory();
    (tree.scratch / "only-text/readme.txt").getParentDirectory().createDirectory();
    (tree.scratch / "only-text/readme.txt").create();

    struct Case
    {
        const char* argument;
        bool recursive;
        // A part of the message, which must also contain the full path of the argument. The
        // only-text case runs without recursion, so its message can point to --recursive.
        const char* error;
    };
    for (const auto& c : { Case { "missing.wav", false, "cannot read " }, Case { "empty", true, "no audio files in " },
                           Case { "only-text", false, "(--recursive looks in its subfolders)" } })
    {
        SCOPED_TRACE (c.argument);
        juce::String error;
        EXPECT_TRUE (tree.collect ({ tree.scratch.path (c.argument) }, c.recursive, error).isEmpty());
        EXPECT_TRUE (error.contains (c.error)) << error;
        EXPECT_TRUE (error.contains (tree.scratch.path (c.argument))) << error;
    }
}

TEST (BatchPlan, OutputsThatWouldMeetAreRefused)
{
    quenmara::test::ScratchFolder scratch;
    const auto out = scratch / "out";
    const std::vector<std::optional<int>> seeds { 1, 2 };

    struct Case
    {
        std::vector<const char*> inputs; // relative to the scratch folder; "out/" ones sit in the output folder
        const char* error;
    };
    // With seeds 1 and 2, the first pair both give out/kick_fate0001.wav, as neither input has a
    // subfolder. The second pair differs only in folderless extension, which the output name
    // drops. In the third, a/kick.wav with seed 2 gives exactly the path of the other input.
    const Case cases[] {
        { { "a/kick.wav", "b/kick.wav" }, "would both be written to " },
        { { "a/kick.wav", "a/kick.flac" }, "would both be written to " },
        { { "a/kick.wav", "out/kick_fate0002.wav" }, "is an input; it would be written over" },
    };
    for (const auto& c : cases)
    {
        std::vector<InputFile> inputs;
        for (const auto* name : c.inputs)
            inputs.push_back ({ scratch / name, {} });
        std::vector<PlannedOutput> outputs;
        juce::String error;
        EXPECT_FALSE (planOutputs (inputs, seeds, out, FileType::wav, outputs, error));
        EXPECT_TRUE (error.contains (c.error)) << error;
    }

    // Subfolders keep outputs of equally named files apart.
    std::vector<InputFile> inputs { { scratch / "a/kick.wav", "a" }, { scratch / "b/kick.wav", "b" } };
    std::vector<PlannedOutput> outputs;
    juce::String error;
    ASSERT_TRUE (planOutputs (inputs, seeds, out, FileType::wav, outputs, error)) << error;
    // Two inputs times two seeds. The last entry is the second input with the second seed, so its
    // index into inputs is 1 and its path goes through that input's subfolder b.
    ASSERT_EQ (outputs.size(), 4u);
    EXPECT_EQ (outputs[3].file, out.getChildFile ("b/kick_fate0002.wav"));
    EXPECT_EQ (outputs[3].input, 1u);
    EXPECT_EQ (outputs[3].seed, 2);
}
} // namespace
