#include "EditorBehaviourSupport.h"

#include "FakeOpener.h"
#include "deck/DeckFiles.h"
#include "persistence/DataFolder.h"

using Access = EditorTestAccess;
using quenmara::test::deckText;
using quenmara::test::DesktopStandIn;
using quenmara::test::EditorRig;
using quenmara::test::entriesOf;
using quenmara::test::header;
using quenmara::test::item;
using quenmara::test::separator;
using quenmara::test::tick;

namespace
{
using Cards = std::vector<std::pair<juce::String, juce::String>>;

// The usual content for a deck to load or import. Its three ids and their order are written out in
// several expectations, and the panel summaries count 3 cards, so a change here has to be carried
// through to those.
const Cards importedCards { { "i1", "First imported" }, { "i2", "Second imported" }, { "i3", "Third imported" } };

// Asked for on every call instead of kept in a constant, so that the path is the one in force
// while the calling test's rig exists.
juce::File editableDeck() { return SortilDeck::getUserIdeasFile(); }
// Worked out here from the editable deck's folder, independently of the import code, so a backup
// put anywhere else fails the tests.
juce::File backupFolder() { return editableDeck().getParentDirectory().getChildFile ("Backups"); }

// Files directly in the folder, sorted because a directory listing has no promised order. A folder
// that doesn't exist gives an empty list, which is what tests expect where no backup was made.
juce::Array<juce::File> backups()
{
    auto files = backupFolder().findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

// Keeps the deck's own order, so comparing two of these lists checks the order of the cards as
// well as which there are.
juce::StringArray ideaIds (const SortilDeck& deck)
{
    juce::StringArray ids;
    for (const auto& idea : deck.getIdeas())
        ids.add (idea.id);
    return ids;
}

// The menu is built anew for each call, so the text reflects the deck in use now. If the first
// entry is missing or isn't a header, the placeholder is returned and shows up in the failed
// comparison.
juce::String headerOf (const QuenmaraAudioProcessorEditor& editor)
{
    const auto entries = entriesOf (Access::editDeckMenu (editor));
    return entries.empty() || ! entries[0].header ? juce::String ("(no header)") : entries[0].text;
}

// The user picks `file` in the chooser the editor opened last.
void pick (DesktopStandIn& desktop, const juce::File& file)
{
    // A fatal assertion leaves only this helper and not the test that called it. It still protects
    // the next line, since back() on an empty list is undefined.
    ASSERT_FALSE (desktop.fileChoices.empty());
    // The callback is copied before it is called, because it may lead to another chooser being
    // recorded, and a growing list would move the element it was running from.
    auto onResult = desktop.fileChoices.back().onResult;
    onResult (file);
}

// The user picks `file` to import and, asked whether it may replace the editable deck,
// answers yes.
void importConfirmed (QuenmaraAudioProcessorEditor& editor, DesktopStandIn& desktop, const juce::File& file)
{
    Access::chooseDeckMenuItem (editor, 6);
    // Counted rather than assumed to be zero, so that the helper also works when earlier boxes are
    // still in the list, as with two imports in a row. The question itself stays in the list
    // afterwards, and callers that expect no boxes must clear it.
    const auto boxesBefore = desktop.messageBoxes.size();
    pick (desktop, file);
    ASSERT_EQ (desktop.messageBoxes.size(), boxesBefore + 1);
    ASSERT_EQ (desktop.messageBoxes.back().title(), "Replace editable deck?");
    desktop.messageBoxes.back().press ("Import");
}

// The deck in use as the panel names it while no card is on show.
juce::String summaryOf (const juce::File& file, int cards)
{
    // For deck.JSON with 3 cards this gives two lines: the file name, then "3 cards", a middle dot
    // and "click to draw". The dot is built from its character code, so the result doesn't depend
    // on the encoding of the source.
    return file.getFileName() + "\n" + juce::String (cards) + " cards " + juce::String::charToString (0x00b7) + " click to draw";
}

// Long enough for any machine to run a shell script, however loaded: the tests wait for
// what they check and only ever fail on this.
constexpr int patientWaitMs = 20000;

TEST (EditorDeck, ACustomDeckIsUsedUntilReloadReturnsToTheEditableDeck)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    // A copy taken while the editable deck is in use. Loading the custom deck replaces the ideas
    // in memory, and the ids and the count are needed after that.
    const auto editable = p.deck.getIdeas();
    ASSERT_GE (editable.size(), 2);

    // Two cards the editable deck has too, and one of its own; upper-case extension.
    const auto downloads = rig.home.getHome().getChildFile ("Downloads");
    const auto custom = downloads.getChildFile ("deck.JSON");
    quenmara::test::saveOver (custom, deckText ({ { editable[0].id, "Shared one" }, { editable[1].id, "Shared two" }, { "own", "Its own" } }));

    quenmara::test::rightClick (Access::reloadDeckButton (editor));
    ASSERT_EQ (desktop.fileChoices.size(), 1u);
    pick (desktop, custom);

    EXPECT_TRUE (desktop.messageBoxes.empty());
    EXPECT_EQ (p.deck.getSource().file, custom);
    EXPECT_TRUE (p.deck.getSource().isCustom);
    EXPECT_EQ (headerOf (editor), "Custom deck active");
    // A fresh history: no card on show yet, nowhere to step; the panel names the deck.
    EXPECT_EQ (p.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { -1, 0 }));
    EXPECT_FALSE (Access::previousCardButton (editor).isEnabled());
    EXPECT_EQ (Access::cardDisplay (editor).getDescription(), summaryOf (custom, 3));

