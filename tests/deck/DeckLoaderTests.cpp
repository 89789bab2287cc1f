#include <gtest/gtest.h>

#include "DeckTestHelpers.h"
#include "SmallStack.h"
#include "TestSupport.h"
#include "persistence/NestingLimit.h"

using namespace quenmara::test;

namespace
{
struct Refusal
{
    const char* json;
    const char* message;
};

const Refusal refusals[] {
    { "", "The JSON root must be an object." },
    { "{ \"ideas\": [", "The JSON root must be an object." },
    { "[ { \"id\": \"A\", \"text\": \"x\" } ]", "The JSON root must be an object." },
    { "{}", "The JSON file must contain an 'ideas' array." },
    { "{ \"ideas\": \"A\" }", "The JSON file must contain an 'ideas' array." },
    { "{ \"ideas\": [ { \"id\": \"A\", \"text\": \"x\" }, 5 ] }", "Idea 2 must be a JSON object." },
    { "{ \"ideas\": [ [ \"A\", \"x\" ] ] }", "Idea 1 must be a JSON object." },
    { "{ \"ideas\": [ { \"id\": \"A\", \"text\": \"x\" }, { \"id\": \"B\", \"text\": \"y\" }, { \"text\": \"z\" } ] }",
      "Idea 3 has no 'id'." },
    { "{ \"ideas\": [ { \"id\": \"   \", \"text\": \"z\" } ] }", "Idea 1 has no 'id'." },
    { "{ \"ideas\": [ { \"id\": \" A \", \"text\": \"   \" } ] }", "Idea 'A' has no non-empty 'text'." },
    { "{ \"ideas\": [ { \"id\": \"A\" } ] }", "Idea 'A' has no non-empty 'text'." },
    { "{ \"ideas\": [ { \"id\": \" A \", \"text\": \"x\" }, { \"id\": \"A\", \"text\": \"y\" } ] }",
      "The idea id 'A' is duplicated." },
    { "{ \"ideas\": [] }", "No valid ideas were found. Each idea needs a unique 'id' and non-empty 'text'." },
};

// A deck in use with a history, a stepped-back position and a source file, so that a
// refused load has something to spoil.
struct LoadedDeck
{
    LoadedDeck()
    {
        file.replaceWithText (deckJson (lettered ("abcdef")));
        juce::String error;
        EXPECT_TRUE (deck.loadFromFile (file, error, false, true)) << error;
        for (int i = 0; i < 3; ++i)
            deck.drawNext();
        deck.stepBack();
    }

    juce::TemporaryFile tempFile { ".json" };
    juce::File file = tempFile.getFile();
    SortilDeck deck;
};
} // namespace

TEST (DeckLoader, RefusesWithItsMessageAndChangesNothing)
{
    LoadedDeck loaded;
    const auto before = describe (loaded.deck);
    juce::TemporaryFile badFile (".json");

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.json);
        juce::String error;
        EXPECT_FALSE (loaded.deck.loadJsonText (refusal.json, error, false));
        EXPECT_EQ (error, juce::String (refusal.message));
        EXPECT_EQ (describe (loaded.deck), before);

        ASSERT_TRUE (badFile.getFile().replaceWithText (refusal.json, false, false, "\n"));
        error = {};
        EXPECT_FALSE (loaded.deck.loadFromFile (badFile.getFile(), error, true, false));
        EXPECT_EQ (error, juce::String (refusal.message));
        EXPECT_EQ (describe (loaded.deck), before);
    }

    juce::String error;
    EXPECT_FALSE (loaded.deck.loadFromFile (badFile.getFile().getSiblingFile ("missing.json"), error, false, false));
    EXPECT_EQ (error, "The JSON root must be an object.");
    EXPECT_EQ (describe (loaded.deck), before);
}

