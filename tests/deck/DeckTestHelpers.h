#pragma once

#include <string>
#include <utility>
#include <vector>

#include "deck/SortilDeck.h"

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
    for (const auto& idea : deck.ideas)
        ids.push_back (idea.id.toStdString());
    return ids;
}

// Everything a load may change, in one comparable text.
inline std::string describe (const SortilDeck& deck)
{
    const juce::ScopedLock sl (deck.lock);
    juce::String d;
    for (const auto& idea : deck.ideas)
        d << idea.id << "=" << idea.text << "@" << deck.idToIndex.at (idea.id) << ";";
    d << "\norder " << deck.deckIds.joinIntoString ("|") << " at " << deck.deckPosition
      << "\nhistory " << deck.historyIds.joinIntoString ("|") << " at " << deck.historyIndex
      << "\nseed " << deck.baseSeed << " gen " << deck.shuffleGeneration
      << "\nsource " << deck.sourceFile.getFullPathName() << " " << deck.sourceModifiedTime
      << " custom " << (int) deck.isCustomDeck;
    return d.toStdString();
}
} // namespace quenmara::test
