#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "../deck/SortilDeck.h"

class QuenmaraAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public juce::AsyncUpdater
{
public:
    QuenmaraAudioProcessor();
    ~QuenmaraAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Length of each division in quarter notes, in the order of the division list.
    static const std::array<double, quenmara::numDivisions> quarterMultipliers;

    //==============================================================================
    const juce::String getName() const override { return "Quenmara"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 16.0; }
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

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    // Rolls the 15 delay settings from a seed, bounded by CHAOS, as host gestures.
    void applyFateToParameters (int seed);

    float getDelaySamplesForDivision (int divisionIndex, double bpm) const;

    // The card on show, or empty when there is none.
    juce::String getCurrentSortilId() const;
    // The card display's click: the next card, and with INVOKE on, FATE one step on.
    void drawNextSortil();

    //==============================================================================
    // Plug-in state extras (source/persistence/PluginState.cpp).
    // Stores the editor size on the state tree, clamped to the sizes the editor allows.
    void setSavedEditorSize (int width, int height);

    // User presets (source/persistence/UserPresets.cpp). Failures fill `error` with a
    // message for the user.
    static juce::File getUserPresetDirectory();
    static juce::String sanitisePresetName (juce::String name);
    juce::Array<juce::File> getUserPresets() const;
    bool saveUserPreset (const juce::String& name, juce::String& error);
    bool loadUserPreset (const juce::File& file, juce::String& error);
    // Moves a preset of the preset folder to the trash (after the user confirmed).
    bool deleteUserPreset (const juce::File& file, juce::String& error);
    juce::String getCurrentPresetName() const;

    // Deck Builder (source/deckbuilder/DeckBuilder.cpp).
    void deployDeckBuilder() const;
    bool openDeckBuilder (juce::String& error);

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    SortilDeck deck;

    std::atomic<int> pendingFateSeed { -1 };
    std::atomic<bool> applyingFate { false };
    std::atomic<bool> restoringState { false };

private:
    // Writes one parameter the way a host gesture would, so automation records it.
    void setParameterAsGesture (const char* parameterId, float value);
    void resetLineAndStates();

    struct RawParameters
    {
        std::atomic<float>* delayEnabled;
        std::atomic<float>* invoke;
        std::atomic<float>* fate;
        std::atomic<float>* chaos;
        std::atomic<float>* mix;
        std::atomic<float>* mode;
        std::atomic<float>* sync;
        std::atomic<float>* link;
        std::atomic<float>* divisionL;
        std::atomic<float>* divisionR;
        std::atomic<float>* timeL;
        std::atomic<float>* timeR;
        std::atomic<float>* feedback;
        std::atomic<float>* width;
        std::atomic<float>* highPass;
        std::atomic<float>* lowPass;
        std::atomic<float>* pingPong;
        std::atomic<float>* bbdAge;
        std::atomic<float>* bbdDrive;
        std::atomic<float>* bbdNoise;
        std::atomic<float>* bbdMod;
        std::atomic<float>* bbdTone;
    };
    RawParameters raw;

    juce::AudioBuffer<float> delayBuffer;
    int writePosition = 0;
    int delayBufferLength = 0;
    double currentSampleRate = 44100.0;
    bool lineDirty = false;

    juce::SmoothedValue<float> delayTimeLSmoothed, delayTimeRSmoothed;
    juce::SmoothedValue<float> mixSmoothed, feedbackSmoothed, widthSmoothed;
    juce::SmoothedValue<float> enabledGainSmoothed;

    std::array<float, 2> lowPassState {};
    std::array<float, 2> highPassState {};
    std::array<float, 2> bbdFilterState {};
    std::array<float, 2> lfoPhasor { 0.0f, 1.0f }; // sine, cosine
    std::uint32_t noiseState = 0xA341316Cu;

    friend struct QuenmaraProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenmaraAudioProcessor)
};