// JUCE's JSON reader recurses once per level. A deck nested past the limit is refused with
// its own message before the reader sees it, on the stack a host's worker thread has;
// one at the limit loads as any other.
TEST (DeckLoader, RefusesDecksNestedDeeperThanItReadsEvenOnAHostThreadsStack)
{
    using quenmara::maxNestingDepth;
    const auto repeat = [] (const std::string& piece, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const auto arrays = [&] (int levels) { return repeat ("[", levels) + repeat ("]", levels); };
    const std::string card = R"({"id":"A","text":"x"})";

    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
    };
    // The root object is the first level; "ideas" and a card are the second and third.
    const Case cases[] {
        { "a key of the user's at the limit", R"({"ideas":[)" + card + R"(],"mine":)" + arrays (maxNestingDepth - 1) + "}", true },
        { "a card's text at the limit", R"({"ideas":[{"id":"A","text":)" + arrays (maxNestingDepth - 3) + "}]}", true },
        { "brackets inside a string", R"({"ideas":[{"id":"A","text":")" + repeat ("[", 20000) + R"("}]})", true },
        { "one level past the limit", R"({"ideas":[)" + card + R"(],"mine":)" + arrays (maxNestingDepth) + "}", false },
        { "a card's text past the limit", R"({"ideas":[{"id":"A","text":)" + arrays (maxNestingDepth - 2) + "}]}", false },
        { "6,000 arrays (12 KB)", arrays (6000), false },
        { "200 KB of arrays", arrays (100000), false },
        { "6,000 objects", repeat (R"({"a":)", 6000) + "1" + repeat ("}", 6000), false },
        { "6,000 arrays, never closed", R"({"ideas":[)" + card + R"(],"mine":)" + repeat ("[", 6000), false },
        // JUCE reads 0xC1 0x9B as "[": the bytes nest as deeply as the brackets they spell.
        { "6,000 overlong arrays", repeat ("\xc1\x9b", 6000) + repeat ("\xc1\x9d", 6000), false },
    };

    juce::TemporaryFile file (".json");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.getFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        LoadedDeck loaded;
        const auto before = describe (loaded.deck);
        SortilDeck fresh;
        bool loadedFromFile = false, loadedFromText = false;
        juce::String fileError, textError;
        ASSERT_TRUE (runOnHostThreadStack ([&]
        {
            loadedFromFile = loaded.deck.loadFromFile (file.getFile(), fileError, true, false);
            loadedFromText = fresh.loadJsonText (file.getFile().loadFileAsString(), textError, false);
        }));

        EXPECT_EQ (loadedFromFile, c.loads) << fileError;
        EXPECT_EQ (loadedFromText, c.loads) << textError;
        if (c.loads)
        {
            EXPECT_EQ (ideaIds (loaded.deck), std::vector<std::string> { "A" });
            EXPECT_EQ (ideaIds (fresh), std::vector<std::string> { "A" });
        }
        else
        {
            EXPECT_EQ (fileError, "The deck is nested too deeply.");
            EXPECT_EQ (textError, "The deck is nested too deeply.");
            EXPECT_EQ (describe (loaded.deck), before);
        }
    }
}

TEST (DeckLoader, ReadsIdsAsTextTrimmedAndKeepsFileOrder)
{
    SortilDeck deck;
    juce::String error = "stale";
    ASSERT_TRUE (deck.loadJsonText (R"({ "ideas": [ { "id": 7, "text": "  Seven.\n" },
                                                    { "id": " A ", "text": "\tAy.", "note": "ignored" },
                                                    { "id": "a", "text": "Lower case is another id." } ] })",
                                    error, false));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (ideaIds (deck), (std::vector<std::string> { "7", "A", "a" }));
    EXPECT_EQ (deck.getIdeas()[0].text, "Seven.");
    EXPECT_EQ (deck.getIdeas()[1].text, "Ay.");
    for (int i = 0; i < deck.getNumIdeas(); ++i)
        EXPECT_EQ (SortilDeckTestAccess::indexOf (deck, deck.getIdeas()[i].id), i);

    EXPECT_NE (deck.getPosition().baseSeed, 0);
    EXPECT_EQ (deck.getPosition().deckIds.size(), 3);
    EXPECT_EQ (deck.getPosition().historyIndex, -1);
    EXPECT_EQ (deck.getSource().file, juce::File()) << "a text load has no source file";
}

