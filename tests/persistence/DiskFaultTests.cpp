// Disks that refuse: folders that cannot be made, and a disk that fills up in the middle
// of a write. The user is told what the operation's message says, or nothing, and every
// file already on disk stays exactly as it was: no file lost, none half-written, no
// temporary left behind.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "DiskFaults.h"
#include "ProcessorHarness.h"
#include "deckbuilder/DeckBuilder.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "persistence/DataFolder.h"
#include "persistence/EditorSettings.h"

using namespace quenmara::test;
namespace deckbuilder = quenmara::deckbuilder;

namespace
{
// Says the browser started, and starts none.
struct NoBrowser
{
    deckbuilder::ScopedDocumentOpener scope { [] (const juce::String&) { return true; } };
};

const juce::String userDeckText =
    "{\n  \"format\": \"Quenmara Ideas\",\n  \"version\": 1,\n  \"description\": \"Mine\",\n  \"ideas\": [\n"
    "    { \"id\": \"QM-000001\", \"text\": \"Abolish the obvious hierarchy, twice.\" },\n"
    "    { \"id\": \"MINE-1\", \"text\": \"Sing the bass line.\" }\n  ]\n}\n";

const juce::String importedDeckText =
    "{\n  \"ideas\": [ { \"id\": \"IMPORTED-1\", \"text\": \"Start from the end.\" } ]\n}\n";

juce::File userDeckFile() { return SortilDeck::getUserIdeasFile(); }
juce::File presetFile (const juce::String& name) { return quenmara::UserPresets::getDirectory().getChildFile (name + ".qmpreset"); }

void writeFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk()) << file.getFullPathName();
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n")) << file.getFullPathName();
}

std::vector<juce::String> ideaIdsOf (const SortilDeck& deck)
{
    std::vector<juce::String> ids;
    for (const auto& idea : deck.getIdeas())
        ids.push_back (idea.id);
    return ids;
}

// The empty lock file that the first turn at the editable deck leaves in the data folder
// for good, as an earlier start would have.
void leaveTurnLockFile()
{
    const SortilDeck::FileTurn turn;
    ASSERT_TRUE (turn.isHeld());
}

// What one case works with; the processor is made only by cases that need one, since
// making it writes the editable deck.
struct Scene
{
    TemporaryHome home;
    SortilDeck deck;
    std::unique_ptr<QuenmaraAudioProcessor> processor;

    QuenmaraAudioProcessor& plugin()
    {
        if (processor == nullptr)
            processor = std::make_unique<QuenmaraAudioProcessor>();
        return *processor;
    }
};

juce::String savePreset (QuenmaraAudioProcessor& processor, const juce::String& name)
{
    juce::String error;
    processor.saveUserPreset (name, error);
    return error;
}

struct DiskFullCase
{
    const char* name;
    // Room left on the disk, in bytes; each is tried on its own, from nothing to most of
    // what the write needs.
    std::vector<rlim_t> roomLeft;
    // What already stands on disk, written while there is room.
    std::function<void (Scene&)> before;
    // The write that meets the full disk. Returns what the user is told; a step that
    // must fail but claims success says so instead.
    std::function<juce::String (Scene&)> write;
    // The message the user must see, or empty for a write that fails silently.
    std::function<juce::String()> message;
    // What the failed write must leave in memory.
    std::function<void (Scene&)> afterFailure;
    // With room again, the same write goes through.
    std::function<void (Scene&)> withRoomAgain;
};

