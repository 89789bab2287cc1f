#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "style/GlowSlider.h"

// Controls that tell their user's changes from the values their parameter pushes into
// them. Both reach the control's callback (onValueChange, onChange, onClick), and a
// callback that writes other parameters on either would make the sound depend on
// whether the window is open: a preset, a restored state, host automation and FATE
// change the parameter first and the control follows, while the user changes the
// control first and its attachment passes the value on to the parameter before the
// callback runs. So a change is the user's exactly when its parameter was written
// while the control announced it. Hosts may automate on the audio thread, which
// writes the parameter at any moment: only writes on the message thread, where the
// control and its attachment live, count.
namespace quenmara::editor
{
class UserChangeWatch : private juce::AudioProcessorParameter::Listener
{
public:
    UserChangeWatch() = default;
    ~UserChangeWatch() override;

    // The parameter the control is attached to; set once, after the attachment.
    void watch (juce::AudioProcessorParameter&);

    // The control calls this as it begins to announce a change, before any listener.
    void changeBegins() { writesWhenChangeBegan = messageThreadWrites; }

    // In the control's callback: whether the change came from the user.
    bool isUsersChange() const { return messageThreadWrites != writesWhenChangeBegan; }

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter* watched = nullptr;
    int messageThreadWrites = 0, writesWhenChangeBegan = 0;

    JUCE_DECLARE_NON_COPYABLE (UserChangeWatch)
};

class UserAwareKnob : public GlowSlider
{
public:
    UserChangeWatch userChange;

    void valueChanged() override
    {
        userChange.changeBegins();
        GlowSlider::valueChanged();
    }
};

class UserAwareChoiceBox : public juce::ComboBox
{
public:
    UserChangeWatch userChange;

    // Every change of a combo box is announced from here, at once or a message later.
    void handleAsyncUpdate() override
    {
        userChange.changeBegins();
        juce::ComboBox::handleAsyncUpdate();
    }
};

class UserAwareToggle : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    UserChangeWatch userChange;

protected:
    using juce::ToggleButton::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override
    {
        userChange.changeBegins();
        juce::ToggleButton::clicked (modifiers);
    }
};
} // namespace quenmara::editor