    // Draws build up a history in the custom deck, so that the reload below has something to carry
    // over. Straight after loading there is none, and nothing could be seen to survive.
    for (int i = 0; i < 3; ++i)
        Access::cardDisplay (editor).onClick();
    const auto drawn = p.deck.getPosition().historyIds;
    ASSERT_EQ (drawn.size(), 3);

    // Back to the editable deck, keeping the cards it has.
    quenmara::test::leftClick (Access::reloadDeckButton (editor));
    EXPECT_TRUE (desktop.messageBoxes.empty());
    EXPECT_EQ (p.deck.getSource().file, editableDeck());
    EXPECT_FALSE (p.deck.getSource().isCustom);
    EXPECT_EQ (headerOf (editor), "Editable deck active");
    // The history keeps its order and loses just the id that the editable deck lacks. Had the
    // draws been A, own, B, the reload would leave A, B.
    auto expected = drawn;
    expected.removeString ("own");
    EXPECT_EQ (p.deck.getPosition().historyIds, expected);
    EXPECT_EQ (p.deck.getIdeas().size(), editable.size());
    EXPECT_EQ (Access::cardDisplay (editor).getDescription(), p.deck.getCurrentText());
    EXPECT_NE (p.deck.getCurrentText(), juce::String());
}

TEST (EditorDeck, ChoosersStartInDownloadsOrElseBesideTheEditableDeck)
{
    for (const bool haveDownloads : { false, true })
    {
        // A new rig for each pass gives each a home folder of its own, so the pass without
        // Downloads can't be affected by the one that creates it.
        EditorRig rig;
        DesktopStandIn desktop;
        auto& editor = rig.open();
        const auto downloads = rig.home.getHome().getChildFile ("Downloads");
        if (haveDownloads)
        {
            ASSERT_TRUE (downloads.createDirectory());
        }

        // Entry 4 loads a custom deck and entry 6 imports one. Neither chooser is answered, so
        // both requests stay in the list in the order they were made.
        Access::chooseDeckMenuItem (editor, 4);
        Access::chooseDeckMenuItem (editor, 6);
        ASSERT_EQ (desktop.fileChoices.size(), 2u);

        const auto start = haveDownloads ? downloads : editableDeck().getParentDirectory();
        // Compared as a whole, so any further flag, such as one for several files or for saving,
        // would fail the test.
        const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        for (const auto& [choice, title] : { std::pair { &desktop.fileChoices[0], "Load a custom Quenmara deck" },
                                             std::pair { &desktop.fileChoices[1], "Import a deck as your default Quenmara deck" } })
        {
            EXPECT_EQ (choice->request.title, title);
            EXPECT_EQ (choice->request.startFolder, start) << haveDownloads;
            EXPECT_EQ (choice->request.pattern, "*.json");
            EXPECT_EQ (choice->request.flags, flags);
        }
    }
}