const std::vector<DiskFullCase>& diskFullCases()
{
    static const std::vector<DiskFullCase> cases {
        { "settings file",
          { 0, 16 },
          [] (Scene&) { writeFile (quenmara::getSettingsFile(), R"({"editorWidth": 1200, "editorHeight": 925, "theme": "dark"})"); },
          [] (Scene&) { quenmara::rememberEditorSize ({ 1400, 1079 }); return juce::String(); },
          [] { return juce::String(); },
          [] (Scene&) {},
          [] (Scene&)
          {
              quenmara::rememberEditorSize ({ 1400, 1079 });
              EXPECT_EQ (quenmara::getSettingsFile().loadFileAsString(),
                         R"({"editorWidth": 1400, "editorHeight": 1079, "theme": "dark"})");
          } },

        { "preset saved over",
          { 0, 16, 1000 },
          [] (Scene& s)
          {
              setParameter (s.plugin(), quenmara::ParamIds::mix, 0.2f);
              ASSERT_EQ (savePreset (s.plugin(), "Dub"), "");
              ASSERT_EQ (savePreset (s.plugin(), "Other"), "");
              setParameter (s.plugin(), quenmara::ParamIds::mix, 0.9f);
          },
          [] (Scene& s) { return savePreset (s.plugin(), "Dub"); },
          [] { return "Could not write the preset:\n" + presetFile ("Dub").getFullPathName(); },
          [] (Scene& s) { EXPECT_EQ (s.plugin().getCurrentPresetName(), "Other"); },
          [] (Scene& s)
          {
              EXPECT_EQ (savePreset (s.plugin(), "Dub"), "");
              EXPECT_EQ (s.plugin().getCurrentPresetName(), "Dub");
              const auto saved = juce::parseXML (presetFile ("Dub"));
              ASSERT_NE (saved, nullptr);
              const auto* mix = saved->getChildByAttribute ("id", "mix");
              ASSERT_NE (mix, nullptr);
              EXPECT_NEAR (mix->getDoubleAttribute ("value"), 0.9, 1.0e-6);
          } },

        { "new preset",
          { 0, 16 },
          [] (Scene& s)
          {
              s.plugin();
              ASSERT_TRUE (quenmara::UserPresets::getDirectory().createDirectory().wasOk());
          },
          [] (Scene& s) { return savePreset (s.plugin(), "Fresh"); },
          [] { return "Could not write the preset:\n" + presetFile ("Fresh").getFullPathName(); },
          [] (Scene& s) { EXPECT_EQ (s.plugin().getCurrentPresetName(), ""); },
          [] (Scene& s) { EXPECT_EQ (savePreset (s.plugin(), "Fresh"), ""); } },

        // The factory cards the user's deck lacks make the merged file larger than any room left.
        { "editable deck merged with new factory cards",
          { 0, 16, 20000, 60000 },
          [] (Scene&)
          {
              writeFile (userDeckFile(), userDeckText);
              leaveTurnLockFile();
          },
          [] (Scene& s)
          {
              s.deck.loadAtStartup (SortilDeck::getFactoryDeckText());
              return juce::String();
          },
          [] { return juce::String(); },
          [] (Scene& s)
          {
              // The user's file, unmerged, is the deck in use.
              EXPECT_EQ (ideaIdsOf (s.deck), (std::vector<juce::String> { "QM-000001", "MINE-1" }));
              EXPECT_EQ (s.deck.getSource().file, userDeckFile());
              EXPECT_NE (s.deck.getCurrentId(), "");
          },
          [] (Scene&)
          {
              SortilDeck later;
              later.loadAtStartup (SortilDeck::getFactoryDeckText());
              EXPECT_EQ (later.getNumIdeas(), 838);
              EXPECT_EQ (later.getSource().file, userDeckFile());
          } },

        { "editable deck copied on the first run",
          { 0, 16, 20000, 60000 },
          [] (Scene&)
          {
              ASSERT_TRUE (userDeckFile().getParentDirectory().createDirectory().wasOk());
              leaveTurnLockFile();
          },
          [] (Scene& s)
          {
              s.deck.loadAtStartup (SortilDeck::getFactoryDeckText());
              return juce::String();
          },
          [] { return juce::String(); },
          [] (Scene& s)
          {
              EXPECT_EQ (s.deck.getNumIdeas(), 837);
              EXPECT_NE (s.deck.getCurrentId(), "");
          },
          [] (Scene&)
          {
              SortilDeck later;
              later.loadAtStartup (SortilDeck::getFactoryDeckText());
              EXPECT_EQ (userDeckFile().loadFileAsString(), SortilDeck::getFactoryDeckText());
              EXPECT_EQ (later.getSource().file, userDeckFile());
          } },

        // A page and README the user edited are due to be put back.
        { "Deck Builder page and README",
          { 0, 16, 1000 },
          [] (Scene&)
          {
              writeFile (deckbuilder::getPageFile(), "<p>my page</p>");
              writeFile (deckbuilder::getFolder().getChildFile ("README.txt"), "my notes");
          },
          [] (Scene&)
          {
              deckbuilder::deploy();
              return juce::String();
          },
          [] { return juce::String(); },
          [] (Scene&) {},
          [] (Scene&)
          {
              deckbuilder::deploy();
              EXPECT_EQ (deckbuilder::getPageFile().getSize(), BinaryData::QuenmaraDeckBuilder_htmlSize);
              EXPECT_EQ (deckbuilder::getFolder().getChildFile ("README.txt").getSize(), BinaryData::DeckBuilderREADME_txtSize);
          } },

        { "Deck Builder hand-off",
          { 0, 16, 20000 },
          [] (Scene& s)
          {
              s.deck.loadAtStartup (SortilDeck::getFactoryDeckText());
              deckbuilder::deploy();
              writeFile (deckbuilder::getHandOffFile(), "window.QUENMARA_CURRENT_DECK = null;\n");
          },
          [] (Scene& s)
          {
              const NoBrowser browser;
              juce::String error;
              deckbuilder::open (s.deck, error);
              return error;
          },
          [] { return juce::String(); },
          [] (Scene&) {},
          [] (Scene& s)
          {
              const NoBrowser browser;
              juce::String error;
              EXPECT_TRUE (deckbuilder::open (s.deck, error)) << error;
              const auto handOff = deckbuilder::getHandOffFile().loadFileAsString();
              EXPECT_TRUE (handOff.startsWith ("/* Written by Quenmara"));
              EXPECT_TRUE (handOff.contains ("QM-000837"));
          } },

        // The import (a deck made the default) backs up the editable deck, then writes over it.
        { "import over the editable deck, with its backup",
          { 0, 16, 60 },
          [] (Scene&)
          {
              writeFile (userDeckFile(), userDeckText);
              writeFile (userDeckFile().getSiblingFile ("Backups/QuenmaraIdeas-20250314-091502.json"), "an earlier backup");
          },
          [] (Scene&)
          {
              juce::String claims;
              if (quenmara::copyFileAtomically (userDeckFile(), userDeckFile().getSiblingFile ("Backups/QuenmaraIdeas-20250314-091502.json")))
                  claims << "the backup was made. ";
              if (quenmara::replaceFileWithText (userDeckFile(), importedDeckText))
                  claims << "the import was written.";
              return claims;
          },
          [] { return juce::String(); },
          [] (Scene&) {},
          [] (Scene&)
          {
              const auto backup = userDeckFile().getSiblingFile ("Backups/QuenmaraIdeas-20250314-091502.json");
              EXPECT_TRUE (quenmara::copyFileAtomically (userDeckFile(), backup));
              EXPECT_TRUE (quenmara::replaceFileWithText (userDeckFile(), importedDeckText));
              EXPECT_EQ (backup.loadFileAsString(), userDeckText);
              EXPECT_EQ (userDeckFile().loadFileAsString(), importedDeckText);
          } },
    };
    return cases;
}
} // namespace

