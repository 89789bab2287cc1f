/*
 * Runs a stereo delay and the seed-driven roll that sets its parameters. The constructor caches a
 * pointer to each parameter's atomic, and prepareToPlay sizes and silences the delay line.
 * processBlock then sets smoothing targets once per block and, for each sample, reads the line,
 * filters what is heard and writes input plus feedback back. A change of fate takes another path:
 * parameterChanged stores the seed, handleAsyncUpdate picks it up on the message thread, and
 * applyFateToParameters writes the rolled values as host gestures, which processBlock sees through
 * the same atomics.
 */
#include "QuenmaraAudioProcessor.h"

#include "DspHelpers.h"
#include "FateRoll.h"
#include "ScopedFlag.h"

namespace
{
std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

constexpr int lineChannels = 2;
// Bounds the longest echo: a 1 BAR division lasts 4 * 60 / bpm seconds, so it reaches 16 at 15 BPM
// and is clamped below that tempo.
constexpr double maxDelaySeconds = 16.0;
constexpr int lineGuardSamples = 8;
} // namespace

QuenmaraAudioProcessor::QuenmaraAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    deck.loadAtStartup (SortilDeck::getFactoryDeckText());

    using namespace quenmara;
    // Initialisation is positional and all members have the same type, so this list must follow
    // the member order of RawParameters; two swapped entries would still compile.
    raw = RawParameters {
        rawValue (apvts, ParamIds::delayEnabled), rawValue (apvts, ParamIds::invoke),
        rawValue (apvts, ParamIds::fate),         rawValue (apvts, ParamIds::chaos),
        rawValue (apvts, ParamIds::mix),          rawValue (apvts, ParamIds::mode),
        rawValue (apvts, ParamIds::sync),         rawValue (apvts, ParamIds::link),
        rawValue (apvts, ParamIds::divisionL),    rawValue (apvts, ParamIds::divisionR),
        rawValue (apvts, ParamIds::timeL),        rawValue (apvts, ParamIds::timeR),
        rawValue (apvts, ParamIds::feedback),     rawValue (apvts, ParamIds::width),
        rawValue (apvts, ParamIds::highPass),     rawValue (apvts, ParamIds::lowPass),
        rawValue (apvts, ParamIds::pingPong),     rawValue (apvts, ParamIds::bbdAge),
        rawValue (apvts, ParamIds::bbdDrive),     rawValue (apvts, ParamIds::bbdNoise),
        rawValue (apvts, ParamIds::bbdMod),       rawValue (apvts, ParamIds::bbdTone),
    };

    apvts.addParameterListener (ParamIds::fate, this);

    // Every instance in a process shares one data folder: the first one deploys.
    static std::atomic<bool> builderDeployed { false };
    // exchange returns the old value, so just one caller sees false even if two instances are
    // constructed at once.
    if (! builderDeployed.exchange (true))
        deployDeckBuilder();
}

