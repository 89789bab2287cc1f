// The deck's seeded order, drawing, the history and where the deck stands: what a
// saved state carries and restores. Reading and merging deck files is in SortilDeck.cpp.

#include "SortilDeck.h"

#include <bit>

// The generation is widened with its sign before it becomes unsigned, so a negative one gives the
// same seed everywhere, and the product may wrap without being undefined. The multiplier is odd,
// so for one base seed no two generations share a result. Generation -1 makes the left side 0 and
// leaves the base seed itself.
std::uint64_t SortilDeck::shuffleSeed (juce::int64 seed, int generation) noexcept
{
    constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;
    const auto g = static_cast<std::uint64_t> (static_cast<std::int64_t> (generation));
    return (g * golden + golden) ^ static_cast<std::uint64_t> (seed);
}

// Masks each output down to the fewest bits that can hold range - 1 and tries again when the value
// is too large, since a plain remainder would favour low indexes. For range 5 the mask is 7, so 0
// to 4 are taken and 5, 6 and 7 are thrown away. The range must be positive: with 0 no value would
// ever be accepted.
int SortilDeck::nextIndexBelow (std::mt19937_64& engine, int range)
{
    jassert (range > 0);
    const auto limit = static_cast<std::uint64_t> (range);
    const auto width = std::bit_width (limit - 1);
    const auto mask = width >= 64 ? ~std::uint64_t {} : (std::uint64_t { 1 } << width) - 1;

    for (;;)
        if (const auto u = static_cast<std::uint64_t> (engine()) & mask; u < limit)
            return static_cast<int> (u);
}

std::vector<int> SortilDeck::shuffledOrder (int size, std::uint64_t seed)
{
    // A negative size counts as 0 and gives an empty order.
    std::vector<int> order (static_cast<size_t> (juce::jmax (0, size)));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int> (i);

    if (size < 2)
        return order;

    // std::mt19937_64 is the published MT19937-64, with its single-value seeding.
    std::mt19937_64 engine (seed);

    // Slot k swaps with itself or a later slot, so earlier slots are final. For size 3 the ranges
    // are 3, then 2; the last slot has no choice left. Another loop direction or number of engine
    // calls would change the order that a saved seed leads to.
    for (int k = 0; k < size - 1; ++k)
        if (const auto u = nextIndexBelow (engine, size - k); u != 0)
            std::swap (order[static_cast<size_t> (k)], order[static_cast<size_t> (k + u)]);

    return order;
}

void SortilDeck::reshuffleDeck()
{
    const juce::ScopedLock sl (lock);
    reshuffleLocked();
}

// Depends only on the cards in their file order, the base seed and the generation, so calling it
// again without a new generation gives the same order. The history is left alone.
void SortilDeck::reshuffleLocked()
{
    const auto order = shuffledOrder (ideas.size(), shuffleSeed (baseSeed, shuffleGeneration));

    juce::StringArray shuffled;
    shuffled.ensureStorageAllocated (ideas.size());
    for (auto index : order)
        shuffled.add (ideas.getReference (index).id);

    deckIds.swapWith (shuffled);
    deckPosition = 0;
}

void SortilDeck::drawNext()
{
    const juce::ScopedLock sl (lock);

    if (ideas.isEmpty())
        return;

    // Drawing while stepped back forgets the newer cards.
    if (historyIndex >= 0 && historyIndex < historyIds.size() - 1)
        historyIds.removeRange (historyIndex + 1, historyIds.size() - historyIndex - 1);

    // Also true when a reload that kept the history removed every card from the order as already
    // seen.
    if (deckPosition >= deckIds.size())
    {
        // A signed 32-bit counter that wraps: a restored state may hold any int,
        // and ++ on the largest one would overflow a signed int, which is undefined.
        shuffleGeneration = static_cast<int> (static_cast<std::uint32_t> (shuffleGeneration) + 1u);
        reshuffleLocked();

        // The new order may begin with the card on show; swapping its first two ids avoids showing
        // it twice in a row. A deck of one card has to repeat.
        const auto current = historyIndexIsValid() ? historyIds[historyIndex] : juce::String();
        if (deckIds.size() >= 2 && deckIds[0] == current)
            deckIds.getReference (0).swapWith (deckIds.getReference (1));
    }

    if (! deckIds.isEmpty())
    {
        historyIds.add (deckIds[deckPosition++]);
        historyIndex = historyIds.size() - 1;
    }
}

