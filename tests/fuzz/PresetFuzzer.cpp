// Loading a user preset file that holds anything at all.
//
// A refused file changes nothing (parameters, preset name, deck, files) and says which
// file it was; an accepted one sets only the parameters it names, each to a finite value
// in range, never re-rolls FATE, and leaves a state that saves and loads back alike.

#include <set>

#include "ProcessorFuzzing.h"
#include "persistence/SafeXml.h"

namespace
{
using namespace quenmara::fuzz;

struct Fixture
{
    QuenmaraAudioProcessor processor;
    juce::File folder = QuenmaraAudioProcessor::getUserPresetDirectory();
    juce::File startingPreset = folder.getChildFile ("Starting.qmpreset");
    juce::File fuzzedPreset = folder.getChildFile ("Fuzzed.qmpreset");
    juce::File roundTripPreset = folder.getChildFile ("Round Trip.qmpreset");
    ParameterValues startingValues;

    Fixture()
    {
        setStartingValues (processor);
        juce::String error;
        QUENMARA_FUZZ_CHECK (processor.saveUserPreset ("Starting", error) && startingPreset.existsAsFile(), error);
        startingValues = parameterValues (processor);
    }

    void reset()
    {
        juce::String error;
        QUENMARA_FUZZ_CHECK (processor.loadUserPreset (startingPreset, error), error);
        QUENMARA_FUZZ_CHECK (parameterValues (processor) == startingValues && processor.getCurrentPresetName() == "Starting",
                             "the starting preset does not load back as saved");
    }
};

Fixture* fixture = nullptr;

// The ids of the PARAM entries a file names, read independently of the loader.
std::set<juce::String> namedIds (const juce::File& file)
{
    std::set<juce::String> ids;
    if (const auto root = quenmara::parseXmlText (file.loadFileAsString()))
        for (auto* entry : root->getChildIterator())
            if (entry->getTagName().equalsIgnoreCase ("PARAM"))
                ids.insert (entry->getStringAttribute ("id"));
    return ids;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startJuceOnce();
    fixture = new Fixture();
    return 0;
}

namespace
{
void fuzzOne (const std::uint8_t* data, size_t size)
{
    auto& f = *fixture;
    auto& processor = f.processor;
    f.reset();

    writeInput (f.fuzzedPreset, data, size);
    const auto filesBefore = pictureOf (home().getHome());
    const auto valuesBefore = parameterValues (processor);
    const auto nameBefore = processor.getCurrentPresetName();
    const auto deckBefore = processor.deck.getPosition();
    const auto widthBefore = processor.getSavedEditorWidth();

    juce::String error = "not set";
    const bool loaded = processor.loadUserPreset (f.fuzzedPreset, error);

    const auto filesAfter = pictureOf (home().getHome());
    QUENMARA_FUZZ_CHECK (differences (filesBefore, filesAfter).isEmpty(), "loading a preset changed files:\n"
                                                                               << differences (filesBefore, filesAfter));
    QUENMARA_FUZZ_CHECK (! processor.applyingFate.load() && processor.pendingFateSeed.load() == -1,
                         "a preset left FATE deaf or about to re-roll");
    QUENMARA_FUZZ_CHECK (processor.deck.getPosition() == deckBefore, "a preset moved the deck");
    QUENMARA_FUZZ_CHECK (processor.getSavedEditorWidth() == widthBefore, "");

    if (! loaded)
    {
        QUENMARA_FUZZ_CHECK (error == "This is not a Quenmara preset:\nFuzzed.qmpreset", "message " << error.quoted());
        QUENMARA_FUZZ_CHECK (parameterValues (processor) == valuesBefore, "a refused preset changed parameters");
        QUENMARA_FUZZ_CHECK (processor.getCurrentPresetName() == nameBefore, "");
        return;
    }

    QUENMARA_FUZZ_CHECK (error.isEmpty(), error);
    checkParametersSound (processor);

    const auto named = namedIds (f.fuzzedPreset);
    const auto valuesAfter = parameterValues (processor);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (named.count (idOf (parameters[i])) == 0)
            QUENMARA_FUZZ_CHECK (valuesAfter.normalised[(size_t) i] == valuesBefore.normalised[(size_t) i],
                                 idOf (parameters[i]) << " changed without being named");

    QUENMARA_FUZZ_CHECK (quenmara::parseXmlText (f.fuzzedPreset.loadFileAsString()) != nullptr, "");
    // The preset in use is the file, whatever name is written inside it.
    QUENMARA_FUZZ_CHECK (processor.getCurrentPresetName() == "Fuzzed", processor.getCurrentPresetName().quoted());

    // What a preset set, a preset saved now keeps exactly.
    QUENMARA_FUZZ_CHECK (processor.saveUserPreset ("Round Trip", error), error);
    f.reset();
    QUENMARA_FUZZ_CHECK (processor.loadUserPreset (f.roundTripPreset, error), error);
    QUENMARA_FUZZ_CHECK (parameterValues (processor) == valuesAfter,
                         "saved and loaded back differently: " << describeParameters (processor));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    onHostThreadStack ([&] { fuzzOne (data, size); });
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return mutateWithDeeperNesting (data, size, maxSize, seed);
}
