#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "SharedStateTree.h"
#include "deck/SortilDeck.h"

namespace quenmara::PluginState
{
// The saved state is the parameter tree (with the preset name and editor size on its
// root) and, as its last child, the deck position, so that a restored instance shows
// the same card and continues the same order.
void write (SharedStateTree& stateTree, const juce::AudioProcessorValueTreeState& parameters, const SortilDeck& deck,
            juce::MemoryBlock& destination);

// The tree inside a state blob, or an invalid tree when the blob is not a state of
// this plug-in (not JUCE's XML blob, not XML, or a tree of another type). Parameter
// values in it that are not finite numbers are replaced by the current ones.
juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& expectedType,
                      const juce::AudioProcessorValueTreeState& parameters);

// Replaces every parameter value of `tree` that is not a finite number ("nan", "inf")
// by the parameter's current value, or its default when that is not finite either.
// Out-of-range finite values need nothing: the parameters clamp them.
void keepParameterValuesFinite (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);

// Gives the deck the position saved in a restored tree, when it holds one.
void restoreDeckPosition (SortilDeck& deck, const juce::ValueTree& restored);

juce::ValueTree deckPositionToTree (const SortilDeck::Position& position);
SortilDeck::Position deckPositionFromTree (const juce::ValueTree& tree);
} // namespace quenmara::PluginState
