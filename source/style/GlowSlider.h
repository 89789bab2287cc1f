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
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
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

    // With Shift held, a knob with a fine step moves by exactly that step per wheel
    // notch and per `finePixelsPerStep` of drag, so a single value (one FATE seed) can
    // be reached by hand; 0 leaves the knob's ordinary wheel and drag alone.
    double fineStep = 0.0;
    // Far enough apart for a hand to stop on each step, close enough that ten steps
    // are still a short drag.
    static constexpr float finePixelsPerStep = 5.0f;
    // A smooth (touchpad) scroll reports many small deltas; this much of them counts
    // as one notch. It is what X11 and JUCE report for one notch of a mouse wheel.
    static constexpr float smoothScrollPerNotch = 50.0f / 256.0f;

    static constexpr int tickIntervalMs = 16;
    static constexpr int heldTicks = 8;

private:
    void startAnimating();
    bool isHeldByAnyMouse() const;
    bool wantsFineControl (const juce::ModifierKeys&) const;
    void dragByOwnRule (const juce::MouseEvent&);

    // Once Shift has been seen in a drag, the rest of that drag is measured here from
    // the point where the mode last changed, so that switching between fine and
    // coarse never jumps the value back to where the drag started.
    bool ownDrag = false, ownDragFine = false;
    double dragAnchorValue = 0.0;
    juce::Point<float> dragAnchor, lastDragPosition;
    float smoothScrollSum = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowSlider)
};
