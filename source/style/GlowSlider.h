#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary slider behind every knob. Besides being a slider it keeps a small
// animated glow (hover and press) that the look-and-feel turns into halos, arcs
// and lit ticks; its timer runs only while that glow is still moving.
class GlowSlider : public juce::Slider,
                   public juce::Timer
{
public:
    GlowSlider() = default;
    ~GlowSlider() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void valueChanged() override;
    void timerCallback() override;

    // Read by the look-and-feel while painting.
    float pressGlow = 0.0f;
    float pressTarget = 0.0f;
    float hoverGlow = 0.0f;
    bool hovering = false;
    int holdTicks = 0;

    // Share of the bounds taken by a knob that the skin already draws; 1 for an
    // ordinary knob that draws itself.
    float artScale = 1.0f;

    static constexpr int tickIntervalMs = 16;
    static constexpr int heldTicks = 8;

private:
    void startAnimating();
    bool isHeldByAnyMouse() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowSlider)
};
