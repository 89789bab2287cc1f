#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenmara
{
// The parameter tree's state, shared between the message thread (which sets the preset
// name and the editor size on it) and whichever thread the host saves and restores on.
// A ValueTree is not safe to read while another thread writes it, so every access of
// ours goes through here and takes one lock. The audio thread never touches the tree:
// it reads the parameters' atomic values only.
class SharedStateTree
{
public:
    explicit SharedStateTree (juce::AudioProcessorValueTreeState& parameterTree) : apvts (parameterTree) {}

    juce::var getProperty (const juce::Identifier& name, const juce::var& fallback = {}) const;
    void setProperty (const juce::Identifier& name, const juce::var& value);

    // A deep copy with the current parameter values, for saving.
    juce::ValueTree copy();
    // Adopts a restored tree; the parameters take its values.
    void replace (const juce::ValueTree& tree);

    // The tree's type: the parameter tree identifier that a saved state must carry.
    juce::Identifier getType() const;

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (SharedStateTree)
};

// The plug-in's own properties on the root of the state tree.
namespace StateKeys
{
    inline const juce::Identifier presetName { "presetName" };
    inline const juce::Identifier editorWidth { "editorWidth" };
    inline const juce::Identifier editorHeight { "editorHeight" };
} // namespace StateKeys
} // namespace quenmara
