// The built VST3 and LV2 as hosts drive them: every common sample rate, block sizes from
// one sample to 4096 and sizes that change from block to block, mono and stereo, the
// loudest settings for ten seconds, state carried from one instance into another, and
// release and prepare over and over. Only the bundles on disk are used; the plug-in's
// own code is never linked in.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedParameters.h"

namespace juce
{
// JUCE's own per-platform queue pump: messages the hosting code posts to itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
enum class Format
{
    vst3,
    lv2
};

const char* nameOf (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

// One format's host, with the bundle's description found.
struct Host
{
    explicit Host (Format f) : format (f)
    {
        if (format == Format::vst3)
        {
            pluginFormat = std::make_unique<juce::VST3PluginFormat>();
            pluginFormat->findAllTypesForFile (types, QUENMARA_VST3_BUNDLE);
        }
        else
        {
            auto lv2 = std::make_unique<juce::LV2PluginFormat>();
            lv2->searchPathsForPlugins (juce::FileSearchPath (QUENMARA_LV2_FOLDER), true, false);
            lv2->findAllTypesForFile (types, QUENMARA_LV2_URI);
            pluginFormat = std::move (lv2);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
    {
        if (types.size() != 1)
            return nullptr;

        juce::String error;
        auto instance = pluginFormat->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    Format format;
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::OwnedArray<juce::PluginDescription> types;
};

//==============================================================================
// The plug-in's own state document inside what a host saves. VST3 hosts keep the
// component's bytes (our blob, then JUCE's private tail) in base64 inside an XML
// wrapper; LV2 hosts keep a Turtle text whose state property holds our blob in base64.
struct WrappedState
{
    juce::MemoryBlock pluginBlob;
    juce::String encoded; // our blob as the host's text holds it
};

// JUCE's LV2 wrapper stores the state under its plug-in URI + ":StateString".
const juce::String lv2StateProperty = ":StateString>";

WrappedState unwrap (Format format, const juce::MemoryBlock& hostState)
{
    WrappedState result;
    if (format == Format::vst3)
    {
        if (const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (const auto* component = outer->getChildByName ("IComponent"))
                result.encoded = component->getAllSubText().trim();
    }
    else
    {
        const auto text = hostState.toString();
        const auto property = text.indexOf (lv2StateProperty);
        const auto open = property < 0 ? -1 : text.indexOfChar (property, '"');
        const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
        if (close > open)
            result.encoded = text.substring (open + 1, close);
    }

    result.pluginBlob.fromBase64Encoding (result.encoded);
    return result;
}

std::unique_ptr<juce::XmlElement> pluginXml (Format format, const juce::MemoryBlock& hostState)
{
    const auto state = unwrap (format, hostState);
    return juce::AudioProcessor::getXmlFromBinary (state.pluginBlob.getData(), static_cast<int> (state.pluginBlob.getSize()));
}

// The host's saved state with our document replaced by `xml`, as a host would restore it.
juce::MemoryBlock rewrap (Format format, const juce::MemoryBlock& hostState, const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    const auto encoded = blob.toBase64Encoding();

    if (format == Format::vst3)
    {
        auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        auto* component = outer->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (encoded);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*outer, result);
        return result;
    }

    const auto text = hostState.toString().replace (unwrap (format, hostState).encoded, encoded);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

std::unique_ptr<juce::XmlElement> savedXml (Format format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return pluginXml (format, state);
}

double paramIn (const juce::XmlElement& xml, const char* id)
{
    for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());
    return std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
using quenmara::test::setNormalised;

int channelsOf (juce::AudioPluginInstance& instance)
{
    return std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
}

// Parameter changes reach an LV2 plug-in with its next block, and the plug-in acts on a
// new FATE on its own message thread. Feeds silent blocks and gives both time until the
// saved state shows `done`; false if it never does within a few seconds.
bool settle (Format format, juce::AudioPluginInstance& instance, int blockSize,
             const std::function<bool (const juce::XmlElement&)>& done)
{
    juce::AudioBuffer<float> silence (channelsOf (instance), blockSize);
    juce::MidiBuffer midi;
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        silence.clear();
        instance.processBlock (silence, midi);

        if (const auto xml = savedXml (format, instance); xml != nullptr && done (*xml))
            return true;

        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;

        juce::Thread::sleep (2);
    }
}

//==============================================================================
// Block sizes as hosts hand them out: fixed, or changing from block to block.
struct BlockPattern
{
    const char* name;
    int fixed; // 0: varying sizes up to maxVarying

    static constexpr int maxVarying = 4096;

    int maximum() const { return fixed > 0 ? fixed : maxVarying; }
};

const BlockPattern blockPatterns[] {
    { "1", 1 }, { "17", 17 }, { "64", 64 }, { "512", 512 }, { "4096", 4096 }, { "varying", 0 },
};

const double sampleRates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

// What a run's output held.
struct Outcome
{
    juce::int64 samples = 0;
    juce::int64 nonFinite = 0, firstNonFinite = -1;
    juce::int64 nonZero = 0, firstNonZero = -1;
    double peak = 0.0;
};

// Feeds `seconds` of input (silence, or white noise of the given peak) through the
// instance in blocks of the pattern and reports what came out.
Outcome run (juce::AudioPluginInstance& instance, double sampleRate, const BlockPattern& pattern, double seconds,
             float noisePeak, int seed)
{
    const auto channels = channelsOf (instance);
    const auto outputs = instance.getTotalNumOutputChannels();
    juce::AudioBuffer<float> block (channels, pattern.maximum());
    juce::MidiBuffer midi;
    juce::Random noise (seed);
    juce::Random sizes (seed + 1);

    Outcome outcome;
    const auto total = static_cast<juce::int64> (seconds * sampleRate);
    for (juce::int64 done = 0; done < total;)
    {
        const auto wanted = pattern.fixed > 0 ? pattern.fixed : 1 + sizes.nextInt (BlockPattern::maxVarying);
        const auto size = static_cast<int> (std::min<juce::int64> (wanted, total - done));
        block.setSize (channels, size, false, false, true);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = block.getWritePointer (ch);
            for (int i = 0; i < size; ++i)
                samples[i] = noisePeak > 0.0f ? (noise.nextFloat() * 2.0f - 1.0f) * noisePeak : 0.0f;
        }

        instance.processBlock (block, midi);

        for (int ch = 0; ch < outputs; ++ch)
        {
            const auto* samples = block.getReadPointer (ch);
            for (int i = 0; i < size; ++i)
            {
                const auto x = samples[i];
                if (! std::isfinite (x))
                {
                    if (outcome.nonFinite++ == 0)
                        outcome.firstNonFinite = done + i;
                    continue;
                }
                if (x != 0.0f && outcome.nonZero++ == 0)
                    outcome.firstNonZero = done + i;
                outcome.peak = std::max (outcome.peak, static_cast<double> (std::abs (x)));
            }
        }
        done += size;
        outcome.samples += size;
    }
    return outcome;
}

//==============================================================================
// The loudest a sample can get, derived from the signal path with its settings. What
// goes into the line is input plus feedback times an interpolated read of the line:
// - "Digital" has no limiter, so with feedback f the line stays within peak / (1 - f);
// - "BBD" writes tanh (g·w)·(1 / tanh g) with g = 1 + 5·drive, which never exceeds
//   1 / tanh g, plus hiss of at most noise² · 0.0018, whatever the input.
// The heard echo is the line low-passed (no gain) minus that low-passed again, so at
// most twice the line's bound; mid plus side with width w at most (1 + w) times that;
// and the mix is a crossfade between the input and the echo, so the output stays
// within the larger of the two. A little room is left for float rounding.
double outputBound (bool bbd, double inputPeak, double feedback, double drive, double noise, double width)
{
    const auto line = bbd ? 1.0 / std::tanh (1.0 + 5.0 * drive) + noise * noise * 0.0018 : inputPeak / (1.0 - feedback);
    return std::max (inputPeak, 2.0 * line * (1.0 + width)) * 1.001;
}

constexpr double maxFeedback = 0.92;
constexpr double maxWidth = 2.0;

juce::String describe (const Outcome& o)
{
    return juce::String (o.samples) + " samples; " + juce::String (o.nonFinite) + " not finite (first at "
           + juce::String (o.firstNonFinite) + "); " + juce::String (o.nonZero) + " not zero (first at "
           + juce::String (o.firstNonZero) + "); peak " + juce::String (o.peak, 6);
}

void expectFormatFound (Host& host)
{
    ASSERT_EQ (host.types.size(), 1) << nameOf (host.format) << " bundle not found";
}

//==============================================================================
// Every rate, every block pattern, mono and stereo, one instance prepared again and again.
void runMatrix (Format format)
{
    Host host (format);
    expectFormatFound (host);

    juce::AudioPluginInstance::BusesLayout mono, stereo;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    struct Layout
    {
        const char* name;
        juce::AudioPluginInstance::BusesLayout buses;
    };

    for (const auto& layout : { Layout { "stereo", stereo }, Layout { "mono", mono } })
    {
        SCOPED_TRACE (layout.name);
        auto instance = host.create (48000.0, 512);
        ASSERT_NE (instance, nullptr);

        // JUCE's LV2 wrapper gives the plug-in fixed ports, those of its default stereo
        // layout, so an LV2 host has no mono layout to choose; a VST3 host has.
        const bool supported = instance->checkBusesLayoutSupported (layout.buses);
        if (! supported && layout.buses == mono && format == Format::lv2)
            continue;
        ASSERT_TRUE (supported);
        ASSERT_TRUE (instance->setBusesLayout (layout.buses));
        ASSERT_EQ (channelsOf (*instance), layout.buses == mono ? 1 : 2);

        instance->prepareToPlay (48000.0, 512);
        setNormalised (*instance, "Delay Active", 1.0f);
        setNormalised (*instance, "Mix", 1.0f);
        setNormalised (*instance, "Feedback", 1.0f);
        setNormalised (*instance, "Width", 1.0f);
        setNormalised (*instance, "Ping Pong", 1.0f);
        // The shortest free times, so that a tenth of a second holds a hundred trips round
        // the feedback loop.
        setNormalised (*instance, "Sync", 0.0f);
        setNormalised (*instance, "Free Time L", 0.0f);
        setNormalised (*instance, "Free Time R", 0.0f);
        setNormalised (*instance, "BBD Drive", 1.0f);
        setNormalised (*instance, "BBD Noise", 0.0f);
        setNormalised (*instance, "BBD Mod", 1.0f);

        int configuration = 0;
        for (const auto rate : sampleRates)
        {
            for (const auto& pattern : blockPatterns)
            {
                // Both characters at every rate; the BBD's hiss is off, so that silence
                // in must give exact silence out in both.
                const bool bbd = configuration++ % 2 == 1;
                SCOPED_TRACE (juce::String (rate) + " Hz, blocks " + pattern.name + (bbd ? ", BBD" : ", Digital"));

                // After loud noise in the previous run, a new prepare starts from silence.
                instance->releaseResources();
                instance->prepareToPlay (rate, pattern.maximum());

                setNormalised (*instance, "Delay Mode", bbd ? 1.0f : 0.0f);
                ASSERT_TRUE (settle (format, *instance, std::min (pattern.maximum(), 512), [&] (const juce::XmlElement& xml)
                {
                    return paramIn (xml, "mode") == (bbd ? 1.0 : 0.0) && paramIn (xml, "delayEnabled") == 1.0
                           && paramIn (xml, "bbdNoise") == 0.0 && std::abs (paramIn (xml, "feedback") - maxFeedback) < 1.0e-6
                           && paramIn (xml, "width") == maxWidth && paramIn (xml, "sync") == 0.0 && paramIn (xml, "timeL") == 1.0
                           && paramIn (xml, "timeR") == 1.0;
                }));

                const auto quiet = run (*instance, rate, pattern, 0.1, 0.0f, configuration);
                EXPECT_EQ (quiet.nonZero + quiet.nonFinite, 0) << describe (quiet);

                const auto loud = run (*instance, rate, pattern, 0.1, 1.0f, configuration);
                EXPECT_GT (loud.peak, 0.0) << "no echo came back";
                EXPECT_EQ (loud.nonFinite, 0) << describe (loud);
                EXPECT_LE (loud.peak, outputBound (bbd, 1.0, maxFeedback, 1.0, 0.0, maxWidth)) << describe (loud);
            }
        }
        instance->releaseResources();
    }
}

// Ten seconds of noise well above full scale with feedback, drive and hiss at their
// maximum, after FATE has rolled each class of settings: CHAOS at both extremes and at
// the two values where the synced roll changes branch, with sync on and off (the free
// roll's own branches fall either side of 0.2 among them).
void runLoudest (Format format)
{
    Host host (format);
    expectFormatFound (host);
    auto instance = host.create (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    struct FateClass
    {
        float chaos;
        bool sync;
    };
    const FateClass classes[] { { 0.0f, true },   { 0.18f, true },  { 0.55f, true },  { 1.0f, true },
                                { 0.0f, false },  { 0.18f, false }, { 0.55f, false }, { 1.0f, false } };

    constexpr float inputPeak = 2.0f;
    int index = 0;
    for (const auto& fateClass : classes)
    {
        const auto rate = sampleRates[index % std::size (sampleRates)];
        const auto& pattern = blockPatterns[index % std::size (blockPatterns)];
        const auto seed = 1009 + 1237 * index;
        ++index;
        SCOPED_TRACE ("chaos " + juce::String (fateClass.chaos) + (fateClass.sync ? ", sync" : ", free") + ", fate "
                      + juce::String (seed) + ", " + juce::String (rate) + " Hz, blocks " + pattern.name);

        instance->releaseResources();
        instance->prepareToPlay (rate, pattern.maximum());
        const auto settleBlock = std::min (pattern.maximum(), 512);

        // The roll writes BBD Tone last, and never 0 in the BBD character: a 0 there
        // marks a roll still to come.
        setNormalised (*instance, "Delay Active", 1.0f);
        setNormalised (*instance, "Mix", 1.0f);
        setNormalised (*instance, "Delay Mode", 1.0f);
        setNormalised (*instance, "Chaos", fateClass.chaos);
        setNormalised (*instance, "Sync", fateClass.sync ? 1.0f : 0.0f);
        setNormalised (*instance, "BBD Tone", 0.0f);
        ASSERT_TRUE (settle (format, *instance, settleBlock, [&] (const juce::XmlElement& xml)
        {
            return paramIn (xml, "bbdTone") == 0.0 && paramIn (xml, "mode") == 1.0 && paramIn (xml, "delayEnabled") == 1.0
                   && paramIn (xml, "mix") == 1.0 && std::abs (paramIn (xml, "chaos") - fateClass.chaos) < 1.0e-6
                   && paramIn (xml, "sync") == (fateClass.sync ? 1.0 : 0.0);
        }));

        setNormalised (*instance, "Fate", static_cast<float> (seed) / 9999.0f);
        ASSERT_TRUE (settle (format, *instance, settleBlock, [&] (const juce::XmlElement& xml)
        {
            return paramIn (xml, "fate") == seed && paramIn (xml, "bbdTone") > 0.0;
        })) << "FATE did not roll";

        setNormalised (*instance, "Feedback", 1.0f);
        setNormalised (*instance, "BBD Drive", 1.0f);
        setNormalised (*instance, "BBD Noise", 1.0f);
        double width = maxWidth;
        ASSERT_TRUE (settle (format, *instance, settleBlock, [&] (const juce::XmlElement& xml)
        {
            width = paramIn (xml, "width");
            return std::abs (paramIn (xml, "feedback") - maxFeedback) < 1.0e-6 && paramIn (xml, "bbdDrive") == 1.0
                   && paramIn (xml, "bbdNoise") == 1.0 && paramIn (xml, "fate") == seed;
        }));

        const auto loud = run (*instance, rate, pattern, 10.0, inputPeak, seed);
        EXPECT_GT (loud.peak, 0.0) << "no echo came back";
        EXPECT_EQ (loud.nonFinite, 0) << describe (loud);
        EXPECT_LE (loud.peak, outputBound (true, inputPeak, maxFeedback, 1.0, 1.0, width)) << describe (loud);
    }
    instance->releaseResources();
}

// A state saved by one instance and restored into a fresh one: the same parameters,
// preset name, card on show, history and order of the cards still to come.
void runStateTransfer (Format format)
{
    Host host (format);
    expectFormatFound (host);
    auto saving = host.create (48000.0, 512);
    ASSERT_NE (saving, nullptr);
    saving->prepareToPlay (48000.0, 512);

    // A roll first, then settings of the user's own over it.
    setNormalised (*saving, "Delay Mode", 1.0f);
    setNormalised (*saving, "Sync", 0.0f);
    setNormalised (*saving, "Chaos", 0.7f);
    setNormalised (*saving, "BBD Tone", 0.0f);
    ASSERT_TRUE (settle (format, *saving, 512, [] (const juce::XmlElement& xml)
                         { return paramIn (xml, "bbdTone") == 0.0 && paramIn (xml, "sync") == 0.0; }));
    setNormalised (*saving, "Fate", 4321.0f / 9999.0f);
    ASSERT_TRUE (settle (format, *saving, 512, [] (const juce::XmlElement& xml)
                         { return paramIn (xml, "fate") == 4321.0 && paramIn (xml, "bbdTone") > 0.0; }));
    setNormalised (*saving, "Delay Active", 1.0f);
    setNormalised (*saving, "Mix", 0.6f);
    setNormalised (*saving, "Feedback", 0.5f);
    setNormalised (*saving, "Division L", 3.0f / 14.0f);
    setNormalised (*saving, "BBD Drive", 0.8f);
    ASSERT_TRUE (settle (format, *saving, 512, [] (const juce::XmlElement& xml)
                         { return std::abs (paramIn (xml, "bbdDrive") - 0.8) < 1.0e-6 && paramIn (xml, "divisionL") == 3.0; }));

    // The preset name and the deck position come with the state; a host can only give
    // them to an instance by restoring one. Steps into a later generation, part way
    // through the order, with a card back in the history on show.
    juce::MemoryBlock first;
    saving->getStateInformation (first);
    auto crafted = pluginXml (format, first);
    ASSERT_NE (crafted, nullptr);
    crafted->setAttribute ("presetName", "~Tape Echo");
    auto* position = crafted->getChildByName ("SortilState");
    ASSERT_NE (position, nullptr);
    auto order = juce::StringArray::fromTokens (position->getStringAttribute ("deckIds"), "|", "");
    ASSERT_EQ (order.size(), 837);
    std::rotate (order.begin(), order.begin() + 100, order.end());
    juce::StringArray history;
    for (int i = 0; i < 5; ++i)
        history.add (order[i]);
    position->setAttribute ("baseSeed", "-4611686018427387903");
    position->setAttribute ("shuffleGeneration", 3);
    position->setAttribute ("deckPosition", 5);
    position->setAttribute ("historyIndex", 2);
    position->setAttribute ("deckIds", order.joinIntoString ("|"));
    position->setAttribute ("historyIds", history.joinIntoString ("|"));
    const auto craftedState = rewrap (format, first, *crafted);
    saving->setStateInformation (craftedState.getData(), static_cast<int> (craftedState.getSize()));

    ASSERT_TRUE (settle (format, *saving, 512, [] (const juce::XmlElement& xml)
                         { return xml.getStringAttribute ("presetName") == "~Tape Echo"; }));
    juce::MemoryBlock saved;
    saving->getStateInformation (saved);
    const auto savedDocument = pluginXml (format, saved);
    ASSERT_NE (savedDocument, nullptr);
    ASSERT_NE (savedDocument->getChildByName ("SortilState"), nullptr);
    ASSERT_TRUE (savedDocument->getChildByName ("SortilState")->isEquivalentTo (position, false))
        << savedDocument->getChildByName ("SortilState")->toString();

    auto restored = host.create (44100.0, 256);
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (44100.0, 256);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    // Time for anything the restore might set off (a FATE roll would be a fault).
    ASSERT_TRUE (settle (format, *restored, 256, [] (const juce::XmlElement& xml)
                         { return xml.getStringAttribute ("presetName") == "~Tape Echo"; }));
    for (int i = 0; i < 20; ++i)
        settle (format, *restored, 256, [] (const juce::XmlElement&) { return true; });

    const auto restoredXml = savedXml (format, *restored);
    ASSERT_NE (restoredXml, nullptr);
    EXPECT_EQ (restoredXml->getStringAttribute ("presetName"), "~Tape Echo");

    int params = 0;
    for (auto* param : savedDocument->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        EXPECT_EQ (param->getDoubleAttribute ("value"), paramIn (*restoredXml, id.toRawUTF8())) << id;
        ++params;
    }
    EXPECT_EQ (params, 22);

    const auto* restoredPosition = restoredXml->getChildByName ("SortilState");
    ASSERT_NE (restoredPosition, nullptr);
    EXPECT_TRUE (restoredPosition->isEquivalentTo (savedDocument->getChildByName ("SortilState"), false))
        << restoredPosition->toString();

    // The host sees the same values too.
    for (int i = 0; i < saving->getParameters().size(); ++i)
        EXPECT_NEAR (saving->getParameters()[i]->getValue(), restored->getParameters()[i]->getValue(), 1.0e-6)
            << saving->getParameters()[i]->getName (100);

    saving->releaseResources();
    restored->releaseResources();
}
} // namespace

TEST (HostMatrix, Vst3EveryRateBlockSizeAndLayoutGivesSilenceForSilenceAndStaysBounded) { runMatrix (Format::vst3); }
TEST (HostMatrix, Lv2EveryRateBlockSizeAndLayoutGivesSilenceForSilenceAndStaysBounded) { runMatrix (Format::lv2); }
TEST (HostMatrix, Vst3TenSecondsOfLoudNoiseAtTheMostExtremeSettingsStayFiniteAndBounded) { runLoudest (Format::vst3); }
TEST (HostMatrix, Lv2TenSecondsOfLoudNoiseAtTheMostExtremeSettingsStayFiniteAndBounded) { runLoudest (Format::lv2); }
TEST (HostMatrix, Vst3StateCarriesParametersPresetNameAndDeckPositionIntoAnotherInstance) { runStateTransfer (Format::vst3); }
TEST (HostMatrix, Lv2StateCarriesParametersPresetNameAndDeckPositionIntoAnotherInstance) { runStateTransfer (Format::lv2); }
