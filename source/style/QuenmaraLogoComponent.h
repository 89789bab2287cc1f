#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible area over the logo of the skin that reports right-clicks.
class QuenmaraLogoComponent : public juce::Component,
                              public juce::SettableTooltipClient
{
public:
    QuenmaraLogoComponent() = default;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onRightClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenmaraLogoComponent)
};