TEST (DiskFull, AWriteThatCannotFinishLeavesEveryFileAsItWas)
{
    for (const auto& c : diskFullCases())
    {
        for (const auto room : c.roomLeft)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (static_cast<juce::int64> (room)) + " bytes of room");
            Scene scene;
            c.before (scene);
            const auto before = snapshotOf (scene.home.getHome());

            juce::String told;
            bool limited = false;
            {
                // Nothing in here may report to the test output: it could be a file too.
                const ScopedFileSizeLimit fullDisk (room);
                limited = fullDisk.isActive();
                told = c.write (scene);
            }

            ASSERT_TRUE (limited);
            EXPECT_EQ (told, c.message());
            EXPECT_EQ (differences (before, snapshotOf (scene.home.getHome())), "");
            c.afterFailure (scene);
            c.withRoomAgain (scene);
        }
    }
}

//==============================================================================
// Root ignores permission bits, so a folder is made unwritable here by something else
// standing where it has to go.
TEST (UnwritableFolders, AFileWhereTheDataFolderBelongsLeavesThePluginWorkingAndSaysOnlyWhatItMust)
{
    TemporaryHome home;
    const auto dataFolder = quenmara::getQuenmaraDataFolder();
    writeFile (dataFolder, "not a folder");
    const auto before = snapshotOf (home.getHome());

    QuenmaraAudioProcessor processor;
    processor.deployDeckBuilder();
    quenmara::rememberEditorSize ({ 1400, 1079 });

    // The factory deck plays, with a card on show; nothing is said at start.
    EXPECT_EQ (processor.deck.getNumIdeas(), 837);
    EXPECT_NE (processor.getCurrentSortilId(), "");
    EXPECT_EQ (processor.deck.getSource().file, userDeckFile());
    EXPECT_FALSE (processor.deck.getSource().isCustom);
    EXPECT_EQ (quenmara::getOpeningEditorSize ({}).width, quenmara::defaultEditorWidth);

    const NoBrowser browser;
    juce::String error;
    EXPECT_FALSE (processor.openDeckBuilder (error));
    EXPECT_EQ (error, "The Deck Builder could not be written to:\n" + deckbuilder::getFolder().getFullPathName());

    EXPECT_EQ (differences (before, snapshotOf (home.getHome())), "");

    // Presets live elsewhere and still work.
    EXPECT_TRUE (processor.saveUserPreset ("Still here", error)) << error;
    EXPECT_TRUE (presetFile ("Still here").existsAsFile());
}

TEST (UnwritableFolders, AFolderWhereAFileBelongsIsLeftAsItIs)
{
    struct Case
    {
        const char* name;
        juce::File (*inTheWay)();
    };
    const Case cases[] {
        { "the editable deck", userDeckFile },
        { "the hand-off", deckbuilder::getHandOffFile },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        deckbuilder::deploy();
        writeFile (c.inTheWay().getChildFile ("the user's.txt"), "keep");

        // One opening first, so that the hand-off written below holds the same bytes as
        // this one wherever it can be written at all.
        {
            QuenmaraAudioProcessor first;
            const NoBrowser browser;
            juce::String error;
            ASSERT_TRUE (first.openDeckBuilder (error)) << error;
        }
        const auto before = snapshotOf (home.getHome());

        QuenmaraAudioProcessor processor;
        EXPECT_EQ (processor.deck.getNumIdeas(), 837);
        EXPECT_NE (processor.getCurrentSortilId(), "");

        const NoBrowser browser;
        juce::String error;
        EXPECT_TRUE (processor.openDeckBuilder (error)) << error;
        EXPECT_EQ (differences (before, snapshotOf (home.getHome())), "");
    }
}