QuenmaraAudioProcessor::~QuenmaraAudioProcessor()
{
    // Stop listening first: a fate change after the cancel could otherwise queue a callback onto a
    // destroyed object.
    apvts.removeParameterListener (quenmara::ParamIds::fate, this);
    cancelPendingUpdate();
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
    currentSampleRate = sampleRate;
    delayBufferLength = static_cast<int> (std::ceil (maxDelaySeconds * sampleRate)) + lineGuardSamples;

    if (delayBuffer.getNumChannels() != lineChannels || delayBuffer.getNumSamples() != delayBufferLength)
        delayBuffer.setSize (lineChannels, delayBufferLength);

    delayTimeLSmoothed.reset (sampleRate, 0.045);
    delayTimeRSmoothed.reset (sampleRate, 0.045);
    mixSmoothed.reset (sampleRate, 0.03);
    feedbackSmoothed.reset (sampleRate, 0.04);
    widthSmoothed.reset (sampleRate, 0.04);
    enabledGainSmoothed.reset (sampleRate, 0.025);

    mixSmoothed.setCurrentAndTargetValue (raw.mix->load());
    feedbackSmoothed.setCurrentAndTargetValue (raw.feedback->load());
    widthSmoothed.setCurrentAndTargetValue (raw.width->load());
    enabledGainSmoothed.setCurrentAndTargetValue (raw.delayEnabled->load() > 0.5f ? 1.0f : 0.0f);

    // Start the read heads at the default times rather than the real ones: the line is
    // silent, so the first block's glide to the real times is inaudible.
    delayTimeLSmoothed.setCurrentAndTargetValue (static_cast<float> (0.25 * sampleRate));
    delayTimeRSmoothed.setCurrentAndTargetValue (static_cast<float> (0.375 * sampleRate));

    // setSize may leave new memory uninitialised, and resetLineAndStates does not touch the
    // samples, so the line is silenced here.
    delayBuffer.clear();
    resetLineAndStates();
}

// A length of 0 makes processBlock return early until prepareToPlay runs again.
void QuenmaraAudioProcessor::releaseResources()
{
    delayBuffer.setSize (0, 0);
    delayBufferLength = 0;
}

// Resets the write position, filters and LFO but not the samples, so callers clear delayBuffer
// first.
void QuenmaraAudioProcessor::resetLineAndStates()
{
    writePosition = 0;
    lineDirty = false;
    lowPassState = {};
    highPassState = {};
    bbdFilterState = {};
    lfoPhasor = { 0.0f, 1.0f };
    // noiseState deliberately keeps running: hiss continues its sequence across resets.
}

// Converts a division to samples: index 6 at 120 BPM and 48 kHz is 0.5 * 0.5 s, or 12000 samples.
// The index is forced into the table and the tempo to at least 1, which rules out a division by
// zero; the result can still exceed the line, so processBlock clamps it.
float QuenmaraAudioProcessor::getDelaySamplesForDivision (int divisionIndex, double bpm) const
{
    const auto index = juce::jlimit (0, quenmara::numDivisions - 1, divisionIndex);
    const auto beatsPerMinute = std::max (bpm, 1.0);
    return static_cast<float> (currentSampleRate * (quarterMultipliers[(size_t) index] * (60.0 / beatsPerMinute)));
}

