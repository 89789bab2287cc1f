#pragma once

#include <string>
#include <utility>
#include <vector>

#include "deck/SortilDeck.h"

// States no public operation can produce: a deck that never loaded, or an id on show
// that the deck does not know.
struct SortilDeckTestAccess
{
    static void forgetAllCards (SortilDeck& deck)
    {
        const juce::ScopedLock sl (deck.lock);
        deck.ideas.clear();
        deck.idToIndex.clear();
        deck.deckIds.clear();
        deck.historyIds.clear();
        deck.historyIndex = -1;
        deck.deckPosition = 0;
    }

    static int indexOf (const SortilDeck& deck, const juce::String& id)
    {
        const juce::ScopedLock sl (deck.lock);
        const auto found = deck.idToIndex.find (id);
        return found == deck.idToIndex.end() ? -1 : found->second;
    }

    static void replaceHistoryEntry (SortilDeck& deck, int index, const juce::String& id)
    {
        const juce::ScopedLock sl (deck.lock);
        deck.historyIds.set (index, id);
    }
};

namespace quenmara::test
{
using IdeaList = std::vector<std::pair<juce::String, juce::String>>;

// A deck text in the two-space layout the factory deck uses.
inline juce::String deckJson (const IdeaList& ideas, const juce::String& extraRootKeys = {})
{
    juce::String text = "{\n  \"format\": \"Quenmara Ideas\",\n  \"version\": 2,\n";
    if (extraRootKeys.isNotEmpty())
        text << "  " << extraRootKeys << ",\n";
    text << "  \"ideas\": [";
    for (size_t i = 0; i < ideas.size(); ++i)
        text << (i == 0 ? "\n" : ",\n") << "    {\n      \"id\": " << ideas[i].first.quoted()
             << ",\n      \"text\": " << ideas[i].second.quoted() << "\n    }";
    text << "\n  ]\n}\n";
    return text;
}

inline IdeaList lettered (const char* letters)
{
    IdeaList ideas;
    for (auto* c = letters; *c != 0; ++c)
        ideas.push_back ({ juce::String::charToString (*c), "Card " + juce::String::charToString (*c) + "." });
    return ideas;
}

inline std::vector<std::string> toVector (const juce::StringArray& ids)
{
    std::vector<std::string> result;
    for (const auto& id : ids)
        result.push_back (id.toStdString());
    return result;
}

inline std::vector<std::string> ideaIds (const SortilDeck& deck)
{
    std::vector<std::string> ids;
    for (const auto& idea : deck.getIdeas())
        ids.push_back (idea.id.toStdString());
    return ids;
}

// Gives a deck a seed (and a generation) of the test's choosing, as a restored state would.
inline void setSeed (SortilDeck& deck, juce::int64 seed, int generation = 0)
{
    auto position = deck.getPosition();
    position.baseSeed = seed;
    position.shuffleGeneration = generation;
    deck.restorePosition (position);
}

// Everything a load may change, in one comparable text.
inline std::string describe (const SortilDeck& deck)
{
    juce::String d;
    for (const auto& idea : deck.getIdeas())
        d << idea.id << "=" << idea.text << ";";
    const auto p = deck.getPosition();
    const auto source = deck.getSource();
    d << "\norder " << p.deckIds.joinIntoString ("|") << " at " << p.deckPosition
      << "\nhistory " << p.historyIds.joinIntoString ("|") << " at " << p.historyIndex
      << "\nseed " << p.baseSeed << " gen " << p.shuffleGeneration
      << "\nsource " << source.file.getFullPathName() << " " << source.modifiedTime
      << " custom " << (int) source.isCustom;
    return d.toStdString();
}
} // namespace quenmara::test
