/*
 * Checks what happens to the user's deck file and the deck in memory when a deck or a whole
 * processor starts up. loadAtStartup takes the factory text, creates the user file when there is
 * none, merges missing factory cards into a file that is tied to the factory, and falls back to
 * the factory deck when the file cannot be read. Each outcome is checked on both sides: the bytes,
 * ids and modification time on disk, and the cards, source and problem text in the deck. The
 * processor tests at the end cover construction with the embedded factory deck and the link
 * between drawing and the fate parameter.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "DeckTestHelpers.h"
#include "ProcessorHarness.h"
#include "SmallStack.h"
#include "plugin/QuenmaraAudioProcessor.h"

using namespace quenmara::test;

namespace
{
const IdeaList factoryIdeas { { "QM-000001", "Abolish the obvious hierarchy." },
                              { "QM-000002", "Accelerate the least important part." },
                              { "QM-000003", "Begin where the last take ended." },
                              { "QM-000004", "Listen from the next room." } };

// A later version than the user files below carry, so that the merge visibly copies it.
const juce::String factoryText =
    deckJson (factoryIdeas, "\"description\": \"Factory.\"").replace ("\"version\": 2", "\"version\": 3");

// Compares raw bytes rather than text, so that a changed line ending or an added byte order mark
// counts as a difference.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Reads the ids from the disk, in file order and independently of the deck's own loader. The
// result is empty when the root has no "ideas" array, and a card without an id contributes an
// empty string.
std::vector<std::string> fileIdeaIds (const juce::File& file)
{
    std::vector<std::string> ids;
    const auto root = juce::JSON::parse (file);
    const auto ideas = root.getProperty ("ideas", {});
    if (ideas.isArray())
        for (const auto& idea : *ideas.getArray())
            ids.push_back (idea.getProperty ("id", {}).toString().toStdString());
    return ids;
}

// The state after a start: exactly one card has been drawn, it is the first of the order, and the
// position already points past it. A start that drew twice or none at all fails here.
void expectACardShowing (const SortilDeck& deck)
{
    EXPECT_EQ (deck.getPosition().historyIds.size(), 1);
    EXPECT_EQ (deck.getPosition().historyIndex, 0);
    EXPECT_EQ (deck.getPosition().deckPosition, 1);
    EXPECT_EQ (deck.getPosition().historyIds[0], deck.getPosition().deckIds[0]);
    EXPECT_TRUE (deck.getCurrentText().isNotEmpty());
}
} // namespace

TEST (DeckStartup, FirstRunCopiesTheFactoryTextExactly)
{
    TemporaryHome home;
    SortilDeck deck;
    const auto userFile = deck.getUserIdeasFile();
    // Guards the real user's deck: the path must lie under the temporary home before anything is
    // written. The folder must not exist yet either, so the start has to create it.
    ASSERT_TRUE (userFile.isAChildOf (home.getHome()));
    ASSERT_FALSE (userFile.getParentDirectory().exists());

    deck.loadAtStartup (factoryText);

    EXPECT_EQ (bytesOf (userFile), juce::MemoryBlock (factoryText.toRawUTF8(), factoryText.getNumBytesAsUTF8()));
    EXPECT_EQ (ideaIds (deck), fileIdeaIds (userFile));
    EXPECT_EQ (deck.getSource().file, userFile);
    // The source keeps the file time in milliseconds, read after the write, so that it matches the
    // file as it now stands.
    EXPECT_EQ (deck.getSource().modifiedTime, userFile.getLastModificationTime().toMilliseconds());
    EXPECT_FALSE (deck.getSource().isCustom);
    EXPECT_NE (deck.getPosition().baseSeed, 0);
    expectACardShowing (deck);
}

TEST (DeckStartup, MergesNewFactoryCardsOnlyIntoDecksThatWantThem)
{
    struct Case
    {
        const char* name;
        juce::String userText;
        std::vector<std::string> mergedIds; // empty: the file must be left exactly as it was
        const char* whyNotRead = nullptr;   // the factory deck is in use instead, and this is why
    };

    // The user's order is kept and missing factory cards go to the end. In the first case 3 and 4
    // are missing; 3 is listed as removed, with its padding ignored, so only 4 is appended. In the
    // second, no card is shared, but the removal of 2 ties the deck, and 1, 3 and 4 follow. The
    // complete deck is left untouched although its version 2 is older than the factory's 3: a
    // newer version alone does not cause a write.
    const Case cases[] {
        { "removed cards stay removed",
          deckJson ({ factoryIdeas[1], { "MINE-1", "Mine." }, factoryIdeas[0] },
                    "\"description\": \"My deck\", \"removedIds\": [ \" QM-000003 \" ], \"colour\": \"teal\""),
          { "QM-000002", "MINE-1", "QM-000001", "QM-000004" } },
        { "a removal alone ties a deck to the factory",
          deckJson ({ { "MINE-1", "Mine." } }, "\"removedIds\": [ \"QM-000002\" ]"),
          { "MINE-1", "QM-000001", "QM-000003", "QM-000004" } },
        { "factory updates switched off", deckJson ({ factoryIdeas[0] }, "\"factoryUpdates\": false"), {} },
        { "a deck of the user's own", deckJson ({ { "MINE-1", "Mine." }, { "MINE-2", "Also mine." } }), {} },
        { "a complete deck", deckJson ({ factoryIdeas[3], factoryIdeas[2], { "MINE-1", "Mine." }, factoryIdeas[1], factoryIdeas[0] }), {} },
        { "not JSON", "{ \"ideas\": [ { \"id\": \"QM-000001\"", {}, "The JSON root must be an object." },
        { "JSON the loader refuses", deckJson ({}), {}, "No valid ideas were found. Each idea needs a unique 'id' and non-empty 'text'." },
        { "an array at the root", "[ { \"id\": \"QM-000001\", \"text\": \"x\" } ]", {}, "The JSON root must be an object." },
        // 200 KB of arrays once took every instance down at construction, on any stack.
        { "nested too deeply", deckJson ({ factoryIdeas[0] }, "\"mine\": " + juce::String::repeatedString ("[", 100000)
                                                                  + juce::String::repeatedString ("]", 100000)),
          {}, "The deck is nested too deeply." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        SortilDeck deck;
        const auto userFile = deck.getUserIdeasFile();
        ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
        // The line ending is given because JUCE would write "\\r\\n" by default, and the exact
        // comparison with userText would then fail.
        ASSERT_TRUE (userFile.replaceWithText (c.userText, false, false, "\n"));
        // Months count from 0, so this is 1 January. With an old time on the file, a rewrite shows
        // up even if it puts back the same text.
        const juce::Time longAgo (2020, 0, 1, 12, 0);
        ASSERT_TRUE (userFile.setLastModificationTime (longAgo));
        // Unreadable texts are replaced by an empty object, since JUCE's parser recurses for each
        // nested array and one case holds 100000 of them. Nothing is lost: the properties are
        // looked at only for merged decks.
        const auto before = juce::JSON::parse (c.whyNotRead == nullptr ? c.userText : juce::String ("{}"));

        // Hosts construct instances on worker threads too.
        ASSERT_TRUE (runOnHostThreadStack ([&] { deck.loadAtStartup (factoryText); }));

        if (c.mergedIds.empty())
        {
            EXPECT_EQ (userFile.loadFileAsString(), c.userText);
            EXPECT_EQ (userFile.getLastModificationTime(), longAgo);
        }
        else
        {
            EXPECT_EQ (fileIdeaIds (userFile), c.mergedIds);
            const auto after = juce::JSON::parse (userFile);
            EXPECT_EQ (after.getProperty ("version", {}).toString(), "3");
            EXPECT_FALSE (userFile.loadFileAsString().containsChar ('\r'));
            // Everything but the cards and the version is the user's and stays as it was.
            for (const auto& property : before.getDynamicObject()->getProperties())
            {
                // Compared as JSON text, so that nested values count by content. The "removedIds"
                // entry has to keep its padding even though the merge ignores it.
                if (property.name.toString() != "ideas" && property.name.toString() != "version")
                {
                    EXPECT_EQ (juce::JSON::toString (after.getProperty (property.name, {})), juce::JSON::toString (property.value))
                        << property.name.toString();
                }
            }
        }

        const std::vector<std::string> factoryIds { "QM-000001", "QM-000002", "QM-000003", "QM-000004" };
        // A readable file and the deck must agree card for card, whether or not it was merged. An
        // unreadable one leaves the four factory cards in use, while the source below still names
        // the user's file and its time.
        EXPECT_EQ (ideaIds (deck), c.whyNotRead != nullptr ? factoryIds : fileIdeaIds (userFile));
        EXPECT_EQ (deck.getEditableDeckProblem(),
                   c.whyNotRead == nullptr ? juce::String()
                                           : "Could not read the editable deck:\n" + userFile.getFullPathName() + "\n" + c.whyNotRead
                                                 + "\nThe factory deck is in use; the file is left as it is.");
        EXPECT_EQ (deck.getSource().file, userFile);
        EXPECT_EQ (deck.getSource().modifiedTime, userFile.getLastModificationTime().toMilliseconds());
        expectACardShowing (deck);

        // Once the user has repaired the file and reloaded it, nothing is left to say.
        if (c.whyNotRead != nullptr)
        {
            ASSERT_TRUE (userFile.replaceWithText (deckJson ({ { "MINE-1", "Mine." } }), false, false, "\n"));
            juce::String error;
            ASSERT_TRUE (deck.loadFromFile (userFile, error, true, false)) << error;
            EXPECT_EQ (deck.getEditableDeckProblem(), juce::String());
        }
    }
}

// A deck kept in a synced folder through a link goes on receiving the merge; a link to
// anything but a deck file is never written through, and neither is what it leads to.
TEST (DeckStartup, ALinkedEditableDeckIsMergedIntoTheFileItLeadsTo)
{
    // targetName is where the editable deck's link points, relative to the temporary home.
    // mergedThrough tells whether the file at the end of the links receives the missing factory
    // cards.
    struct Case
    {
        const char* name;
        const char* targetName;
        bool mergedThrough;
    };
    const Case cases[] {
        { "a deck file in a synced folder", "Synced/My Deck.json", true },
        { "a deck file by another link", "Synced/chain.json", true },
        { "a file of another kind", "Synced/notes.txt", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        const auto userFile = SortilDeck::getUserIdeasFile();
        const auto target = home.getHome().getChildFile (c.targetName);
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        const auto userText = deckJson ({ factoryIdeas[0], { "MINE-1", "Mine." } });
        ASSERT_TRUE (target.replaceWithText (userText, false, false, "\n"));
        ASSERT_TRUE (userFile.getParentDirectory().createDirectory());

        // The file the links finally lead to; "chain.json" is a link to it in turn.
        auto finalTarget = target;
        if (target.getFileName() == "chain.json")
        {
            // createSymbolicLink makes the link at its argument, pointing to the file it is called
            // on. The deck text moves to final.json and chain.json becomes a link to it, so the
            // user's path reaches the text in two steps.
            finalTarget = target.getSiblingFile ("final.json");
            ASSERT_TRUE (target.moveFileTo (finalTarget));
            ASSERT_TRUE (finalTarget.createSymbolicLink (target, true));
        }
        ASSERT_TRUE (target.createSymbolicLink (userFile, true));

        SortilDeck deck;
        deck.loadAtStartup (factoryText);

        // Writing a new file over the link's path would leave a plain file here and cut the deck
        // off from its synced folder.
        EXPECT_TRUE (userFile.isSymbolicLink());
        const std::vector<std::string> merged { "QM-000001", "MINE-1", "QM-000002", "QM-000003", "QM-000004" };
        const std::vector<std::string> untouched { "QM-000001", "MINE-1" };
        EXPECT_EQ (fileIdeaIds (finalTarget), c.mergedThrough ? merged : untouched);
        // Refusing the merge does not refuse the deck: notes.txt is still loaded through the link,
        // with its two cards and no problem reported.
        EXPECT_EQ (ideaIds (deck), fileIdeaIds (finalTarget));
        EXPECT_EQ (deck.getEditableDeckProblem(), juce::String());

        // Nothing written beside the link or the file, and no temporary left anywhere.
        EXPECT_EQ (userFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
        EXPECT_EQ (finalTarget.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
    }
}

// Step 4 of the merge asks whether any *object* of the factory "ideas" shares an id with
// the user's deck. Anything else in that array has no id at all, even when a blank entry
// of "removedIds" puts the empty text among the known ids.
TEST (DeckStartup, OnlyFactoryObjectsTieADeckToTheFactory)
{
    juce::TemporaryFile temp (".json");
    const auto userFile = temp.getFile();
    const auto userText = deckJson ({ { "MINE-1", "Mine." } }, "\"removedIds\": [ \" \" ]");
    ASSERT_TRUE (userFile.replaceWithText (userText, false, false, "\n"));

    // The text and the number in this array have no id. Read as empty ids they would match the
    // blank removal, and QM-000002 would be appended to a deck that is the user's own.
    const juce::String oddFactory =
        R"({ "version": 3, "ideas": [ "QM-000001", 7, { "id": "QM-000002", "text": "Accelerate." } ] })";
    EXPECT_FALSE (SortilDeck::mergeFactoryUpdates (oddFactory, userFile));
    EXPECT_EQ (userFile.loadFileAsString(), userText);

    // A removal that names a factory card does tie it, and only the object is appended.
    const auto tiedText = deckJson ({ { "MINE-1", "Mine." } }, "\"removedIds\": [ \" \", \"QM-000002\" ]");
    const juce::String tiedFactory =
        R"({ "version": 3, "ideas": [ "QM-000001", { "id": "QM-000002", "text": "x" }, { "id": "QM-000003", "text": "y" } ] })";
    ASSERT_TRUE (userFile.replaceWithText (tiedText, false, false, "\n"));
    EXPECT_TRUE (SortilDeck::mergeFactoryUpdates (tiedFactory, userFile));
    // QM-000002 ties the deck but stays removed, and the bare text "QM-000001" is not a card,
    // which leaves QM-000003 as the one to append.
    EXPECT_EQ (fileIdeaIds (userFile), (std::vector<std::string> { "MINE-1", "QM-000003" }));
}

//==============================================================================
TEST (DeckProcessor, NewInstanceShowsAFactoryCard)
{
    // Has to exist before the processor, whose constructor already writes the user's deck file.
    TemporaryHome home;
    QuenmaraAudioProcessor processor;

    EXPECT_EQ (bytesOf (processor.deck.getUserIdeasFile()),
               juce::MemoryBlock (BinaryData::QuenmaraFactoryIdeas_json,
                                  static_cast<size_t> (BinaryData::QuenmaraFactoryIdeas_jsonSize)));
    EXPECT_EQ (processor.deck.getIdeas().size(), 837);
    EXPECT_EQ (processor.getCurrentSortilId(), processor.deck.getPosition().historyIds[0]);
    expectACardShowing (processor.deck);
}

TEST (DeckProcessor, DrawStepsFateWhenInvokeIsOn)
{
    struct Case
    {
        bool invoke;
        int fate;
        int fateAfter;
        bool emptyDeck;
    };

    // Fate wraps from 9999 to 0, steps by one otherwise, and stays put with invoke off. The last
    // case shows that it steps even when there is no card to draw.
    for (const auto& c : { Case { true, 9999, 0, false }, Case { true, 41, 42, false }, Case { false, 41, 41, false },
                           Case { true, 41, 42, true } })
    {
        SCOPED_TRACE ("invoke " + std::to_string (c.invoke) + " fate " + std::to_string (c.fate)
                      + (c.emptyDeck ? " empty deck" : ""));
        QuenmaraAudioProcessor processor;

        setParameter (processor, quenmara::ParamIds::invoke, c.invoke ? 1.0f : 0.0f);
        setParameter (processor, quenmara::ParamIds::fate, static_cast<float> (c.fate));
        processor.applyPendingFate(); // let the roll for the fate we just set happen now

        // Done after the processor's start, which has already filled the deck and put a card on
        // show.
        if (c.emptyDeck)
            SortilDeckTestAccess::forgetAllCards (processor.deck);

        const auto historyBefore = processor.deck.getPosition().historyIds.size();
        // Taken after the pending roll, so that a difference later on can only come from the draw
        // itself.
        const auto feedbackBefore = getParameter (processor, quenmara::ParamIds::feedback);
        processor.drawNextSortil();

        EXPECT_EQ (static_cast<int> (getParameter (processor, quenmara::ParamIds::fate)), c.fateAfter);
        EXPECT_EQ (processor.deck.getPosition().historyIds.size(), historyBefore + (c.emptyDeck ? 0 : 1));
        EXPECT_EQ (processor.getCurrentSortilId().isEmpty(), c.emptyDeck);
        if (! c.invoke)
        {
            // Without invoke the draw must not roll the parameters; feedback is checked as a
            // sample of them.
            EXPECT_EQ (getParameter (processor, quenmara::ParamIds::feedback), feedbackBefore);
        }
    }
}
