#include "PluginState.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "SafeXml.h"

namespace quenmara::PluginState
{
namespace
{
    const juce::Identifier sortilStateType { "SortilState" };
    const juce::Identifier baseSeedKey { "baseSeed" };
    const juce::Identifier shuffleGenerationKey { "shuffleGeneration" };
    const juce::Identifier deckPositionKey { "deckPosition" };
    const juce::Identifier historyIndexKey { "historyIndex" };
    const juce::Identifier deckIdsKey { "deckIds" };
    const juce::Identifier historyIdsKey { "historyIds" };

    // The names JUCE's parameter tree gives each parameter's entry.
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier parameterIdKey { "id" };
    const juce::Identifier parameterValueKey { "value" };

    // JUCE's parser lets an element repeat an attribute, which well-formed XML never does,
    // and the tree then holds both: the parameters take the first value while a save
    // writes the last, so such a state would change on every save and restore.
    bool repeatsAProperty (const juce::ValueTree& tree)
    {
        std::set<juce::Identifier> names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (! names.insert (tree.getPropertyName (i)).second)
                return true;

        return std::any_of (tree.begin(), tree.end(), [] (const juce::ValueTree& child) { return repeatsAProperty (child); });
    }
} // namespace

void keepParameterValuesFinite (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    // JUCE ties every child that carries a parameter's id to that parameter, whatever its
    // tag, and reads the value as a float: 1e39 is a finite double but no finite float.
    for (auto child : tree)
    {
        if (! child.hasProperty (parameterValueKey))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (parameterIdKey).toString());
        if (parameter == nullptr || std::isfinite (static_cast<float> (child.getProperty (parameterValueKey))))
            continue;

        const auto current = parameter->convertFrom0to1 (parameter->getValue());
        child.setProperty (parameterValueKey,
                           std::isfinite (current) ? current : parameter->convertFrom0to1 (parameter->getDefaultValue()),
                           nullptr);
    }
}

juce::ValueTree deckPositionToTree (const SortilDeck::Position& position)
{
    juce::ValueTree tree (sortilStateType);
    tree.setProperty (baseSeedKey, juce::String (position.baseSeed), nullptr);
    tree.setProperty (shuffleGenerationKey, position.shuffleGeneration, nullptr);
    tree.setProperty (deckPositionKey, position.deckPosition, nullptr);
    tree.setProperty (historyIndexKey, position.historyIndex, nullptr);
    tree.setProperty (deckIdsKey, position.deckIds.joinIntoString ("|"), nullptr);
    tree.setProperty (historyIdsKey, position.historyIds.joinIntoString ("|"), nullptr);
    return tree;
}

SortilDeck::Position deckPositionFromTree (const juce::ValueTree& tree)
{
    SortilDeck::Position position;
    position.baseSeed = tree.getProperty (baseSeedKey).toString().getLargeIntValue();
    position.shuffleGeneration = static_cast<int> (tree.getProperty (shuffleGenerationKey, 0));
    position.deckPosition = static_cast<int> (tree.getProperty (deckPositionKey, 0));
    position.historyIndex = static_cast<int> (tree.getProperty (historyIndexKey, -1));
    position.deckIds = SortilDeck::splitIds (tree.getProperty (deckIdsKey).toString());
    position.historyIds = SortilDeck::splitIds (tree.getProperty (historyIdsKey).toString());
    return position;
}

void write (SharedStateTree& stateTree, const juce::AudioProcessorValueTreeState& parameters, const SortilDeck& deck,
            juce::MemoryBlock& destination)
{
    auto tree = stateTree.copy();
    keepParameterValuesFinite (tree, parameters);

    // A restore leaves the restored deck position in the live tree; the fresh one below
    // replaces it so the saved state always holds exactly one, last.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (sortilStateType))
            tree.removeChild (i, nullptr);

    tree.appendChild (deckPositionToTree (deck.getPosition()), nullptr);

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& expectedType,
                      const juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = parseXmlBlob (data, sizeInBytes);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasType (expectedType) || repeatsAProperty (tree))
        return {};

    keepParameterValuesFinite (tree, parameters);
    return tree;
}

void restoreDeckPosition (SortilDeck& deck, const juce::ValueTree& restored)
{
    if (const auto saved = restored.getChildWithName (sortilStateType); saved.isValid())
        deck.restorePosition (deckPositionFromTree (saved));
}
} // namespace quenmara::PluginState