TEST (EditorDeck, RefusedCustomDecksChangeNothingAndSayWhy)
{
    // The content column has two special values: null writes a valid deck under the given name,
    // and "(absent)" writes no file at all. Anything else is written as it stands.
    struct Case { const char* fileName; const char* content; juce::String message; };
    const Case cases[] {
        { "deck.txt", nullptr, "Could not load the custom deck:\nPlease select a JSON deck file." },
        { "missing.json", "(absent)", "Could not load the custom deck:\nThe selected custom deck does not exist." },
        { "list.json", "[ 1, 2 ]", "Could not load the custom deck:\nThe JSON root must be an object." },
        { "empty.json", "{ \"ideas\": [] }", "Could not load the custom deck:\nNo valid ideas were found. Each idea needs a unique 'id' and non-empty 'text'." },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();
        const auto file = rig.home.getHome().getChildFile (c.fileName);
        // The cards are valid here, so the name deck.txt is the only reason left to refuse the
        // file.
        if (c.content == nullptr)
            quenmara::test::saveOver (file, deckText (importedCards));
        else if (juce::String (c.content) != "(absent)")
            quenmara::test::saveOver (file, c.content);

        // Position and source are both taken before the choice. Together they show that a refusal
        // neither moved the history nor switched decks.
        const auto position = p.deck.getPosition();
        const auto source = p.deck.getSource();
        Access::chooseDeckMenuItem (editor, 4);
        pick (desktop, file);

        ASSERT_EQ (desktop.messageBoxes.size(), 1u) << c.fileName;
        EXPECT_EQ (desktop.messageBoxes[0].message(), c.message);
        EXPECT_EQ (desktop.messageBoxes[0].title(), "Quenmara");
        EXPECT_EQ (p.deck.getPosition(), position) << c.fileName;
        EXPECT_EQ (p.deck.getSource(), source) << c.fileName;
    }

    // Cancelling the chooser does nothing at all.
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    const auto position = p.deck.getPosition();
    quenmara::test::rightClick (Access::reloadDeckButton (editor));
    // An empty File is what a cancelled chooser hands back. It must be told apart from a chosen
    // file that doesn't exist, which does bring up a message.
    pick (desktop, juce::File());
    EXPECT_TRUE (desktop.messageBoxes.empty());
    EXPECT_EQ (p.deck.getPosition(), position);
}

TEST (EditorDeck, ReloadWithoutAUsableEditableDeckSaysWhy)
{
    struct Case { const char* what; const char* content; juce::String message; };
    const Case cases[] {
        { "missing", nullptr, "Could not reload the default deck:\nThe user ideas JSON file does not exist." },
        { "broken", "{ \"ideas\": 3 }", "Could not reload the default deck:\nThe JSON file must contain an 'ideas' array." },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();
        if (c.content == nullptr)
        {
            ASSERT_TRUE (editableDeck().deleteFile());
        }
        else
            quenmara::test::saveOver (editableDeck(), c.content);
        // Read after the file has been removed or broken but before the reload. The deck in memory
        // still has its cards, and a failed reload has to leave them there.
        const auto ids = ideaIds (p.deck);

        quenmara::test::leftClick (Access::reloadDeckButton (editor));
        ASSERT_EQ (desktop.messageBoxes.size(), 1u) << c.what;
        EXPECT_EQ (desktop.messageBoxes[0].message(), c.message);
        EXPECT_EQ (ideaIds (p.deck), ids) << c.what;
    }
}

