#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// A text button whose unmoved right-click (or the platform's popup-menu click)
// reports onRightClick instead of an ordinary click.
class RightClickableButton : public juce::TextButton
{
public:
    RightClickableButton() = default;
    explicit RightClickableButton (const juce::String& buttonText) : juce::TextButton (buttonText) {}

    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onRightClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightClickableButton)
};
