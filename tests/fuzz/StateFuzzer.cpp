// setStateInformation with whatever a host or a damaged session file may hand over.
//
// Built twice: QuenmaraFuzzStateBlob takes the input as the raw bytes a host passes;
// QuenmaraFuzzStateXml wraps the input in JUCE's blob framing (magic number, length,
// text, zero) as copyXmlToBinary does, so that mutations work on the XML and the tree
// rather than on the framing.
//
// A blob that is not a state of ours changes nothing at all. An accepted one leaves only
// finite parameters in range, a deck showing one of its cards with an order and history
// that fit it, and a state that saves and restores to itself; FATE rolls and the engine
// run on it without a non-finite value anywhere.

#include "DeckTestHelpers.h"
#include "ProcessorFuzzing.h"
#include "persistence/EditorSettings.h"
#include "persistence/SafeXml.h"

namespace
{
using namespace quenmara::fuzz;
using IdSet = SortilDeck::IdSet;

constexpr double sampleRate = 8000.0; // the engine's 16-second lines stay small
constexpr int blockSize = 64;

struct Fixture
{
    std::unique_ptr<QuenmaraAudioProcessor> processor;
    juce::MemoryBlock startingState;
    IdSet deckIds;

    Fixture()
    {
        writeSmallUserDeck();
        processor = std::make_unique<QuenmaraAudioProcessor>();
        QUENMARA_FUZZ_CHECK (processor->deck.getNumIdeas() == 8, "the small user deck did not load");
        for (const auto& idea : processor->deck.getIdeas())
            deckIds.insert (idea.id);

        setStartingValues (*processor);
        juce::String error;
        QUENMARA_FUZZ_CHECK (processor->saveUserPreset ("Starting", error), error);
        processor->setSavedEditorSize (1300, 1002);
        for (int i = 0; i < 3; ++i)
            processor->deck.drawNext();
        processor->deck.stepBack();
        processor->prepareToPlay (sampleRate, blockSize);

        startingState = savedState (*processor);
        restoreState (*processor, startingState);
        QUENMARA_FUZZ_CHECK (savedState (*processor) == startingState, "the starting state does not restore to itself");
    }
};

Fixture* fixture = nullptr;

juce::MemoryBlock blobFor (const std::uint8_t* data, size_t size)
{
#if QUENMARA_FUZZ_STATE_XML
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (size));
    out.write (data, size);
    out.writeByte (0);
    return out.getMemoryBlock();
#else
    return { data, size };
#endif
}

// A state of ours: a PARAMETERS tree in JUCE's framing, as far as the plug-in's guarded
// reading of the framing and the XML goes.
bool isStateOfOurs (const juce::MemoryBlock& blob)
{
    const auto xml = quenmara::parseXmlBlob (blob.getData(), static_cast<int> (blob.getSize()));
    return xml != nullptr && xml->getTagName() == "PARAMETERS";
}

// Where two saved states part, with a little of each around that place.
juce::String whereStatesDiffer (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    auto textOf = [] (const juce::MemoryBlock& block) { return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 8); };
    const auto textA = textOf (a), textB = textOf (b);
    int i = 0;
    while (i < textA.length() && i < textB.length() && textA[i] == textB[i])
        ++i;
    return "first saved: ..." + textA.substring (i - 60, i + 60) + "...\n     then:        ..." + textB.substring (i - 60, i + 60) + "...";
}

void checkDeckFits (QuenmaraAudioProcessor& processor, const IdSet& deckIds)
{
    const auto position = processor.deck.getPosition();
    QUENMARA_FUZZ_CHECK (! position.historyIds.isEmpty() && juce::isPositiveAndBelow (position.historyIndex, position.historyIds.size()),
                         "no card on show: history of " << position.historyIds.size() << " at " << position.historyIndex);
    QUENMARA_FUZZ_CHECK (juce::isPositiveAndNotGreaterThan (position.deckPosition, position.deckIds.size()),
                         "deck position " << position.deckPosition << " of " << position.deckIds.size());

    IdSet seen;
    for (const auto* ids : { &position.historyIds, &position.deckIds })
        for (const auto& id : *ids)
        {
            QUENMARA_FUZZ_CHECK (deckIds.count (id) != 0, "unknown id " << id.quoted());
            seen.insert (id);
        }
    QUENMARA_FUZZ_CHECK (seen.size() == deckIds.size(), "cards left out of order and history");
    QUENMARA_FUZZ_CHECK (processor.deck.getCurrentText().isNotEmpty(), "");

    // Drawing on from the restored place always shows one of the deck's cards.
    for (int i = 0; i < 12; ++i)
    {
        processor.deck.drawNext();
        QUENMARA_FUZZ_CHECK (deckIds.count (processor.getCurrentSortilId()) != 0, processor.getCurrentSortilId().quoted());
    }
}

void checkEngineOutputFinite (QuenmaraAudioProcessor& processor)
{
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, (i + block) % 16 == 0 ? 0.9f : 0.0f);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                QUENMARA_FUZZ_CHECK (std::isfinite (buffer.getSample (ch, i)),
                                     "output " << buffer.getSample (ch, i) << " with " << describeParameters (processor));
    }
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
    auto& processor = *f.processor;

    restoreState (processor, f.startingState);
    const auto stateBefore = savedState (processor);
    QUENMARA_FUZZ_CHECK (stateBefore == f.startingState, "the starting state did not come back");
    const auto valuesBefore = parameterValues (processor);
    const auto filesBefore = pictureOf (home().getHome());

    const auto blob = blobFor (data, size);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    QUENMARA_FUZZ_CHECK (! processor.restoringState.load(), "a restore stayed set");
    QUENMARA_FUZZ_CHECK (processor.pendingFateSeed.load() == -1, "a restore left a FATE roll waiting");
    QUENMARA_FUZZ_CHECK (differences (filesBefore, pictureOf (home().getHome())).isEmpty(), "a restore changed files");

    if (! isStateOfOurs (blob))
    {
        QUENMARA_FUZZ_CHECK (parameterValues (processor) == valuesBefore, "a refused state changed parameters");
        QUENMARA_FUZZ_CHECK (savedState (processor) == stateBefore,
                             "a refused state changed the saved state\n     " << whereStatesDiffer (stateBefore, savedState (processor)));
        return;
    }

    checkParametersSound (processor);
    checkDeckFits (processor, f.deckIds);

    const auto opening = quenmara::getOpeningEditorSize (processor.getSavedEditorWidth());
    QUENMARA_FUZZ_CHECK (opening == quenmara::clampEditorSize (opening.width, opening.height),
                         "editor would open at " << opening.width << " x " << opening.height);

    // Whatever was restored saves and restores to itself.
    const auto saved = savedState (processor);
    restoreState (processor, saved);
    QUENMARA_FUZZ_CHECK (savedState (processor) == saved,
                         "a saved state does not restore to itself\n     " << whereStatesDiffer (saved, savedState (processor)));

    // The next roll and the signal path run on what was restored.
    processor.applyFateToParameters ((static_cast<int> (processor.apvts.getRawParameterValue ("fate")->load()) + 1) % 10000);
    checkParametersSound (processor);
    checkEngineOutputFinite (processor);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    onHostThreadStack ([&] { fuzzOne (data, size); });
    return 0;
}

#if QUENMARA_FUZZ_STATE_XML
extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return mutateWithDeeperNesting (data, size, maxSize, seed);
}
#endif