void SortilDeck::stepBack()
{
    const juce::ScopedLock sl (lock);
    if (historyIndex > 0)
        --historyIndex;
}

void SortilDeck::stepForward()
{
    const juce::ScopedLock sl (lock);
    if (historyIndex >= 0 && historyIndex < historyIds.size() - 1)
        ++historyIndex;
}

bool SortilDeck::canStepBack() const
{
    const juce::ScopedLock sl (lock);
    return historyIndex > 0;
}

bool SortilDeck::canStepForward() const
{
    const juce::ScopedLock sl (lock);
    return historyIndex >= 0 && historyIndex < historyIds.size() - 1;
}

juce::String SortilDeck::getCurrentId() const
{
    const juce::ScopedLock sl (lock);
    return historyIndexIsValid() ? historyIds[historyIndex] : juce::String();
}

juce::String SortilDeck::getCurrentText() const
{
    const juce::ScopedLock sl (lock);
    if (! historyIndexIsValid())
        return {};

    const auto found = idToIndex.find (historyIds[historyIndex]);
    if (found == idToIndex.end() || ! juce::isPositiveAndBelow (found->second, ideas.size()))
        return {};

    return ideas.getReference (found->second).text;
}

juce::StringArray SortilDeck::splitIds (const juce::String& joined)
{
    juce::StringArray ids;
    ids.addTokens (joined, "|", "");

    // Runs backwards so that a removal does not shift entries still to be checked. "a||b" gives a
    // and b.
    for (int i = ids.size(); --i >= 0;)
        if (! ids[i].containsNonWhitespaceChars())
            ids.remove (i);

    return ids;
}

SortilDeck::HistoryPlace SortilDeck::getHistoryPlace() const
{
    const juce::ScopedLock sl (lock);
    return { historyIndex, historyIds.size() };
}

int SortilDeck::getNumIdeas() const
{
    const juce::ScopedLock sl (lock);
    return ideas.size();
}

juce::Array<SortilDeck::Idea> SortilDeck::getIdeas() const
{
    const juce::ScopedLock sl (lock);
    return ideas;
}

//==============================================================================
SortilDeck::Position SortilDeck::getPosition() const
{
    const juce::ScopedLock sl (lock);
    // The values follow the order in which Position declares its fields.
    return { baseSeed, shuffleGeneration, deckIds, deckPosition, historyIds, historyIndex };
}

void SortilDeck::restorePosition (Position saved)
{
    const juce::ScopedLock sl (lock);
    baseSeed = saved.baseSeed;
    shuffleGeneration = saved.shuffleGeneration;
    deckIds.swapWith (saved.deckIds);
    deckPosition = saved.deckPosition;
    historyIds.swapWith (saved.historyIds);
    historyIndex = saved.historyIndex;
    repairPositionLocked();
}

void SortilDeck::repairPositionLocked()
{
    auto removeUnknown = [this] (juce::StringArray& ids)
    {
        for (int i = ids.size(); --i >= 0;)
            if (idToIndex.find (ids[i]) == idToIndex.end())
                ids.remove (i);
    };
    removeUnknown (historyIds);
    removeUnknown (deckIds);

    // Cards added since the save come after the saved order.
    IdSet seen (historyIds.begin(), historyIds.end());
    seen.insert (deckIds.begin(), deckIds.end());
    // With A, B and C saved, C since deleted and D new, the order becomes A, B, D.
    for (const auto& idea : ideas)
        if (seen.insert (idea.id).second)
            deckIds.add (idea.id);

    // Clamped only now that both lists have their final sizes. A position equal to the size is
    // valid: the order is used up and the next draw reshuffles.
    deckPosition = juce::jlimit (0, deckIds.size(), deckPosition);
    historyIndex = juce::jlimit (-1, historyIds.size() - 1, historyIndex);

    if (historyIds.isEmpty())
    {
        historyIndex = -1;
        if (deckIds.isEmpty())
            reshuffleLocked();
        if (deckIds.isEmpty())
            return;

        // The remainder covers a used-up order: with 3 ids and position 3 the first id is shown
        // and the position stays 3.
        historyIds.add (deckIds[deckPosition % deckIds.size()]);
        historyIndex = 0;
        deckPosition = juce::jmin (deckIds.size(), deckPosition + 1);
    }
    else if (historyIndex < 0)
    {
        // A history with no card on show cannot come from a save of ours; show the
        // newest card rather than an empty display.
        historyIndex = historyIds.size() - 1;
    }
}