TEST (EditorDeck, ImportMakesTheDeckEveryonesDefaultAndBacksUpTheOldOne)
{
    for (const bool hadEditableDeck : { true, false })
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();
        // Read before the file may be deleted, because the backup is later compared with this
        // text. In the pass without an editable deck it isn't used.
        const auto previous = editableDeck().loadFileAsString();
        if (! hadEditableDeck)
        {
            ASSERT_TRUE (editableDeck().deleteFile());
        }

        // Any extension will do for an import, and Windows line ends become "\n".
        const auto file = rig.home.getHome().getChildFile ("from a friend.txt");
        quenmara::test::saveOver (file, deckText (importedCards, "\r\n"));
        if (hadEditableDeck)
        {
            importConfirmed (editor, desktop, file);
            // Removes the answered question, so that the check for an empty list below means that
            // no error was reported in either pass.
            desktop.messageBoxes.clear();
        }
        else
        {
            // Nothing to replace, so nothing to ask.
            Access::chooseDeckMenuItem (editor, 6);
            pick (desktop, file);
        }

        EXPECT_TRUE (desktop.messageBoxes.empty()) << hadEditableDeck;
        EXPECT_EQ (ideaIds (p.deck), juce::StringArray ({ "i1", "i2", "i3" }));
        // The file was written with "\r\n" and is compared with the "\n" form, so this covers both
        // the cards and the conversion of line ends.
        EXPECT_EQ (editableDeck().loadFileAsString(), deckText (importedCards, "\n"));
        EXPECT_EQ (p.deck.getSource().file, editableDeck());
        EXPECT_FALSE (p.deck.getSource().isCustom);
        EXPECT_EQ (headerOf (editor), "Editable deck active");

        const auto made = backups();
        if (hadEditableDeck)
        {
            ASSERT_EQ (made.size(), 1);
            // Named by the second it was taken: QuenmaraIdeas-YYYYMMDD-HHMMSS.json
            const auto stamp = made[0].getFileName().fromFirstOccurrenceOf ("QuenmaraIdeas-", false, false).upToLastOccurrenceOf (".json", false, false);
            // Eight digits of date, a hyphen and six digits of time make 8 + 1 + 6 = 15
            // characters, which puts the hyphen at index 8.
            EXPECT_EQ (stamp.length(), 15) << made[0].getFileName();
            EXPECT_EQ (stamp.indexOfChar ('-'), 8) << made[0].getFileName();
            EXPECT_TRUE (stamp.containsOnly ("0123456789-")) << made[0].getFileName();
            EXPECT_EQ (made[0].loadFileAsString(), previous);
        }
        else
        {
            EXPECT_TRUE (made.isEmpty());
        }

        // The file now on disk is the one in use: the watch sees no change in it.
        Access::cardDisplay (editor).onClick();
        // A card is drawn first so that the position holds a history. Had the import left the
        // watch thinking the file was new, the deck would be read again during these ticks, and
        // that is what the comparison looks for.
        const auto position = p.deck.getPosition();
        tick (editor, CardPanel::deckPollEveryTicks);
        EXPECT_EQ (p.deck.getPosition(), position);
    }
}

TEST (EditorDeck, ImportsWithinOneSecondKeepEveryBackup)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    const auto original = editableDeck().loadFileAsString();

    // Backups already taken this second and the next two stay as they are.
    ASSERT_TRUE (backupFolder().createDirectory());
    const auto now = juce::Time::getCurrentTime();
    juce::Array<juce::File> earlier;
    for (int s = 0; s < 3; ++s)
    {
        // Takes the names an import would choose now and in the next two seconds. If it is
        // 10:00:00, the names ending in 100000, 100001 and 100002 exist already, so imports that
        // run within that time meet a name in use even if the clock moves on.
        const auto name = "QuenmaraIdeas-" + (now + juce::RelativeTime::seconds (s)).formatted ("%Y%m%d-%H%M%S") + ".json";
        earlier.add (backupFolder().getChildFile (name));
        ASSERT_TRUE (earlier.getLast().replaceWithText ("earlier backup " + juce::String (s)));
    }

    const auto first = rig.home.getHome().getChildFile ("first.json");
    const auto second = rig.home.getHome().getChildFile ("second.json");
    quenmara::test::saveOver (first, deckText (importedCards));
    quenmara::test::saveOver (second, deckText ({ { "s1", "Second deck" } }));
    for (const auto& file : { first, second })
        importConfirmed (editor, desktop, file);
    // The boxes are never cleared in this test, so two means one question per import and no error
    // from either.
    ASSERT_EQ (desktop.messageBoxes.size(), 2u);
    EXPECT_EQ (ideaIds (p.deck), juce::StringArray ({ "s1" }));

    for (int s = 0; s < 3; ++s)
        EXPECT_EQ (earlier[s].loadFileAsString(), "earlier backup " + juce::String (s));

    // Each import backed up the deck it replaced, under a name of its own.
    juce::StringArray newBackups;
    // Backups are told apart by file and then compared by content, since the names chosen for the
    // new ones depend on the clock.
    for (const auto& f : backups())
        if (! earlier.contains (f))
            newBackups.add (f.loadFileAsString());
    EXPECT_EQ (newBackups.size(), 2);
    // The first import replaced the original deck and the second replaced the first import, so
    // these two texts must be in the backups. The deck with the single card is the one in use and
    // has no backup.
    EXPECT_TRUE (newBackups.contains (original));
    EXPECT_TRUE (newBackups.contains (deckText (importedCards)));
}

