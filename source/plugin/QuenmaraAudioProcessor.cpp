#include "QuenmaraAudioProcessor.h"

#include "dsp/FateRoll.h"
#include "ScopedFlag.h"
#include "deckbuilder/DeckBuilder.h"
#include "editor/QuenmaraAudioProcessorEditor.h"
#include "persistence/EditorSettings.h"
#include "persistence/PluginState.h"

QuenmaraAudioProcessor::RawParameter QuenmaraAudioProcessor::rawParameter (juce::AudioProcessorValueTreeState& state,
                                                                          const char* id)
{
    auto* parameter = state.getParameter (id);
    jassert (parameter != nullptr);
    return { state.getRawParameterValue (id), parameter->convertFrom0to1 (parameter->getDefaultValue()) };
}

QuenmaraAudioProcessor::QuenmaraAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      raw (quenmara::perParameter<RawParameter> ([this] (const char* id) { return rawParameter (apvts, id); })),
      stateTree (apvts),
      presets (apvts, stateTree, applyingFate)
{
    deck.loadAtStartup (SortilDeck::getFactoryDeckText());

    apvts.addParameterListener (quenmara::ParamIds::fate, this);
    startTimer (fatePollIntervalMs);

    // Every instance in a process shares one data folder: the first one deploys.
    static std::atomic<bool> builderDeployed { false };
    if (! builderDeployed.exchange (true))
        deployDeckBuilder();
}

QuenmaraAudioProcessor::~QuenmaraAudioProcessor()
{
    apvts.removeParameterListener (quenmara::ParamIds::fate, this);
    stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout QuenmaraAudioProcessor::createParameterLayout()
{
    return quenmara::createParameterLayout();
}

//==============================================================================
bool QuenmaraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void QuenmaraAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    // The read heads restart at the default times whatever the parameters say, so the
    // play head is not asked outside the audio callback.
    engine.reset (readLevelSettings());
}

void QuenmaraAudioProcessor::releaseResources()
{
    engine.release();
}

float QuenmaraAudioProcessor::getDelaySamplesForDivision (int divisionIndex, double bpm) const
{
    return engine.divisionDelaySamples (divisionIndex, bpm);
}

double QuenmaraAudioProcessor::hostTempoOr120() const
{
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (*hostBpm > 1.0)
                    return *hostBpm;

    return 120.0;
}

quenmara::ParameterValues QuenmaraAudioProcessor::loadParameterValues() const noexcept
{
    return quenmara::transformEach<float> (raw, [] (const RawParameter& p) { return p.load(); });
}

quenmara::dsp::DelaySettings QuenmaraAudioProcessor::readLevelSettings() const noexcept
{
    return quenmara::levelSettings (loadParameterValues());
}

quenmara::dsp::DelaySettings QuenmaraAudioProcessor::readDelaySettings() const noexcept
{
    return quenmara::delaySettings (loadParameterValues(), engine, hostTempoOr120());
}

void QuenmaraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    if (! engine.isPrepared() || numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    // The lines always run as a stereo pair; a mono layout feeds both from its one input.
    const bool stereo = getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2;
    engine.process (buffer.getWritePointer (0), stereo ? buffer.getWritePointer (1) : nullptr, numSamples,
                    readDelaySettings());
}

//==============================================================================
juce::AudioProcessorEditor* QuenmaraAudioProcessor::createEditor()
{
    return new QuenmaraAudioProcessorEditor (*this);
}

//==============================================================================
void QuenmaraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    quenmara::PluginState::write (stateTree, apvts, deck, destData);
}

void QuenmaraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto tree = quenmara::PluginState::read (data, sizeInBytes, stateTree.getType(), apvts);
    if (! tree.isValid())
        return;

    {
        // Ends a roll in progress on any thread: none of its writes lands after these.
        const quenmara::RestoreFence::Restore fence (restoreFence);
        const quenmara::ScopedFlag restoring (restoringState);

        // A FATE change still waiting from before the restore would otherwise re-roll the
        // restored settings once it is delivered.
        pendingFateSeed.store (-1);

        stateTree.replace (tree);
        settleParametersOnRestoredValues();
    }

    quenmara::PluginState::restoreDeckPosition (deck, tree);
}

