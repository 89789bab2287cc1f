#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterText.h"
#include "plugin/ParameterValues.h"

namespace quenmara::render
{
// The plug-in's parameters outside the plug-in: the same parameter objects, ranges and
// steps a host sees, filled the way the plug-in fills them (a preset through the
// plug-in's own preset reader, a FATE roll through its own roll). Only the parameter
// tree exists here: no processor, so no data folder, deck or Deck Builder is touched.
// Message thread only.
class ParameterStore
{
public:
    // Every parameter at its default.
    ParameterStore();
    ~ParameterStore();

    // Applies a .qmpreset file as loading it in the plug-in does (no FATE roll).
    bool loadPreset (const juce::File& file, juce::String& error);

    // Sets one parameter from a value as the editor shows it; `what` names the option in
    // an error. Nothing changes on failure.
    bool set (const juce::String& id, const juce::String& text, const juce::String& what, juce::String& error);

    // Rolls FATE from `seed` as moving the FATE control in the plug-in does. A roll writes
    // every value it decides and reads only values it never writes, so rolls one after
    // another each give what a single roll gives.
    void roll (int seed);

    // The parameter an ID names, letter case ignored; null when there is none.
    juce::RangedAudioParameter* find (const juce::String& id) const;

    ParameterValues values() const;

    // Every parameter's value as the editor shows it, in host order.
    std::vector<ShownValue> describe() const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree;

    JUCE_DECLARE_NON_COPYABLE (ParameterStore)
};
} // namespace quenmara::render
