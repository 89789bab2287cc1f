#pragma once

#include <atomic>
#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "RestoreFence.h"
#include "ScopedFlag.h"
#include "ParameterValues.h"
#include "dsp/StereoDelayEngine.h"
#include "deck/SortilDeck.h"
#include "persistence/SharedStateTree.h"
#include "persistence/UserPresets.h"

// The plug-in as the host sees it: a thin adapter that reads the parameters once per
// block and hands them to the delay engine, and that owns the card deck, the FATE roll
// and the plug-in state. Presets, the saved editor size and the Deck Builder live in
// their own folders; the operations below only forward to them.
class QuenmaraAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener,
                               private juce::Timer
{
public:
    QuenmaraAudioProcessor();
    ~QuenmaraAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Length of each division in quarter notes, in the order of the division list.
    static constexpr const auto& quarterMultipliers = quenmara::quarterNoteLengths;

    //==============================================================================
    const juce::String getName() const override { return "Quenmara"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return quenmara::dsp::StereoDelayEngine::maxDelaySeconds; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A change of `fate` from anywhere, host automation on the audio thread included:
    // it only stores the seed for the message thread to roll.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Message thread: rolls the seed a change of `fate` left waiting, if any (the
    // newest of several). Runs on a short timer; callable directly.
    void applyPendingFate();

    // How often the message thread looks for a FATE change to roll. Short enough to
    // feel immediate, long enough to cost nothing.
    static constexpr int fatePollIntervalMs = 20;

    //==============================================================================
    // Rolls the 15 delay settings from a seed, bounded by CHAOS, as host gestures.
    void applyFateToParameters (int seed);

    float getDelaySamplesForDivision (int divisionIndex, double bpm) const;

    // The card on show, or empty when there is none.
    juce::String getCurrentSortilId() const;
    // The card display's click: the next card, and with INVOKE on, FATE one step on.
    void drawNextSortil();

    //==============================================================================
    // The editor size kept in the plug-in state, clamped to the sizes the editor allows.
    void setSavedEditorSize (int width, int height);
    // The width kept in the plug-in state as it was saved (void when none was).
    juce::var getSavedEditorWidth() const;

    // User presets. Failures fill `error` with a message for the user.
    static juce::File getUserPresetDirectory() { return quenmara::UserPresets::getDirectory(); }
    static juce::String sanitisePresetName (juce::String name) { return quenmara::UserPresets::sanitiseName (std::move (name)); }
    juce::Array<juce::File> getUserPresets() const { return presets.list(); }
    bool saveUserPreset (const juce::String& name, juce::String& error) { return presets.save (name, error); }
    // SAVE over the preset in use: into its very file, whatever the file is called.
    bool overwriteUserPreset (const juce::File& file, juce::String& error) { return presets.overwrite (file, error); }
    bool loadUserPreset (const juce::File& file, juce::String& error) { return presets.load (file, error); }
    // What loading `file` would set, or nothing when it is not a preset.
    std::optional<quenmara::PresetSettings> readUserPresetSettings (const juce::File& file) const { return presets.readSettings (file); }
    // Moves a preset of the preset folder to the trash (after the user confirmed).
    bool deleteUserPreset (const juce::File& file, juce::String& error) { return presets.remove (file, error); }
    // Every parameter back to its default, as host gestures, without a FATE re-roll.
    void resetToDefaults() { presets.resetToDefaults(); }
    juce::String getCurrentPresetName() const { return presets.getCurrentName(); }

    // Deck Builder.
    void deployDeckBuilder() const;
    // False with `error` when the page could not be written; a browser that could not be
    // started is told later, to `onOpenerFailed` (see deckbuilder::open).
    bool openDeckBuilder (juce::String& error, std::function<void (const juce::String& error)> onOpenerFailed = {});

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    SortilDeck deck;

    std::atomic<int> pendingFateSeed { -1 };
    // Raised while the processor writes parameters itself (a roll, a preset, INIT), so
    // that its own change of FATE does not roll again; a host's change on another
    // thread meanwhile still does.
    quenmara::OwnWritesFlag applyingFate;
    std::atomic<bool> restoringState { false };

private:
    void timerCallback() override { applyPendingFate(); }

    // The roll, with a restore-fence ticket taken before its seed was: a restore that
    // begins meanwhile ends it.
    void writeFateRoll (int seed, quenmara::RestoreFence::Ticket ticket);
    // Writes one parameter the way a host gesture would, so automation records it.
    void setParameterAsGesture (const char* parameterId, float value);
    // After a restore, every parameter's host-facing value is exactly its restored
    // value, also where JUCE left a stray one because the restored value read the same.
    void settleParametersOnRestoredValues();
    // Every parameter the engine needs, each read exactly once; the level settings are
    // all of it but the delay times.
    quenmara::dsp::DelaySettings readLevelSettings() const noexcept;
    quenmara::dsp::DelaySettings readDelaySettings() const noexcept;
    double hostTempoOr120() const;

    // One parameter's atomic value, read without a lock. A value that is not a finite
    // number (which a host may send) reads as the parameter's default, so nothing
    // non-finite ever reaches the engine or the FATE roll.
    struct RawParameter
    {
        std::atomic<float>* value;
        float fallback;

        float load() const noexcept
        {
            const auto v = value->load (std::memory_order_relaxed);
            return std::isfinite (v) ? v : fallback;
        }
        bool isOn() const noexcept { return quenmara::isOn (load()); }
    };

    static RawParameter rawParameter (juce::AudioProcessorValueTreeState&, const char* id);
    const quenmara::PerParameter<RawParameter> raw;
    quenmara::ParameterValues loadParameterValues() const noexcept;

    quenmara::RestoreFence restoreFence;
    quenmara::SharedStateTree stateTree;
    quenmara::UserPresets presets;
    quenmara::dsp::StereoDelayEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenmaraAudioProcessor)
};
