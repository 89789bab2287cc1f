// The deck files the user acts on from the window: the import with its backups, a
// custom deck, going back to the editable deck, and the watch on the file in use.

#include <gtest/gtest.h>

#include "DeckTestHelpers.h"
#include "DiskFaults.h"
#include "TemporaryHome.h"
#include "TestSupport.h"
#include "deck/DeckFiles.h"

using namespace quenmara::test;
namespace deckfiles = quenmara::deckfiles;

namespace
{
juce::File editableDeck() { return SortilDeck::getUserIdeasFile(); }
juce::File backupFolder() { return editableDeck().getSiblingFile ("Backups"); }

void writeFile (const juce::File& file, const juce::String& text, const char* lineEnd = "\n")
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text, false, false, lineEnd));
}

// Rewrites a file as another program would, its time moved on by whole seconds so that
// the change shows whatever the file system's clock resolution.
void saveOver (const juce::File& file, const juce::String& text)
{
    const auto before = file.getLastModificationTime();
    writeFile (file, text);
    ASSERT_TRUE (file.setLastModificationTime (juce::jmax (before, juce::Time::getCurrentTime()) + juce::RelativeTime::seconds (2)));
}

std::vector<std::string> idsOf (const char* letters)
{
    std::vector<std::string> ids;
    for (const auto& [id, text] : lettered (letters))
        ids.push_back (id.toStdString());
    return ids;
}

// A home whose editable deck is in use, with three cards drawn and one stepped back.
struct EditableDeckInUse
{
    EditableDeckInUse()
    {
        writeFile (editableDeck(), text);
        juce::String error;
        EXPECT_TRUE (deck.loadFromFile (editableDeck(), error, false, false)) << error;
        for (int i = 0; i < 3; ++i)
            deck.drawNext();
        deck.stepBack();
    }

    TemporaryHome home;
    const juce::String text = deckJson (lettered ("abcdef"));
    SortilDeck deck;
};

// 14 March 2025, 09:15:02 local time.
const juce::Time importTime (2025, 2, 14, 9, 15, 2);