TEST (EditorDeck, RefusedImportsLeaveTheDeckAndItsFileAlone)
{
    struct Case { const char* what; juce::String message; };
    const Case cases[] {
        { "missing", "Could not import the deck:\nThe selected deck does not exist." },
        { "refused", "Could not import the deck:\nIdea 2 has no 'id'." },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();
        const auto file = rig.home.getHome().getChildFile ("import.json");
        // The first idea is valid and the second has no id, so this also shows that a deck is
        // refused as a whole and not loaded in part. The message counts ideas from 1. In the other
        // case no file is written.
        if (juce::String (c.what) == "refused")
            quenmara::test::saveOver (file, "{ \"ideas\": [ { \"id\": \"x\", \"text\": \"X\" }, { \"text\": \"no id\" } ] }");
        const auto bytes = editableDeck().loadFileAsString();
        const auto position = p.deck.getPosition();

        Access::chooseDeckMenuItem (editor, 6);
        pick (desktop, file);
        // One box, and it is the error: the file is checked before the question about replacing
        // the deck is asked.
        ASSERT_EQ (desktop.messageBoxes.size(), 1u) << c.what;
        EXPECT_EQ (desktop.messageBoxes[0].message(), c.message);
        EXPECT_EQ (p.deck.getPosition(), position) << c.what;
        EXPECT_EQ (editableDeck().loadFileAsString(), bytes) << c.what;
        EXPECT_TRUE (backups().isEmpty()) << c.what;
    }
}

TEST (EditorDeck, AnImportThatCannotBeWrittenStaysInThisInstanceAndSaysSo)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    // A folder, not empty, where the editable deck belongs: nothing can replace it.
    ASSERT_TRUE (editableDeck().deleteFile());
    // A directory now has the deck's name. The file put inside keeps it from being removed like an
    // empty one, so the write fails whatever rights the user running the tests has.
    ASSERT_TRUE (editableDeck().createDirectory());
    ASSERT_TRUE (editableDeck().getChildFile ("keep").replaceWithText ("x"));
    const auto file = rig.home.getHome().getChildFile ("import.json");
    quenmara::test::saveOver (file, deckText (importedCards));

    Access::chooseDeckMenuItem (editor, 6);
    pick (desktop, file);

    // The only box is the error. There was no deck file to replace, so no question came first.
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    EXPECT_EQ (desktop.messageBoxes[0].message(),
               "Could not import the deck:\nThe deck was loaded but could not be written to:\n" + editableDeck().getFullPathName());
    // Loading into memory comes through even though saving failed, so this instance goes on with
    // the imported cards.
    EXPECT_EQ (ideaIds (p.deck), juce::StringArray ({ "i1", "i2", "i3" }));
    EXPECT_TRUE (editableDeck().isDirectory());
}

TEST (EditorDeck, MenuNamesTheDeckInUseAndListsItsEntries)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    // The ids don't follow the order on screen: 6 stands before 5, and there is a separator
    // between them. Other tests choose entries by id, so moving an entry is harmless to them,
    // while renumbering one is not.
    const std::vector<quenmara::test::MenuEntry> entries {
        header ("Editable deck active"),
        item (1, "Open Deck Builder"),
        item (2, "Show deck file"),
        item (3, "Show Deck Builder folder"),
        item (4, "Load a custom deck (this instance only)..."),
        item (6, "Import a deck as my default deck..."),
        separator(),
        item (5, "Quenmara deck page (web)"),
    };
    // Compares the entries one by one with their flags, so a disabled or ticked entry fails as
    // surely as a wrong text.
    EXPECT_EQ (entriesOf (Access::editDeckMenu (editor)), entries);

    const auto custom = rig.home.getHome().getChildFile ("custom.json");
    quenmara::test::saveOver (custom, deckText (importedCards));
    juce::String error;
    // Loaded straight into the deck, past the menu, to show that the header follows the deck's
    // state and not the action that led to it.
    ASSERT_TRUE (p.deck.loadFromFile (custom, error, false, true)) << error;
    EXPECT_EQ (headerOf (editor), "Custom deck active");

    // A right-click shows it over the editor, by the button.
    quenmara::test::rightClick (Access::editDeckButton (editor));
    auto* menu = quenmara::test::findMenuWindow (&editor);
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (editor.getLocalBounds().contains (menu->getBounds()));

    // The last entry, chosen from the keyboard.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The menu reports the choice through the message loop, so the page is recorded only after
    // this.
    quenmara::test::dispatchPendingMessages();
    ASSERT_EQ (desktop.webPages.size(), 1u);
    EXPECT_EQ (desktop.webPages[0].toString (true), "https://corvanthe.audio/quenmara/decks");
    EXPECT_EQ (quenmara::test::findMenuWindow (&editor), nullptr);
}

