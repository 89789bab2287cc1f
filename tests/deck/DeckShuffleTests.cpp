/*
 * Pins SortilDeck's shuffling and drawing to exact results. The first tests check the static steps
 * one by one: seed derivation, bounded draws from the engine and whole orders. The later ones load
 * small lettered decks, move through them with drawNext, stepBack and stepForward, and read the
 * outcome from getPosition. The seed has to be set before a load, because the load builds its
 * order from the base seed the deck already holds.
 */
#include <algorithm>
#include <bit>
#include <limits>

#include <gtest/gtest.h>

#include "DeckTestHelpers.h"

using namespace quenmara::test;

namespace
{
// A refused deck is reported with the loader's own message, but the calling test carries on.
void load (SortilDeck& deck, const IdeaList& ideas, juce::int64 seed)
{
    setSeed (deck, seed);
    juce::String error;
    EXPECT_TRUE (deck.loadJsonText (deckJson (ideas), error, false)) << error;
}

// Keeps the base seed and replaces the generation before reshuffling. reshuffleDeck uses the
// generation it finds without stepping it first: seed 1 with generation 0 gives the same order as
// a plain load.
juce::String joinedOrder (SortilDeck& deck, int generation)
{
    setSeed (deck, deck.getPosition().baseSeed, generation);
    deck.reshuffleDeck();
    return deck.getPosition().deckIds.joinIntoString (",");
}
} // namespace

TEST (DeckShuffle, EngineAndSeedsMatchThePublishedValues)
{
    // 5489 is the engine's default seed, for which the C++ standard fixes the 10000th output.
    // Discarding 9999 leaves exactly that one next.
    std::mt19937_64 engine (5489u);
    engine.discard (9999);
    EXPECT_EQ (engine(), 9981545732273789042ull);

    // Both values fit base XOR (generation + 1) * 0x9E3779B97F4A7C15. For base 1 the low byte is
    // 0x15 ^ 1 = 0x14 at generation 0, and 0x2A ^ 1 = 0x2B at generation 1.
    EXPECT_EQ (SortilDeck::shuffleSeed (1, 0), 0x9E3779B97F4A7C14ull);
    EXPECT_EQ (SortilDeck::shuffleSeed (1, 1), 0x3C6EF372FE94F82Bull);
    // The generation is sign-extended, so -1 cancels the constant and leaves the base seed.
    EXPECT_EQ (SortilDeck::shuffleSeed (-5, -1), static_cast<std::uint64_t> (-5));
}

TEST (DeckShuffle, WorkedExampleOrders)
{
    struct Case
    {
        juce::int64 seed;
        int generation;
        const char* order;
    };
    for (const auto& c : { Case { 1, 0, "e,b,a,c,d" }, Case { 1, 1, "a,c,b,e,d" }, Case { 12345, 0, "e,c,a,b,d" } })
    {
        SortilDeck deck;
        load (deck, lettered ("abcde"), c.seed);
        EXPECT_EQ (joinedOrder (deck, c.generation), c.order) << "seed " << c.seed << " generation " << c.generation;
        EXPECT_EQ (deck.getPosition().deckPosition, 0);
    }

    // A load without history starts again from generation 0.
    SortilDeck deck;
    load (deck, lettered ("abcde"), 1);
    EXPECT_EQ (deck.getPosition().deckIds.joinIntoString (","), "e,b,a,c,d");
}

TEST (DeckShuffle, RejectionSamplingTakesOneOutputPerTry)
{
    for (int range : { 1, 2, 3, 5, 8, 9, 837, 1 << 20 })
    {
        SCOPED_TRACE (range);
        // The smallest run of one-bits that covers range - 1. Range 5 gives mask 7, so 5, 6 and 7
        // are drawn again; range 8 also gives 7 and rejects nothing; range 9 gives 15. Range 1 has
        // mask 0, yet still uses up one output.
        const auto mask = range == 1 ? 0ull : (std::uint64_t { 1 } << std::bit_width (static_cast<unsigned> (range - 1))) - 1;
        std::mt19937_64 engine (4242), reference (4242);

        for (int draw = 0; draw < 50; ++draw)
        {
            std::uint64_t expected;
            do
                expected = reference() & mask;
            while (expected >= static_cast<std::uint64_t> (range));

            EXPECT_EQ (SortilDeck::nextIndexBelow (engine, range), static_cast<int> (expected));
        }
        // Equal engine states prove that both sides took the same number of outputs, which equal
        // results alone would not show.
        EXPECT_TRUE (engine == reference) << "consumed a different number of outputs";
    }
}