// JUCE writes characters beyond the basic plane as surrogate pairs (as the factory merge
// does when it rewrites a deck) and reads each half on its own.
TEST (DeckLoader, EmojiSurviveAJuceRoundTrip)
{
    const auto text = juce::String::fromUTF8 ("Hum along \xf0\x9f\x8e\xb5 loudly.");
    auto root = juce::JSON::parse (deckJson ({ { "A", text } }));
    const auto rewritten = juce::JSON::toString (root, false);
    ASSERT_TRUE (rewritten.contains ("\\ud83c")) << "JUCE's writer changed; this workaround may be obsolete";

    SortilDeck deck;
    juce::String error;
    ASSERT_TRUE (deck.loadJsonText (rewritten, error, false)) << error;
    EXPECT_EQ (deck.getIdeas()[0].text, text);
}

TEST (DeckLoader, ReloadWithHistoryDropsDeletedCardsAndKeepsSeenOnesBack)
{
    LoadedDeck loaded;
    auto& deck = loaded.deck;
    deck.drawNext(); // discards the stepped-back entry, then four cards drawn, the last showing
    deck.drawNext();
    ASSERT_EQ (deck.getPosition().historyIds.size(), 4);
    ASSERT_EQ (deck.getPosition().historyIndex, 3);

    const auto history = deck.getPosition().historyIds;
    const auto generation = deck.getPosition().shuffleGeneration + 1; // a later generation must survive the reload
    setSeed (deck, deck.getPosition().baseSeed, generation);

    auto remaining = lettered ("abcdef");
    std::erase_if (remaining, [&] (const auto& idea) { return idea.first == history[1] || idea.first == history[3]; });
    ASSERT_TRUE (loaded.file.replaceWithText (deckJson (remaining)));

    juce::String error;
    ASSERT_TRUE (deck.loadFromFile (loaded.file, error, true, false)) << error;

    EXPECT_EQ (toVector (deck.getPosition().historyIds), (std::vector<std::string> { history[0].toStdString(), history[2].toStdString() }));
    EXPECT_EQ (deck.getPosition().historyIndex, 1);
    EXPECT_EQ (deck.getPosition().shuffleGeneration, generation);
    EXPECT_FALSE (deck.getSource().isCustom);

    // The two unseen cards come next, in the order of the current generation.
    juce::StringArray expectedOrder;
    {
        SortilDeck reference;
        setSeed (reference, deck.getPosition().baseSeed, generation);
        ASSERT_TRUE (reference.loadJsonText (deckJson (remaining), error, true));
        for (const auto& id : reference.getPosition().deckIds)
            if (! deck.getPosition().historyIds.contains (id))
                expectedOrder.add (id);
    }
    EXPECT_EQ (toVector (deck.getPosition().deckIds), toVector (expectedOrder));
    EXPECT_EQ (deck.getPosition().deckPosition, 0);
    EXPECT_EQ (deck.getPosition().deckIds.size(), 2);
}

// The Deck Builder page reads ids by the same rule, so both always name a card alike:
// a string as written, an integral number as its digits, anything else as no id.
// Both trim the white space JavaScript knows, whatever the C library's locale says.
TEST (DeckLoader, IdsReadTheSameInThePluginAndThePage)
{
    struct Case
    {
        const char* json;
        const char* id; // nullptr: refused for want of an id
    };
    const Case cases[] {
        { R"("QM-000001")", "QM-000001" },
        { R"("  A ")", "A" },
        { "\"\\u00a0A\\u3000\"", "A" },
        { "\"\\ufeffB\\u2028\"", "B" },
        { "7", "7" },
        { "7.0", "7" },
        { "-3", "-3" },
        { "1e3", "1000" },
        { "-0", "0" },
        { "9007199254740993", "9007199254740992" }, // the nearest double, as a browser reads it
        { "9007199254740994", nullptr },
        { "1.5", nullptr },
        { "true", nullptr },
        { "null", nullptr },
        { R"({ "a": 1 })", nullptr },
        { "[1]", nullptr },
        { R"("  ")", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        SortilDeck deck;
        juce::String error;
        const auto loaded = deck.loadJsonText (juce::String (R"({ "ideas": [ { "id": )") + c.json + R"(, "text": "A card." } ] })",
                                               error, false);
        if (c.id == nullptr)
        {
            EXPECT_FALSE (loaded);
            EXPECT_EQ (error, "Idea 1 has no 'id'.");
        }
        else
        {
            ASSERT_TRUE (loaded) << error;
            EXPECT_EQ (deck.getIdeas()[0].id, juce::String::fromUTF8 (c.id));
        }
    }
}