TEST (EditorDeck, MenuEntriesRevealAndOpenWhatTheyName)
{
    for (const bool haveEditableDeck : { true, false })
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& editor = rig.open();
        if (! haveEditableDeck)
        {
            ASSERT_TRUE (editableDeck().deleteFile());
        }

        Access::chooseDeckMenuItem (editor, 2);
        Access::chooseDeckMenuItem (editor, 3);
        // In the order of the two calls above. Without a deck file to point at, entry 2 falls back
        // to the folder it would be in, while entry 3 doesn't depend on the deck.
        const std::vector<juce::File> expected { haveEditableDeck ? editableDeck() : editableDeck().getParentDirectory(),
                                                 quenmara::deckbuilder::getFolder() };
        EXPECT_EQ (desktop.revealed, expected) << haveEditableDeck;

        Access::chooseDeckMenuItem (editor, 1);
        ASSERT_EQ (desktop.documentsOpened.size(), 1u);
        EXPECT_EQ (desktop.documentsOpened[0], quenmara::deckbuilder::getPageFile().getFullPathName());
        EXPECT_TRUE (desktop.messageBoxes.empty());
    }
}

TEST (EditorDeck, EditDeckOpensTheDeckBuilderOrSaysWhyNot)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& editor = rig.open();

    quenmara::test::leftClick (Access::editDeckButton (editor));
    ASSERT_EQ (desktop.documentsOpened.size(), 1u);
    EXPECT_EQ (desktop.documentsOpened[0], quenmara::deckbuilder::getPageFile().getFullPathName());
    EXPECT_TRUE (desktop.messageBoxes.empty());

    desktop.documentsOpen = false;
    quenmara::test::leftClick (Access::editDeckButton (editor));
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    EXPECT_EQ (desktop.messageBoxes[0].message(),
               "Could not open the Deck Builder in the default browser:\n" + quenmara::deckbuilder::getPageFile().getFullPathName());
}

TEST (EditorDeck, ImportAsksBeforeReplacingTheEditableDeckAndNamesTheBackupItKeeps)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    const auto previous = editableDeck().loadFileAsString();
    const auto ids = ideaIds (p.deck);
    const auto file = rig.home.getHome().getChildFile ("friend.json");
    quenmara::test::saveOver (file, deckText (importedCards));

    // Cancel has to come first: it leaves deck, file and backups as they were, so the same
    // expectations hold at the start of the second pass. After Import they no longer would.
    for (const juce::String answer : { "Cancel", "Import" })
    {
        Access::chooseDeckMenuItem (editor, 6);
        pick (desktop, file);
        ASSERT_EQ (desktop.messageBoxes.size(), 1u) << answer;
        // A copy, because the list is cleared on the next line while the question is still to be
        // read and answered.
        const auto question = desktop.messageBoxes[0];
        desktop.messageBoxes.clear();
        EXPECT_EQ (question.title(), "Replace editable deck?");
        EXPECT_EQ (question.buttons(), juce::StringArray ({ "Import", "Cancel" }));
        // The last line of the question is the full path of the backup to be made. It is kept so
        // that the file found after Import can be compared with the one promised.
        const auto named = question.message().fromLastOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (question.message().startsWith ("Make \"friend.json\" the default deck of every instance?")) << question.message();
        EXPECT_EQ (juce::File (named).getParentDirectory(), backupFolder()) << question.message();

        // Nothing happens before the answer.
        EXPECT_EQ (editableDeck().loadFileAsString(), previous);
        EXPECT_EQ (ideaIds (p.deck), ids);

        question.press (answer);
        if (answer == "Cancel")
        {
            EXPECT_EQ (editableDeck().loadFileAsString(), previous);
            EXPECT_EQ (ideaIds (p.deck), ids);
            EXPECT_TRUE (backups().isEmpty());
        }
        else
        {
            EXPECT_EQ (editableDeck().loadFileAsString(), deckText (importedCards));
            EXPECT_EQ (ideaIds (p.deck), juce::StringArray ({ "i1", "i2", "i3" }));
            // Exactly one backup, at the very path named in the question. The cancelled pass left
            // none behind to add to it.
            EXPECT_EQ (backups(), juce::Array<juce::File> ({ juce::File (named) }));
            EXPECT_EQ (juce::File (named).loadFileAsString(), previous);
        }
        EXPECT_TRUE (desktop.messageBoxes.empty()) << answer;
    }
}

