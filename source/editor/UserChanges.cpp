#include "UserChanges.h"

namespace quenmara::editor
{
UserChangeWatch::~UserChangeWatch()
{
    if (watched != nullptr)
        watched->removeListener (this);
}

void UserChangeWatch::watch (juce::AudioProcessorParameter& parameter)
{
    jassert (watched == nullptr);
    watched = &parameter;
    watched->addListener (this);
}

void UserChangeWatch::parameterValueChanged (int, float)
{
    // Called on whichever thread wrote the parameter; the count is the message thread's.
    if (juce::MessageManager::existsAndIsCurrentThread())
        ++messageThreadWrites;
}
} // namespace quenmara::editor
