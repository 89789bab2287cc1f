#include <gtest/gtest.h>

#include "BinaryData.h"
#include "DeckTestHelpers.h"
#include "ProcessorHarness.h"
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

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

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
    ASSERT_TRUE (userFile.isAChildOf (home.getHome()));
    ASSERT_FALSE (userFile.getParentDirectory().exists());

    deck.loadAtStartup (factoryText);

    EXPECT_EQ (bytesOf (userFile), juce::MemoryBlock (factoryText.toRawUTF8(), factoryText.getNumBytesAsUTF8()));
    EXPECT_EQ (ideaIds (deck), fileIdeaIds (userFile));
    EXPECT_EQ (deck.getSource().file, userFile);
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
        bool factoryDeckInUse = false;
    };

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
        { "not JSON", "{ \"ideas\": [ { \"id\": \"QM-000001\"", {}, true },
        { "JSON the loader refuses", deckJson ({}), {}, true },
        { "an array at the root", "[ { \"id\": \"QM-000001\", \"text\": \"x\" } ]", {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        SortilDeck deck;
        const auto userFile = deck.getUserIdeasFile();
        ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (userFile.replaceWithText (c.userText, false, false, "\n"));
        const juce::Time longAgo (2020, 0, 1, 12, 0);
        ASSERT_TRUE (userFile.setLastModificationTime (longAgo));
        const auto before = juce::JSON::parse (c.userText);

        deck.loadAtStartup (factoryText);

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
                if (property.name.toString() != "ideas" && property.name.toString() != "version")
                {
                    EXPECT_EQ (juce::JSON::toString (after.getProperty (property.name, {})), juce::JSON::toString (property.value))
                        << property.name.toString();
                }
            }
        }

        const std::vector<std::string> factoryIds { "QM-000001", "QM-000002", "QM-000003", "QM-000004" };
        EXPECT_EQ (ideaIds (deck), c.factoryDeckInUse ? factoryIds : fileIdeaIds (userFile));
        EXPECT_EQ (deck.getSource().file, userFile);
        EXPECT_EQ (deck.getSource().modifiedTime, userFile.getLastModificationTime().toMilliseconds());
        expectACardShowing (deck);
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
    EXPECT_EQ (fileIdeaIds (userFile), (std::vector<std::string> { "MINE-1", "QM-000003" }));
}

//==============================================================================
TEST (DeckProcessor, NewInstanceShowsAFactoryCard)
{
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

    for (const auto& c : { Case { true, 9999, 0, false }, Case { true, 41, 42, false }, Case { false, 41, 41, false },
                           Case { true, 41, 42, true } })
    {
        SCOPED_TRACE ("invoke " + std::to_string (c.invoke) + " fate " + std::to_string (c.fate)
                      + (c.emptyDeck ? " empty deck" : ""));
        QuenmaraAudioProcessor processor;

        setParameter (processor, quenmara::ParamIds::invoke, c.invoke ? 1.0f : 0.0f);
        setParameter (processor, quenmara::ParamIds::fate, static_cast<float> (c.fate));
        processor.applyPendingFate(); // let the roll for the fate we just set happen now

        if (c.emptyDeck)
            SortilDeckTestAccess::forgetAllCards (processor.deck);

        const auto historyBefore = processor.deck.getPosition().historyIds.size();
        const auto feedbackBefore = getParameter (processor, quenmara::ParamIds::feedback);
        processor.drawNextSortil();

        EXPECT_EQ (static_cast<int> (getParameter (processor, quenmara::ParamIds::fate)), c.fateAfter);
        EXPECT_EQ (processor.deck.getPosition().historyIds.size(), historyBefore + (c.emptyDeck ? 0 : 1));
        EXPECT_EQ (processor.getCurrentSortilId().isEmpty(), c.emptyDeck);
        if (! c.invoke)
        {
            EXPECT_EQ (getParameter (processor, quenmara::ParamIds::feedback), feedbackBefore);
        }
    }
}