TEST (EditorDeck, EveryDeckActionLeavesACardOrTheDeckInUseOnShow)
{
    struct Case
    {
        const char* what;
        std::function<void (QuenmaraAudioProcessorEditor&, DesktopStandIn&, const juce::File& deckFile)> act;
        // True where the new deck shares no ids with the old history, so that no card is on show
        // afterwards. Reloading the same editable deck keeps the history and the card.
        bool freshHistory;
    };
    const Case cases[] {
        { "reload", [] (auto& editor, auto&, auto&) { quenmara::test::leftClick (Access::reloadDeckButton (editor)); }, false },
        { "custom deck", [] (auto& editor, auto& desktop, auto& deckFile)
          {
              Access::chooseDeckMenuItem (editor, 4);
              pick (desktop, deckFile);
          }, true },
        { "import", [] (auto& editor, auto& desktop, auto& deckFile) { importConfirmed (editor, desktop, deckFile); }, true },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();
        const auto deckFile = rig.home.getHome().getChildFile ("cards.json");
        quenmara::test::saveOver (deckFile, deckText (importedCards));
        auto& display = Access::cardDisplay (editor);

        c.act (editor, desktop, deckFile);
        // The import leaves its answered question in the list, and this test is only about the
        // panel.
        desktop.messageBoxes.clear();

        if (c.freshHistory)
        {
            // No card on show yet: the deck now in use and how to draw from it.
            EXPECT_TRUE (display.isShowingMessage()) << c.what;
            // The file name is taken from the deck's source, because it differs by case: a custom
            // deck is used from where it is, while an import ends up in the editable deck's file.
            EXPECT_EQ (display.getDescription(), summaryOf (p.deck.getSource().file, 3)) << c.what;
        }
        else
        {
            EXPECT_FALSE (display.isShowingMessage()) << c.what;
            EXPECT_EQ (display.getDescription(), p.deck.getCurrentText()) << c.what;
        }
        EXPECT_NE (display.getDescription(), juce::String()) << c.what;

        // The timer keeps it, and a click draws a card of the deck in use.
        tick (editor, CardPanel::deckPollEveryTicks);
        EXPECT_EQ (display.isShowingMessage(), c.freshHistory) << c.what;
        display.onClick();
        EXPECT_FALSE (display.isShowingMessage()) << c.what;
        EXPECT_EQ (display.getDescription(), p.deck.getCurrentText()) << c.what;
        EXPECT_TRUE (ideaIds (p.deck).contains (p.getCurrentSortilId())) << c.what;
    }
}

TEST (EditorDeck, AnEditableDeckThatCouldNotBeReadIsToldInThePanelUntilTheUserMovesOn)
{
    struct Case
    {
        const char* what;
        std::function<void (QuenmaraAudioProcessorEditor&, DesktopStandIn&, const juce::File& customDeck)> moveOn;
    };
    const Case cases[] {
        { "draws a card", [] (auto& editor, auto&, auto&) { Access::cardDisplay (editor).onClick(); } },
        { "reloads the deck", [] (auto& editor, auto&, auto&) { quenmara::test::leftClick (Access::reloadDeckButton (editor)); } },
        { "loads a custom deck", [] (auto& editor, auto& desktop, auto& customDeck)
          {
              Access::chooseDeckMenuItem (editor, 4);
              pick (desktop, customDeck);
          } },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        DesktopStandIn desktop;
        // The processor starts over a deck it cannot read.
        quenmara::test::saveOver (editableDeck(), "{ \"ideas\": 3 }");
        // The rig's first processor was created before the file was broken, so it is replaced by
        // one that meets the broken file at start. This has to happen before the editor is opened,
        // since an editor refers to its processor.
        rig.processor = std::make_unique<QuenmaraAudioProcessor>();
        auto& p = *rig.processor;
        const auto problem = p.deck.getEditableDeckProblem();
        ASSERT_TRUE (problem.contains (editableDeck().getFullPathName())) << problem;
        ASSERT_TRUE (problem.contains ("The JSON file must contain an 'ideas' array.")) << problem;

        auto& editor = rig.open();
        auto& display = Access::cardDisplay (editor);
        EXPECT_TRUE (display.isShowingMessage()) << c.what;
        EXPECT_EQ (display.getDescription(), problem) << c.what;

        // It stays, in the panel and not in a box, however long the window is open.
        tick (editor, 2 * CardPanel::deckPollEveryTicks);
        EXPECT_EQ (display.getDescription(), problem) << c.what;
        EXPECT_TRUE (desktop.messageBoxes.empty()) << c.what;

        const auto customDeck = rig.home.getHome().getChildFile ("custom.json");
        quenmara::test::saveOver (customDeck, deckText (importedCards));
        // For the reload the file is still broken, so that case can't succeed in reading it. It
        // counts as moving on all the same: the panel must drop the message even then.
        c.moveOn (editor, desktop, customDeck);
        // The file's full path marks the message. Other panel texts give at most the file name, so
        // looking for the path tells them apart without fixing what is shown instead.
        EXPECT_FALSE (display.getDescription().contains (editableDeck().getFullPathName())) << c.what;
        EXPECT_NE (display.getDescription(), juce::String()) << c.what;

        // Said once: a window opened later shows the cards.
        rig.close();
        auto& reopened = rig.open();
        // The same processor serves the second window, so this checks that the message was put
        // away for good and not just hidden in the window that was closed.
        EXPECT_FALSE (Access::cardDisplay (reopened).getDescription().contains (editableDeck().getFullPathName())) << c.what;
        // The file is the user's to repair; nothing wrote over it.
        EXPECT_EQ (editableDeck().loadFileAsString(), "{ \"ideas\": 3 }") << c.what;
    }
}

