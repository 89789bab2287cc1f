#pragma once

// The built VST3 and LV2 as a host holds them, for the tests that load the bundles: the
// bundle found and an instance made, the plug-in's own document inside what the host
// saves, and the host's moves of its parameters. Only the bundles on disk are used; the
// plug-in's own code is never linked in.

#include <functional>
#include <limits>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace juce
{
// JUCE's own per-platform queue pump: messages the hosting code posts to itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenmara::hosting
{
enum class Format
{
    vst3,
    lv2
};

inline const char* nameOf (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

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
inline const juce::String lv2StateProperty = ":StateString>";

inline WrappedState unwrap (Format format, const juce::MemoryBlock& hostState)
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

inline std::unique_ptr<juce::XmlElement> pluginXml (Format format, const juce::MemoryBlock& hostState)
{
    const auto state = unwrap (format, hostState);
    return juce::AudioProcessor::getXmlFromBinary (state.pluginBlob.getData(), static_cast<int> (state.pluginBlob.getSize()));
}

// The host's saved state with our document replaced by `xml`, as a host would restore it.
inline juce::MemoryBlock rewrap (Format format, const juce::MemoryBlock& hostState, const juce::XmlElement& xml)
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

inline std::unique_ptr<juce::XmlElement> savedXml (Format format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return pluginXml (format, state);
}

inline double paramIn (const juce::XmlElement& xml, const char* id)
{
    for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());
    return std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

// The host moves a control: a normalised value, as one gesture.
inline void setNormalised (juce::AudioPluginInstance& instance, const juce::String& name, float value)
{
    if (auto* parameter = parameterNamed (instance, name))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
}

inline int channelsOf (juce::AudioPluginInstance& instance)
{
    return std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
}

// Parameter changes reach an LV2 plug-in with its next block, and the plug-in acts on a
// new FATE on its own message thread. Feeds silent blocks and gives both time until the
// saved state shows `done`; false if it never does within a few seconds.
inline bool settle (Format format, juce::AudioPluginInstance& instance, int blockSize,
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
} // namespace quenmara::hosting