void QuenmaraAudioProcessor::settleParametersOnRestoredValues()
{
    // JUCE hands a restored value to a parameter only when it differs from the value the
    // parameter reads; an on/off switch a host left at a raw 0.26, or a time between two
    // steps, reads the same as the restored value and so keeps the raw one, which is what
    // the host is shown. The restored value is what the audio thread reads.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto restored = apvts.getRawParameterValue (ranged->paramID)->load();
        if (! std::isfinite (restored))
            continue;

        const auto exact = ranged->convertTo0to1 (restored);
        if (ranged->getValue() != exact)
            ranged->setValueNotifyingHost (exact);
    }
}

void QuenmaraAudioProcessor::setSavedEditorSize (int width, int height)
{
    const auto size = quenmara::clampEditorSize (width, height);
    stateTree.setProperty (quenmara::StateKeys::editorWidth, size.width);
    stateTree.setProperty (quenmara::StateKeys::editorHeight, size.height);
}

juce::var QuenmaraAudioProcessor::getSavedEditorWidth() const
{
    return stateTree.getProperty (quenmara::StateKeys::editorWidth);
}

//==============================================================================
juce::String QuenmaraAudioProcessor::getCurrentSortilId() const
{
    return deck.getCurrentId();
}

void QuenmaraAudioProcessor::drawNextSortil()
{
    // The deck is unlocked again once drawNext returns; the FATE roll writes parameters
    // and notifies the host, which must never happen under the deck lock.
    deck.drawNext();

    if (raw.invoke.isOn())
        applyFateToParameters ((static_cast<int> (raw.fate.load()) + 1) % (quenmara::maxFate + 1));
}

void QuenmaraAudioProcessor::deployDeckBuilder() const
{
    quenmara::deckbuilder::deploy();
}

bool QuenmaraAudioProcessor::openDeckBuilder (juce::String& error, std::function<void (const juce::String& error)> onOpenerFailed)
{
    return quenmara::deckbuilder::open (deck, error, std::move (onOpenerFailed));
}

//==============================================================================
void QuenmaraAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May run on the audio thread under host automation: one atomic store and nothing
    // else, no lock and no message. Several changes before the message thread looks
    // collapse into the newest.
    if (parameterID != quenmara::ParamIds::fate || applyingFate.isRaisedByThisThread() || restoringState.load()
        || ! std::isfinite (newValue))
        return;

    pendingFateSeed.store (juce::jlimit (0, quenmara::maxFate, static_cast<int> (std::lround (newValue))));
}

void QuenmaraAudioProcessor::applyPendingFate()
{
    // A seed that arrives while a restore runs is dropped: the restored settings stay.
    // The ticket comes first, so a restore that clears the seed after it was taken
    // still ends the roll.
    const auto ticket = restoreFence.takeTicket();
    const auto seed = pendingFateSeed.exchange (-1);
    if (seed >= 0 && ! restoringState.load())
        writeFateRoll (seed, ticket);
}

void QuenmaraAudioProcessor::setParameterAsGesture (const char* parameterId, float value)
{
    if (auto* parameter = apvts.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

void QuenmaraAudioProcessor::applyFateToParameters (int seed)
{
    writeFateRoll (seed, restoreFence.takeTicket());
}

void QuenmaraAudioProcessor::writeFateRoll (int seed, quenmara::RestoreFence::Ticket ticket)
{
    using namespace quenmara;
    const ScopedFlag applying (applyingFate);

    const auto roll = fate::rollFate (fateInputs (loadParameterValues(), seed));

    // Order matters to hosts recording automation: fate first, then what it rolled.
    for (const auto& write : rolledParameters (roll))
        if (! restoreFence.writeUnlessRestored (ticket, [&] { setParameterAsGesture (write.first, write.second); }))
            return; // a restore has begun: its values stand
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuenmaraAudioProcessor();
}