TEST (DeckShuffle, OrderIsAPermutationForAnySize)
{
    for (int size : { 0, 1, 2, 3, 837 })
    {
        auto order = SortilDeck::shuffledOrder (size, 99);
        std::sort (order.begin(), order.end());
        for (int i = 0; i < size; ++i)
            EXPECT_EQ (order[static_cast<size_t> (i)], i);
        EXPECT_EQ (order.size(), static_cast<size_t> (size));
    }
}

TEST (DeckDraw, SmallDecksAcrossReshuffles)
{
    // One card: every draw after the first is a new generation showing the same card.
    SortilDeck single;
    load (single, { { "only", "The only card." } }, 7);
    // The first draw uses the order made by the load, so the generation lags the draw count by
    // one: draw 4 is generation 3.
    for (int draw = 1; draw <= 4; ++draw)
    {
        single.drawNext();
        EXPECT_EQ (single.getPosition().historyIds.size(), draw);
        EXPECT_EQ (single.getPosition().historyIndex, draw - 1);
        EXPECT_EQ (single.getPosition().shuffleGeneration, draw - 1);
        EXPECT_EQ (single.getCurrentText(), "The only card.");
    }

    // Two cards: whatever the seed, a new generation never repeats the card on show.
    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        SortilDeck pair;
        load (pair, lettered ("ab"), seed);
        for (int draw = 0; draw < 8; ++draw)
            pair.drawNext();
        for (int i = 1; i < pair.getPosition().historyIds.size(); ++i)
            EXPECT_NE (pair.getPosition().historyIds[i], pair.getPosition().historyIds[i - 1]) << "seed " << seed << " draw " << i;
        // Eight draws from two cards use up four orders, generations 0 to 3. The last order is
        // spent as well, but the next reshuffle waits for a ninth draw.
        EXPECT_EQ (pair.getPosition().shuffleGeneration, 3);
    }
}

TEST (DeckDraw, DrawingAfterSteppingBackDiscardsNewerCards)
{
    SortilDeck deck;
    load (deck, lettered ("abcdefg"), 31);
    // Same cards and same seed, so the reference shows what the deck would draw if nobody stepped
    // back.
    SortilDeck reference;
    load (reference, lettered ("abcdefg"), 31);
    for (int i = 0; i < 4; ++i)
    {
        deck.drawNext();
        reference.drawNext();
    }

    EXPECT_FALSE (deck.canStepForward());
    deck.stepForward();
    EXPECT_EQ (deck.getPosition().historyIndex, 3);

    deck.stepBack();
    deck.stepBack();
    EXPECT_TRUE (deck.canStepForward());
    EXPECT_EQ (deck.getCurrentText(), "Card " + deck.getPosition().historyIds[1] + ".");
    EXPECT_EQ (deck.getPosition().deckPosition, 4) << "stepping never moves the order";

    // With index 1 on show, the entries at 2 and 3 are dropped and the card at order position 4 is
    // appended. That is the reference's fifth card, so the two dropped cards are not drawn again
    // in this generation.
    deck.drawNext();
    reference.drawNext();
    EXPECT_EQ (toVector (deck.getPosition().historyIds),
               (std::vector<std::string> { reference.getPosition().historyIds[0].toStdString(), reference.getPosition().historyIds[1].toStdString(),
                                           reference.getPosition().historyIds[4].toStdString() }));
    EXPECT_EQ (deck.getPosition().historyIndex, 2);
    EXPECT_EQ (toVector (deck.getPosition().deckIds), toVector (reference.getPosition().deckIds));
    EXPECT_EQ (deck.getPosition().deckPosition, reference.getPosition().deckPosition);

    deck.stepBack();
    deck.stepBack();
    EXPECT_FALSE (deck.canStepBack());
    deck.stepBack();
    EXPECT_EQ (deck.getPosition().historyIndex, 0);
}