//==============================================================================
void QuenmaraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    if (delayBufferLength < 3 || numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    const bool enabled = raw.delayEnabled->load() > 0.5f;
    // Set before the test below: switching off starts a 25 ms fade, and blocks keep being
    // processed until that ramp has finished.
    enabledGainSmoothed.setTargetValue (enabled ? 1.0f : 0.0f);
    if (! enabled && ! enabledGainSmoothed.isSmoothing())
        return; // bypassed: dry passes untouched and the line freezes

    // Every parameter is read exactly once per block.
    const bool synced = raw.sync->load() > 0.5f;
    const bool linked = raw.link->load() > 0.5f;
    const bool pingPong = raw.pingPong->load() > 0.5f;
    const bool bbdMode = raw.mode->load() > 0.5f;
    const auto divisionL = static_cast<int> (raw.divisionL->load());
    const auto divisionR = static_cast<int> (raw.divisionR->load());
    const auto timeLMs = raw.timeL->load();
    const auto timeRMs = raw.timeR->load();
    const auto mixTarget = raw.mix->load();
    const auto feedbackTarget = raw.feedback->load();
    const auto widthTarget = raw.width->load();
    const auto highPassHz = raw.highPass->load();
    const auto lowPassHz = raw.lowPass->load();
    const quenmara::dsp::BbdParameters bbdParameters { raw.bbdAge->load(), raw.bbdDrive->load(),
                                                       raw.bbdNoise->load(), raw.bbdMod->load(),
                                                       raw.bbdTone->load() };

    float targetL, targetR;
    if (synced)
    {
        double bpm = 120.0;
        if (auto* playHead = getPlayHead())
            if (const auto position = playHead->getPosition())
                if (const auto hostBpm = position->getBpm())
                    if (*hostBpm > 1.0)
                        bpm = *hostBpm;

        targetL = getDelaySamplesForDivision (divisionL, bpm);
        targetR = getDelaySamplesForDivision (divisionR, bpm);
    }
    else
    {
        const auto samplesPerMs = static_cast<float> (currentSampleRate) * 0.001f;
        targetL = samplesPerMs * timeLMs;
        targetR = samplesPerMs * timeRMs;
    }

    // The left time wins, synced or free, and the right channel's own parameters stay untouched.
    if (linked)
        targetR = targetL;

    // Keeps targets inside the line: at 48 kHz the cap is 768004 samples, which a 1 BAR division
    // at 10 BPM, 24 seconds, would exceed.
    const auto longestTarget = static_cast<float> (delayBufferLength - 4);
    auto clampTarget = [longestTarget] (float samples) { return samples < 1.0f ? 1.0f : std::min (samples, longestTarget); };
    targetL = clampTarget (targetL);
    targetR = clampTarget (targetR);

    // The gate closed completely and is opening again: start from silence so that
    // stale echoes from before the switch-off never return.
    if (enabled && lineDirty && enabledGainSmoothed.getCurrentValue() <= 0.0f)
    {
        if (! delayBuffer.hasBeenCleared())
            delayBuffer.clear();

        resetLineAndStates();
        // The smoothers stood still while the gate was closed. Jumping to the targets keeps the
        // first echoes from gliding in from old settings.
        delayTimeLSmoothed.setCurrentAndTargetValue (targetL);
        delayTimeRSmoothed.setCurrentAndTargetValue (targetR);
        mixSmoothed.setCurrentAndTargetValue (mixTarget);
        feedbackSmoothed.setCurrentAndTargetValue (feedbackTarget);
        widthSmoothed.setCurrentAndTargetValue (widthTarget);
    }

    delayTimeLSmoothed.setTargetValue (targetL);
    delayTimeRSmoothed.setTargetValue (targetR);
    mixSmoothed.setTargetValue (mixTarget);
    feedbackSmoothed.setTargetValue (feedbackTarget);
    widthSmoothed.setTargetValue (widthTarget);

    const auto sampleRate = static_cast<float> (currentSampleRate);
    // The loop moves each filter state by (input - state) * (1 - coefficient), so the coefficient
    // is the share of the old state that is kept.
    const auto highPassPole = 1.0f - quenmara::dsp::onePoleCoefficient (highPassHz, sampleRate);
    const auto lowPassPole = 1.0f - quenmara::dsp::onePoleCoefficient (lowPassHz, sampleRate);

    const auto bbd = quenmara::dsp::computeBbdBlockSettings (bbdParameters, bbdMode, currentSampleRate, targetL, targetR);
    const auto bbdPole = 1.0f - bbd.bandwidthCoeff;

    // Renormalise once per block so the rotating vector never drifts in length.
    {
        const auto length = std::sqrt (lfoPhasor[0] * lfoPhasor[0] + lfoPhasor[1] * lfoPhasor[1]);
        lfoPhasor[0] /= length;
        lfoPhasor[1] /= length;
    }

    auto* outL = buffer.getWritePointer (0);
    auto* outR = (getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2) ? buffer.getWritePointer (1) : nullptr;

    auto* lineL = delayBuffer.getWritePointer (0);
    auto* lineR = delayBuffer.getWritePointer (1);
    const auto length = delayBufferLength;
    // A second clamp is needed because the wobble is added after smoothing and can push a very
    // short or very long time outside the range enforced on the targets.
    const auto longestRead = static_cast<float> (length - 3);
    auto clampRead = [longestRead] (float d) { return d < 1.0f ? 1.0f : std::min (d, longestRead); };

    // The loop works on local copies; state added here must also be stored back after the loop, or
    // its progress is lost with each block.
    auto position = writePosition;
    auto [lpL, lpR] = lowPassState;
    auto [hpL, hpR] = highPassState;
    auto [bbdL, bbdR] = bbdFilterState;
    auto [sine, cosine] = lfoPhasor;
    auto noise = noiseState;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto xL = outL[i];
        const auto xR = outR != nullptr ? outR[i] : xL;

        auto dL = delayTimeLSmoothed.getNextValue();
        auto dR = delayTimeRSmoothed.getNextValue();

        if (bbd.wobbleActive)
        {
            // The right clock runs against the left one, slightly shallower, for a wider swirl.
            dL += bbd.wobbleDepthSamples * sine;
            dR -= 0.87f * bbd.wobbleDepthSamples * sine;
            // Rotates the sine and cosine pair by one step with the angle-sum formulas. The new
            // sine waits in a temporary because the cosine still needs the old one.
            const auto rotatedSine = sine * bbd.wobbleCos + cosine * bbd.wobbleSin;
            cosine = cosine * bbd.wobbleCos - sine * bbd.wobbleSin;
            sine = rotatedSine;
        }

        const auto yL = quenmara::dsp::readInterpolated (lineL, length, position, clampRead (dL));
        const auto yR = quenmara::dsp::readInterpolated (lineR, length, position, clampRead (dR));

        // What is heard: low-passed, then high-passed as the difference to a second low-pass.
        lpL += (yL - lpL) * lowPassPole;
        lpR += (yR - lpR) * lowPassPole;
        // hpL settles on the slow part of lpL, so the difference removes it: for a constant 1 both
        // reach 1 and the echo goes to 0.
        hpL += (lpL - hpL) * highPassPole;
        hpR += (lpR - hpR) * highPassPole;
        const auto echoL = lpL - hpL;
        const auto echoR = lpR - hpR;

        // The loop is fed from the unfiltered reads; the filters shape only what is heard.
        const auto feedback = feedbackSmoothed.getNextValue();
        // Ping-pong crosses only the feedback. In Digital mode at feedback 0.35, a click of 1 on
        // the left is read back on the left at 1, then on the right at 0.35, then on the left at
        // about 0.12.
        auto writeL = xL + feedback * (pingPong ? yR : yL);
        auto writeR = xR + feedback * (pingPong ? yL : yR);

        if (bbdMode)
        {
            // This sits inside the feedback loop, so each repeat is saturated and smoothed again,
            // while the noise is added after the filter and meets it only on the next pass.
            bbdL += (quenmara::dsp::saturate (writeL, bbd) - bbdL) * bbdPole;
            bbdR += (quenmara::dsp::saturate (writeR, bbd) - bbdR) * bbdPole;
            // Two draws per sample give the channels different noise; the second becomes the
            // state, so the next sample continues the sequence.
            const auto drawL = quenmara::dsp::xorshift32 (noise);
            noise = quenmara::dsp::xorshift32 (drawL);
            writeL = bbdL + quenmara::dsp::noiseSample (drawL) * bbd.noiseAmplitude;
            writeR = bbdR + quenmara::dsp::noiseSample (noise) * bbd.noiseAmplitude;
        }

        lineL[position] = writeL;
        lineR[position] = writeR;

        const auto width = widthSmoothed.getNextValue();
        // Scales the difference between the channels. With echoes 1 and 0, width 0 gives 0.5 and
        // 0.5, width 1 gives 1 and 0, and width 2 gives 1.5 and -0.5.
        const auto mid = (echoL + echoR) * 0.5f;
        const auto side = (echoL - echoR) * 0.5f * width;
        const auto wetL = mid + side;
        const auto wetR = mid - side;

        // Gate and mix share one crossfade. At a gate of 0 the output equals the input, so the
        // early return for a disabled delay takes over without a jump.
        const auto wetShare = mixSmoothed.getNextValue() * enabledGainSmoothed.getNextValue();
        outL[i] = xL + (wetL - xL) * wetShare;
        if (outR != nullptr)
            outR[i] = xR + (wetR - xR) * wetShare;

        if (++position >= length)
            position = 0;
    }

    writePosition = position;
    lowPassState = { lpL, lpR };
    highPassState = { hpL, hpR };
    bbdFilterState = { bbdL, bbdR };
    lfoPhasor = { sine, cosine };
    noiseState = noise;
    // Tells the next opening of the gate that the line holds old audio to wipe.
    lineDirty = true;
}