TEST (EditorDeck, OpenersAreReapedAndABrowserThatCannotStartIsReported)
{
    EditorRig rig;
    DesktopStandIn desktop (DesktopStandIn::Openers::launched);
    auto& editor = rig.open();
    const auto page = quenmara::deckbuilder::getPageFile().getFullPathName();
    // Keeps the message loop running while it waits, because a failed opener is reported through
    // messages and plain sleeping would never let them through.
    const auto waitFor = [] (const std::function<bool()>& condition)
    { return quenmara::test::dispatchMessagesUntil (condition, patientWaitMs); };

    {
        // The block ends this opener's life before the failing ones below are created, so that two
        // fakes are never in place together.
        const quenmara::test::FakeOpener opening;
        // Children that exist already are noted first, so that only those started by the clicks
        // below are waited for.
        const auto before = quenmara::test::childProcesses();
        quenmara::test::leftClick (Access::editDeckButton (editor));
        for (const int item : { 2, 3, 5 })
            Access::chooseDeckMenuItem (editor, item);

        // Both conditions are needed. Four targets show that each opener ran, and no children left
        // shows that each was collected after it ended, since a finished process that nobody waits
        // for stays in the table as defunct.
        ASSERT_TRUE (waitFor ([&] { return opening.targets().size() == 4 && quenmara::test::childProcessesSince (before).empty(); }))
            << opening.targets().joinIntoString (", ") << "; defunct: " << quenmara::test::defunct (quenmara::test::childProcessesSince (before));
        // They run side by side, so in any order.
        auto targets = opening.targets();
        targets.sort (false);
        // Entry 2 hands over the folder that holds the deck and not the deck file. Both lists are
        // sorted by the same rule, so the comparison ignores the order in which the processes
        // finished.
        juce::StringArray expected { page, editableDeck().getParentDirectory().getFullPathName(),
                                     quenmara::deckbuilder::getFolder().getFullPathName(), CardPanel::deckPageAddress };
        expected.sort (false);
        EXPECT_EQ (targets, expected);
        // Delivers what is still queued before the check that follows. A late error message would
        // otherwise go unseen.
        quenmara::test::dispatchPendingMessages();
        EXPECT_TRUE (desktop.messageBoxes.empty());
    }

    // xdg-open with no browser to hand the page to: the user learns where the page is.
    for (const auto behaviour : { quenmara::test::FakeOpener::Behaviour::exitsWith, quenmara::test::FakeOpener::Behaviour::missing })
    {
        // The wait below ends at the first box in the list, so one left from the previous pass
        // would end it at once and be checked in place of the new one.
        desktop.messageBoxes.clear();
        const quenmara::test::FakeOpener failing (behaviour, 3);
        quenmara::test::leftClick (Access::editDeckButton (editor));
        ASSERT_TRUE (waitFor ([&] { return ! desktop.messageBoxes.empty(); }));
        EXPECT_EQ (desktop.messageBoxes[0].message(), "Could not open the Deck Builder in the default browser:\n" + page);
        EXPECT_EQ (desktop.messageBoxes.size(), 1u);
    }
}
} // namespace
