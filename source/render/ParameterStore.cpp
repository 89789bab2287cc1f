/*
 * Holds a plug-in's parameter tree with no audio behind it and fills it from a preset file, from
 * typed values or from a seeded roll. Typed values and rolled ones end in the same write helper,
 * while a preset goes through the plug-in's reader straight into the tree. Each source writes over
 * what the earlier ones left, so the order of calls decides which value stays. Reads come from the
 * tree's raw values, in host units rather than 0..1.
 */
#include "ParameterStore.h"

#include <atomic>

#include "persistence/SharedStateTree.h"
#include "persistence/UserPresets.h"

namespace quenmara::render
{
namespace
{
    // The smallest processor JUCE's parameter tree can live in: parameters need an owner,
    // and nothing here processes audio.
    class ParameterOwner final : public juce::AudioProcessor
    {
    public:
        const juce::String getName() const override { return "Quenmara"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    // Our presets are a few kilobytes; anything far larger is not one, and is not read
    // into memory to find that out.
    constexpr juce::int64 largestPresetBytes = 1 << 20;

    // As the plug-in writes a value itself: the parameter's range snaps it to its step.
    void write (juce::RangedAudioParameter& parameter, float hostValue)
    {
        // The begin and end calls must stay paired around the change, since JUCE treats them as
        // one gesture.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (hostValue));
        parameter.endChangeGesture();
    }
} // namespace

// Members are built in the order they are declared and destroyed in reverse. Each one takes those
// above it by reference, so reordering them would hand out objects that do not exist yet.
struct ParameterStore::Tree
{
    ParameterOwner owner;
    // The null is the undo manager: changes made here are not recorded for undo.
    juce::AudioProcessorValueTreeState apvts { owner, nullptr, "PARAMETERS", createParameterLayout() };
    SharedStateTree stateTree { apvts };
    // The plug-in's guard against a FATE re-roll while a preset loads; nothing listens
    // for FATE here, but the preset reader raises it all the same.
    OwnWritesFlag applyingFate;
    UserPresets presets { apvts, stateTree, applyingFate };

    // The ID must be one from the layout, spelled exactly; text from a user goes through find()
    // first.
    juce::RangedAudioParameter& parameter (const char* id) const
    {
        auto* found = apvts.getParameter (id);
        jassert (found != nullptr);
        return *found;
    }
};

ParameterStore::ParameterStore() : tree (std::make_unique<Tree>()) {}
ParameterStore::~ParameterStore() = default;

bool ParameterStore::loadPreset (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "preset not found: " + file.getFullPathName();
        return false;
    }
    // The size is tested first, so a file above 1048576 bytes never reaches the reader. Whatever
    // the reader put in the error is replaced by the one message below.
    if (file.getSize() > largestPresetBytes || ! tree->presets.load (file, error))
    {
        error = "This is not a Quenmara preset: " + file.getFullPathName();
        return false;
    }
    return true;
}

juce::RangedAudioParameter* ParameterStore::find (const juce::String& id) const
{
    for (const auto* known : parameterIdsInOrder)
        if (id.equalsIgnoreCase (known))
            return &tree->parameter (known);
    return nullptr;
}

bool ParameterStore::set (const juce::String& id, const juce::String& text, const juce::String& what, juce::String& error)
{
    auto* parameter = find (id);
    if (parameter == nullptr)
    {
        error = what + ": no parameter is called \"" + id + "\" (the IDs are "
                + juce::StringArray (parameterIdsInOrder.data(), numParameters).joinIntoString (", ") + ")";
        return false;
    }

    const auto value = parseValue (*parameter, text, what, error);
    if (! value)
        return false;

    write (*parameter, *value);
    return true;
}

void ParameterStore::roll (int seed)
{
    const auto rolled = fate::rollFate (fateInputs (values(), seed));
    for (const auto& [id, value] : rolledParameters (rolled))
        write (tree->parameter (id), value);
}

ParameterValues ParameterStore::values() const
{
    return perParameter<float> ([this] (const char* id) { return tree->apvts.getRawParameterValue (id)->load(); });
}

std::vector<ShownValue> ParameterStore::describe() const
{
    std::vector<ShownValue> result;
    for (const auto* id : parameterIdsInOrder)
    {
        const auto& parameter = tree->parameter (id);
        result.push_back ({ id, formatValue (parameter, tree->apvts.getRawParameterValue (id)->load()), unitOf (parameter) });
    }
    return result;
}

} // namespace quenmara::render
