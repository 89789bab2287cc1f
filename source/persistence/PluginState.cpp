#include "EditorSettings.h"
#include "engine/QuenmaraAudioProcessor.h"
#include "engine/ScopedFlag.h"

#include <unordered_set>

namespace
{
const juce::Identifier sortilStateType { "SortilState" };
const juce::Identifier baseSeedKey { "baseSeed" };
const juce::Identifier shuffleGenerationKey { "shuffleGeneration" };
const juce::Identifier deckPositionKey { "deckPosition" };
const juce::Identifier historyIndexKey { "historyIndex" };
const juce::Identifier deckIdsKey { "deckIds" };
const juce::Identifier historyIdsKey { "historyIds" };


void removeIdsNotInDeck (juce::StringArray& ids, const SortilDeck& deck)
{
    for (int i = ids.size(); --i >= 0;)
        if (deck.idToIndex.find (ids[i]) == deck.idToIndex.end())
            ids.remove (i);
}

// Fits a saved deck position to the deck in use, which may have gained or lost cards
// since the save. Caller holds the deck lock.
void restoreDeckPosition (SortilDeck& deck, const juce::ValueTree& saved)
{
    deck.baseSeed = saved.getProperty (baseSeedKey).toString().getLargeIntValue();
    deck.shuffleGeneration = static_cast<int> (saved.getProperty (shuffleGenerationKey, 0));
    deck.deckPosition = static_cast<int> (saved.getProperty (deckPositionKey, 0));
    deck.historyIndex = static_cast<int> (saved.getProperty (historyIndexKey, -1));
    deck.deckIds = SortilDeck::splitIds (saved.getProperty (deckIdsKey).toString());
    deck.historyIds = SortilDeck::splitIds (saved.getProperty (historyIdsKey).toString());

    removeIdsNotInDeck (deck.historyIds, deck);
    removeIdsNotInDeck (deck.deckIds, deck);

    // Cards added since the save come after the saved order.
    std::unordered_set<juce::String, SortilDeck::StringHash> seen;
    for (const auto& id : deck.historyIds)
        seen.insert (id);
    for (const auto& id : deck.deckIds)
        seen.insert (id);
    for (const auto& idea : deck.ideas)
        if (seen.insert (idea.id).second)
            deck.deckIds.add (idea.id);

    deck.deckPosition = juce::jlimit (0, deck.deckIds.size(), deck.deckPosition);
    deck.historyIndex = juce::jlimit (-1, deck.historyIds.size() - 1, deck.historyIndex);

    if (deck.historyIds.isEmpty())
    {
        deck.historyIndex = -1;
        if (deck.deckIds.isEmpty())
            deck.reshuffleDeck();
        if (deck.deckIds.isEmpty())
            return;

        deck.historyIds.add (deck.deckIds[deck.deckPosition % deck.deckIds.size()]);
        deck.historyIndex = 0;
        deck.deckPosition = juce::jmin (deck.deckIds.size(), deck.deckPosition + 1);
    }
    else if (deck.historyIndex < 0)
    {
        // A history with no card on show cannot come from a save of ours; show the
        // newest card rather than an empty display.
        deck.historyIndex = deck.historyIds.size() - 1;
    }
}
} // namespace

void QuenmaraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = apvts.copyState();

    // A restore leaves the restored deck position in the live tree; the fresh one below
    // replaces it so the saved state always holds exactly one, last.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (sortilStateType))
            tree.removeChild (i, nullptr);

    juce::ValueTree sortil (sortilStateType);
    {
        const juce::ScopedLock sl (deck.lock);
        sortil.setProperty (baseSeedKey, juce::String (deck.baseSeed), nullptr);
        sortil.setProperty (shuffleGenerationKey, deck.shuffleGeneration, nullptr);
        sortil.setProperty (deckPositionKey, deck.deckPosition, nullptr);
        sortil.setProperty (historyIndexKey, deck.historyIndex, nullptr);
        sortil.setProperty (deckIdsKey, deck.deckIds.joinIntoString ("|"), nullptr);
        sortil.setProperty (historyIdsKey, deck.historyIds.joinIntoString ("|"), nullptr);
    }
    tree.appendChild (sortil, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuenmaraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasType (apvts.state.getType()))
        return;

    quenmara::ScopedFlag restoring (restoringState);

    // A FATE change still waiting from before the restore would otherwise re-roll the
    // restored settings once it is delivered.
    pendingFateSeed.store (-1);

    apvts.replaceState (tree);

    if (const auto saved = tree.getChildWithName (sortilStateType); saved.isValid())
    {
        const juce::ScopedLock sl (deck.lock);
        restoreDeckPosition (deck, saved);
    }
}

void QuenmaraAudioProcessor::setSavedEditorSize (int width, int height)
{
    using namespace quenmara;
    apvts.state.setProperty ("editorWidth", juce::jlimit (minEditorWidth, maxEditorWidth, width), nullptr);
    apvts.state.setProperty ("editorHeight", juce::jlimit (minEditorHeight, maxEditorHeight, height), nullptr);
}
