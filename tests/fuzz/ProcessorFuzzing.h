#pragma once

#include <bit>
#include <unordered_set>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "FuzzSupport.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "plugin/ScopedFlag.h"

// For the harnesses that drive a whole processor: one instance per process (building one
// per input would spend the run loading decks), put back into the same starting state
// before every input so that each input gives the same result on its own.
namespace quenmara::fuzz
{
// JUCE's message manager and the temporary home, for the life of the process. The
// initialiser is never destroyed: the process ends without tearing JUCE down.
inline void startJuceOnce()
{
    home();
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

// The editable deck every instance loads: eight factory cards, closed to factory updates,
// so that state and order work on a deck small enough for mutations to hit its ids.
inline void writeSmallUserDeck()
{
    const auto factory = juce::JSON::parse (SortilDeck::getFactoryDeckText());
    juce::Array<juce::var> ideas;
    for (int i = 0; i < 8; ++i)
        ideas.add (factory["ideas"][i]);

    auto* root = new juce::DynamicObject();
    root->setProperty ("format", factory["format"]);
    root->setProperty ("version", factory["version"]);
    root->setProperty ("description", "Eight factory cards for fuzzing.");
    root->setProperty ("factoryUpdates", false);
    root->setProperty ("ideas", ideas);

    const auto file = SortilDeck::getUserIdeasFile();
    file.getParentDirectory().createDirectory();
    QUENMARA_FUZZ_CHECK (file.replaceWithText (juce::JSON::toString (juce::var (root)), false, false, "\n"), "");
}

//==============================================================================
struct ParameterValues
{
    std::vector<std::uint32_t> normalised; // bit patterns, so that NaN compares too
    std::vector<std::uint32_t> raw;

    bool operator== (const ParameterValues&) const = default;
};

inline juce::String idOf (juce::AudioProcessorParameter* parameter)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        return withId->paramID;
    return {};
}

inline ParameterValues parameterValues (QuenmaraAudioProcessor& processor)
{
    ParameterValues values;
    for (auto* parameter : processor.getParameters())
    {
        values.normalised.push_back (std::bit_cast<std::uint32_t> (parameter->getValue()));
        values.raw.push_back (std::bit_cast<std::uint32_t> (processor.apvts.getRawParameterValue (idOf (parameter))->load()));
    }
    return values;
}

inline juce::String describeParameters (QuenmaraAudioProcessor& processor)
{
    juce::String text;
    for (auto* parameter : processor.getParameters())
        text << idOf (parameter) << "=" << processor.apvts.getRawParameterValue (idOf (parameter))->load() << " ";
    return text;
}

// Only finite values inside each parameter's range may reach the engine, the FATE roll
// or a saved state.
inline void checkParametersSound (QuenmaraAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto id = idOf (parameter);
        const auto normalised = parameter->getValue();
        QUENMARA_FUZZ_CHECK (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
                             id << " has the normalised value " << normalised);

        const auto& range = processor.apvts.getParameterRange (id);
        const auto raw = processor.apvts.getRawParameterValue (id)->load();
        QUENMARA_FUZZ_CHECK (std::isfinite (raw) && raw >= range.start && raw <= range.end,
                             id << " has the value " << raw << ", outside " << range.start << ".." << range.end);
    }
}

// A different value for every parameter, none of them its default, as one preset would
// set them; FATE does not re-roll.
inline void setStartingValues (QuenmaraAudioProcessor& processor)
{
    const ScopedFlag applying (processor.applyingFate);
    int i = 0;
    for (auto* parameter : processor.getParameters())
    {
        const auto value = std::fmod (0.23f + 0.37f * static_cast<float> (i++), 1.0f);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value == parameter->getDefaultValue() ? 1.0f - value : value);
        parameter->endChangeGesture();
    }
}

inline juce::MemoryBlock savedState (QuenmaraAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (QuenmaraAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace quenmara::fuzz