//==============================================================================
juce::AudioProcessorEditor* QuenmaraAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
void QuenmaraAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May run on the audio thread under host automation: atomics and a trigger only.
    if (parameterID != quenmara::ParamIds::fate || applyingFate.load() || restoringState.load())
        return;

    // Fate changes made by the roll itself or during a state restore were rejected above, so a
    // roll cannot start another. Several changes before the update runs collapse into one, and the
    // last seed wins.
    const auto seed = juce::jlimit (0, 9999, static_cast<int> (std::lround (newValue)));
    pendingFateSeed.exchange (seed);
    triggerAsyncUpdate();
}

void QuenmaraAudioProcessor::handleAsyncUpdate()
{
    // Takes the seed and leaves -1 for none, because 0 is a valid seed. A restore may have begun
    // since the trigger, so that flag is tested again and the seed dropped.
    const auto seed = pendingFateSeed.exchange (-1);
    if (seed >= 0 && ! restoringState.load())
        applyFateToParameters (seed);
}

void QuenmaraAudioProcessor::setParameterAsGesture (const char* parameterId, float value)
{
    if (auto* parameter = apvts.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        // Hosts work in 0 to 1: feedback 0.46 in its range of 0 to 0.92 is sent as 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

void QuenmaraAudioProcessor::applyFateToParameters (int seed)
{
    using namespace quenmara;
    // While this is set, parameterChanged ignores the fate write below.
    ScopedFlag applying (applyingFate);

    // Chaos, sync, link and mode are inputs to the roll and are not written back, so they keep the
    // user's choice.
    const auto roll = fate::rollFate ({ juce::jlimit (0, 9999, seed),
                                        raw.chaos->load(),
                                        raw.sync->load() > 0.5f,
                                        raw.link->load() > 0.5f,
                                        raw.mode->load() > 0.5f });

    // Order matters to hosts recording automation: fate first, then what it rolled.
    setParameterAsGesture (ParamIds::fate, static_cast<float> (roll.fate));
    setParameterAsGesture (ParamIds::divisionL, static_cast<float> (roll.divisionL));
    setParameterAsGesture (ParamIds::divisionR, static_cast<float> (roll.divisionR));
    setParameterAsGesture (ParamIds::timeL, roll.timeL);
    setParameterAsGesture (ParamIds::timeR, roll.timeR);
    setParameterAsGesture (ParamIds::feedback, roll.feedback);
    setParameterAsGesture (ParamIds::width, roll.width);
    setParameterAsGesture (ParamIds::highPass, roll.highPass);
    setParameterAsGesture (ParamIds::lowPass, roll.lowPass);
    setParameterAsGesture (ParamIds::pingPong, roll.pingPong ? 1.0f : 0.0f);
    setParameterAsGesture (ParamIds::bbdAge, roll.bbdAge);
    setParameterAsGesture (ParamIds::bbdDrive, roll.bbdDrive);
    setParameterAsGesture (ParamIds::bbdNoise, roll.bbdNoise);
    setParameterAsGesture (ParamIds::bbdMod, roll.bbdMod);
    setParameterAsGesture (ParamIds::bbdTone, roll.bbdTone);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuenmaraAudioProcessor();
}