TEST (DeckFiles, EachImportKeepsTheDeckItReplacesInABackupOfItsOwn)
{
    EditableDeckInUse scene;

    // Three imports within one second: every deck replaced stays somewhere.
    struct Import { const char* letters; const char* backup; juce::String backedUp; };
    const Import imports[] {
        { "xy", "QuenmaraIdeas-20250314-091502.json", scene.text },
        { "pq", "QuenmaraIdeas-20250314-091502-2.json", deckJson (lettered ("xy")) },
        { "mn", "QuenmaraIdeas-20250314-091502-3.json", deckJson (lettered ("pq")) },
    };

    for (const auto& i : imports)
    {
        SCOPED_TRACE (i.letters);
        // Any extension will do, and Windows line ends are written as "\n".
        const auto file = scene.home.getHome().getChildFile (juce::String (i.letters) + ".txt");
        writeFile (file, deckJson (lettered (i.letters)), "\r\n");

        juce::String error;
        ASSERT_TRUE (deckfiles::importDeck (scene.deck, file, error, importTime)) << error;
        EXPECT_EQ (backupFolder().getChildFile (i.backup).loadFileAsString(), i.backedUp);
        EXPECT_EQ (editableDeck().loadFileAsString(), deckJson (lettered (i.letters)));

        // The imported cards are in use, from the editable deck, with a fresh history;
        // the watch takes the import's own write for no change.
        EXPECT_EQ (ideaIds (scene.deck), idsOf (i.letters));
        EXPECT_EQ (scene.deck.getSource().file, editableDeck());
        EXPECT_FALSE (scene.deck.getSource().isCustom);
        EXPECT_EQ (scene.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { -1, 0 }));
        EXPECT_FALSE (deckfiles::reloadIfChangedOnDisk (scene.deck));
    }
    EXPECT_EQ (backupFolder().getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST (DeckFiles, AnImportWithoutAnEditableDeckWritesOneAndBacksUpNothing)
{
    TemporaryHome home;
    SortilDeck deck;
    const auto file = home.getHome().getChildFile ("deck.json");
    writeFile (file, deckJson (lettered ("xyz")));

    juce::String error;
    ASSERT_TRUE (deckfiles::importDeck (deck, file, error, importTime)) << error;
    EXPECT_EQ (editableDeck().loadFileAsString(), deckJson (lettered ("xyz")));
    EXPECT_FALSE (backupFolder().exists());
    EXPECT_EQ (deck.getSource().file, editableDeck());
}

TEST (DeckFiles, RefusedDecksChangeNeitherTheDeckNorAnyFile)
{
    struct Case
    {
        const char* what;
        const char* fileName;
        const char* content; // nullptr: no such file
        bool import;
        const char* message;
    };
    const Case cases[] {
        { "import of a missing file", "gone.json", nullptr, true, "The selected deck does not exist." },
        { "import refused by the loader", "bad.json", "{ \"ideas\": [ { \"id\": \"x\", \"text\": \"X\" }, { \"text\": \"no id\" } ] }",
          true, "Idea 2 has no 'id'." },
        { "custom deck missing", "gone.json", nullptr, false, "The selected custom deck does not exist." },
        { "custom deck not JSON", "deck.txt", "{ \"ideas\": [ { \"id\": \"x\", \"text\": \"X\" } ] }", false,
          "Please select a JSON deck file." },
        { "custom deck refused by the loader", "list.json", "[ 1, 2 ]", false, "The JSON root must be an object." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditableDeckInUse scene;
        const auto file = scene.home.getHome().getChildFile (c.fileName);
        if (c.content != nullptr)
            writeFile (file, c.content);
        const auto deckBefore = describe (scene.deck);
        const auto filesBefore = snapshotOf (scene.home.getHome());

        juce::String error;
        EXPECT_FALSE (c.import ? deckfiles::importDeck (scene.deck, file, error, importTime)
                               : deckfiles::loadCustomDeck (scene.deck, file, error));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (describe (scene.deck), deckBefore);
        EXPECT_EQ (differences (filesBefore, snapshotOf (scene.home.getHome())), "");
    }
}

TEST (DeckFiles, AnImportTheDiskCannotTakeStaysInThisInstanceAndLeavesEveryFileWhole)
{
    for (const auto room : std::initializer_list<rlim_t> { 0, 16, 60 })
    {
        SCOPED_TRACE (juce::String (static_cast<juce::int64> (room)) + " bytes of room");
        EditableDeckInUse scene;
        writeFile (backupFolder().getChildFile ("QuenmaraIdeas-20250101-000000.json"), "an earlier backup");
        const auto file = scene.home.getHome().getChildFile ("import.json");
        writeFile (file, deckJson (lettered ("xyz")));
        // The first turn at the editable deck leaves its lock file for good, full disk or not.
        ASSERT_TRUE (SortilDeck::FileTurn (editableDeck()).isHeld());
        const auto before = snapshotOf (scene.home.getHome());

        juce::String error;
        bool imported = true, limited = false;
        {
            // Nothing in here may report to the test output: it could be a file too.
            const ScopedFileSizeLimit fullDisk (room);
            limited = fullDisk.isActive();
            imported = deckfiles::importDeck (scene.deck, file, error, importTime);
        }

        ASSERT_TRUE (limited);
        EXPECT_FALSE (imported);
        EXPECT_EQ (error, "The deck was loaded but could not be written to:\n" + editableDeck().getFullPathName());
        EXPECT_EQ (differences (before, snapshotOf (scene.home.getHome())), "");
        EXPECT_EQ (ideaIds (scene.deck), idsOf ("xyz"));
    }
}

TEST (DeckFiles, ACustomDeckServesThisInstanceUntilTheEditableDeckIsReloaded)
{
    EditableDeckInUse scene;
    const auto drawn = scene.deck.getPosition().historyIds;

    // Letter case of the extension does not matter; "a" and "b" are in both decks.
    const auto custom = scene.home.getHome().getChildFile ("Downloads/deck.JSON");
    writeFile (custom, deckJson (lettered ("abz")));
    juce::String error;
    ASSERT_TRUE (deckfiles::loadCustomDeck (scene.deck, custom, error)) << error;
    EXPECT_EQ (scene.deck.getSource().file, custom);
    EXPECT_TRUE (scene.deck.getSource().isCustom);
    EXPECT_EQ (scene.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { -1, 0 }));

    for (int i = 0; i < 3; ++i)
        scene.deck.drawNext();
    auto expected = scene.deck.getPosition().historyIds;
    expected.removeString ("z");

    // Back to the editable deck, keeping the entries it has cards for.
    ASSERT_TRUE (deckfiles::reloadEditableDeck (scene.deck, error)) << error;
    EXPECT_EQ (scene.deck.getSource().file, editableDeck());
    EXPECT_FALSE (scene.deck.getSource().isCustom);
    EXPECT_EQ (ideaIds (scene.deck), idsOf ("abcdef"));
    EXPECT_EQ (scene.deck.getPosition().historyIds, expected);

    // Without an editable deck there is nothing to go back to.
    ASSERT_TRUE (editableDeck().deleteFile());
    const auto before = describe (scene.deck);
    EXPECT_FALSE (deckfiles::reloadEditableDeck (scene.deck, error));
    EXPECT_EQ (error, "The user ideas JSON file does not exist.");
    EXPECT_EQ (describe (scene.deck), before);
}

TEST (DeckFiles, TheWatchReloadsEachNewVersionOnceAndSkipsABrokenOne)
{
    EditableDeckInUse scene;
    const auto history = scene.deck.getPosition();
    EXPECT_FALSE (deckfiles::reloadIfChangedOnDisk (scene.deck));

    saveOver (editableDeck(), deckJson ({ { "a", "Card a, revised." }, { "b", "Card b." }, { "c", "Card c." },
                                          { "d", "Card d." }, { "e", "Card e." }, { "f", "Card f." } }));
    EXPECT_TRUE (deckfiles::reloadIfChangedOnDisk (scene.deck));
    EXPECT_FALSE (deckfiles::reloadIfChangedOnDisk (scene.deck));
    EXPECT_EQ (scene.deck.getIdeas()[0].text, "Card a, revised.");
    EXPECT_EQ (scene.deck.getPosition().historyIds, history.historyIds);
    EXPECT_EQ (scene.deck.getPosition().historyIndex, history.historyIndex);

    // A version caught half-written changes nothing and is not read again ...
    saveOver (editableDeck(), "{ \"ideas\": [ { \"id\": \"a\", ");
    EXPECT_FALSE (deckfiles::reloadIfChangedOnDisk (scene.deck));
    EXPECT_EQ (scene.deck.getIdeas()[0].text, "Card a, revised.");
    const auto brokenTime = editableDeck().getLastModificationTime();
    writeFile (editableDeck(), scene.text);
    ASSERT_TRUE (editableDeck().setLastModificationTime (brokenTime));
    EXPECT_FALSE (deckfiles::reloadIfChangedOnDisk (scene.deck));

    // ... until the file changes once more.
    saveOver (editableDeck(), scene.text);
    EXPECT_TRUE (deckfiles::reloadIfChangedOnDisk (scene.deck));
    EXPECT_EQ (scene.deck.getIdeas()[0].text, "Card a.");
}

TEST (DeckFiles, ChooserAndRevealPointAtWhatExists)
{
    for (const bool haveDownloads : { false, true })
    {
        TemporaryHome home;
        const auto downloads = home.getHome().getChildFile ("Downloads");
        if (haveDownloads)
        {
            ASSERT_TRUE (downloads.createDirectory());
        }
        EXPECT_EQ (deckfiles::chooserStartFolder(), haveDownloads ? downloads : editableDeck().getParentDirectory());
    }

    for (const bool haveEditableDeck : { false, true })
    {
        TemporaryHome home;
        if (haveEditableDeck)
            writeFile (editableDeck(), deckJson (lettered ("a")));
        EXPECT_EQ (deckfiles::editableDeckToReveal(), haveEditableDeck ? editableDeck() : editableDeck().getParentDirectory());
    }
}
} // namespace