TEST (DeckDraw, CurrentTextIsEmptyWithoutAKnownCard)
{
    SortilDeck deck;
    load (deck, lettered ("ab"), 3);
    EXPECT_EQ (deck.getCurrentText(), "");
    deck.drawNext();
    EXPECT_EQ (deck.getCurrentText(), "Card " + deck.getPosition().historyIds[0] + ".");

    SortilDeckTestAccess::replaceHistoryEntry (deck, 0, "gone"); // an id the deck does not know
    EXPECT_EQ (deck.getCurrentText(), "");

    SortilDeck empty;
    // Drawing from a deck without cards changes nothing; it does not even count as a reshuffle.
    empty.drawNext();
    EXPECT_TRUE (empty.getPosition().historyIds.isEmpty());
    EXPECT_EQ (empty.getPosition().historyIndex, -1);
    EXPECT_EQ (empty.getPosition().shuffleGeneration, 0);
}

TEST (DeckIds, SplitIds)
{
    struct Case
    {
        const char* joined;
        std::vector<std::string> ids;
    };
    // Blank parts are dropped, but kept ones are not trimmed, and quotes do not protect a
    // separator.
    for (const auto& c : { Case { "a||b| |c", { "a", "b", "c" } }, Case { "", {} }, Case { "|||", {} },
                           Case { " a|b ", { " a", "b " } }, Case { "QM-000001", { "QM-000001" } },
                           Case { "\"a|b\"", { "\"a", "b\"" } } })
        EXPECT_EQ (toVector (SortilDeck::splitIds (c.joined)), c.ids) << c.joined;

    const juce::StringArray ids { "QM-000002", "MY-DECK-0001", "7" };
    EXPECT_EQ (SortilDeck::splitIds (ids.joinIntoString ("|")), ids);
}

// The generation is a signed 32-bit counter that a restored state may set to any int.
// One more reshuffle from the largest value continues at the smallest,
// sign-extended into the seed, rather than overflowing a signed int (undefined
// behaviour, which -fsanitize=signed-integer-overflow reports).
TEST (DeckDraw, GenerationWrapsAsASigned32BitCounter)
{
    SortilDeck deck;
    load (deck, lettered ("abcde"), 1);
    {
        auto usedUp = deck.getPosition();
        usedUp.shuffleGeneration = std::numeric_limits<int>::max();
        // A position equal to the size marks the order as used up, which forces the next draw to
        // reshuffle.
        usedUp.deckPosition = usedUp.deckIds.size();
        deck.restorePosition (usedUp);
    }
    // The restored position has no history, yet a card must be on show afterwards without a new
    // generation: it becomes the first history entry below, and the draw after it is the one that
    // wraps.
    const auto onShow = deck.getCurrentId();
    ASSERT_TRUE (onShow.isNotEmpty());

    deck.drawNext();

    EXPECT_EQ (deck.getPosition().shuffleGeneration, std::numeric_limits<int>::min());
    // Rebuilds the order independently. shuffledOrder yields indexes into the ideas, which are
    // turned into ids before the swap rule is applied.
    juce::StringArray expected;
    for (auto index : SortilDeck::shuffledOrder (5, SortilDeck::shuffleSeed (1, std::numeric_limits<int>::min())))
        expected.add (deck.getIdeas()[index].id);
    if (expected[0] == onShow) // a new generation never starts with the card on show
        expected.getReference (0).swapWith (expected.getReference (1));

    EXPECT_EQ (toVector (deck.getPosition().deckIds), toVector (expected));
    EXPECT_EQ (toVector (deck.getPosition().historyIds), (std::vector<std::string> { onShow.toStdString(), expected[0].toStdString() }));
    EXPECT_EQ (deck.getPosition().deckPosition, 1);
}
