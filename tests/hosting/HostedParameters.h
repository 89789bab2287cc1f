#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace quenmara::test
{
// A hosted plug-in's parameter by the name the host shows; a test failure when there is none.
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
} // namespace quenmara::test
