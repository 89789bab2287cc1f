#include "GlowSlider.h"

#include <cmath>

void GlowSlider::startAnimating()
{
    // Leave a running timer alone so a stream of value changes cannot keep
    // pushing its next tick into the future.
    if (! isTimerRunning())
        startTimer (tickIntervalMs);
}

void GlowSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovering = true;
    startAnimating();
    juce::Slider::mouseEnter (e);
}

void GlowSlider::mouseExit (const juce::MouseEvent& e)
{
    hovering = false;
    startAnimating();
    juce::Slider::mouseExit (e);
}

void GlowSlider::mouseDown (const juce::MouseEvent& e)
{
    pressTarget = juce::jmax (0.85f, pressTarget);
    holdTicks = heldTicks;
    startAnimating();
    juce::Slider::mouseDown (e);
}

bool GlowSlider::hitTest (int x, int y)
{
    if (artScale < 1.0f)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const auto radius = artScale * juce::jmin (w, h) * 0.5f * 1.08f;
        const auto dx = (float) x - w * 0.5f;
        const auto dy = (float) y - h * 0.5f;
        return std::sqrt (dx * dx + dy * dy) <= radius;
    }

    return juce::Component::hitTest (x, y);
}

void GlowSlider::valueChanged()
{
    // Every notified change flares the knob, including ones made by automation,
    // presets or a FATE roll, so the user sees what the program moved.
    pressTarget = juce::jmax (1.0f, pressTarget);
    holdTicks = heldTicks;
    startAnimating();
}

bool GlowSlider::isHeldByAnyMouse() const
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == this && source.getCurrentModifiers().isAnyMouseButtonDown())
            return true;

    return false;
}

void GlowSlider::timerCallback()
{
    float target = 0.0f;

    if (isHeldByAnyMouse())
    {
        pressTarget = 1.0f;
        holdTicks = heldTicks;
        target = 1.0f;
    }
    else if (holdTicks > 0)
    {
        --holdTicks;
        target = pressTarget;
    }
    else
    {
        pressTarget *= 0.9f;
        if (pressTarget < 0.002f)
            pressTarget = 0.0f;
        target = pressTarget;
    }

    pressGlow += (target - pressGlow) * (target > pressGlow ? 0.35f : 0.12f);

    const auto hoverTarget = hovering ? 1.0f : 0.0f;
    hoverGlow += (hoverTarget - hoverGlow) * 0.18f;

    if (target == 0.0f && pressGlow < 0.003f && std::abs (hoverGlow - hoverTarget) < 0.01f)
    {
        pressGlow = 0.0f;
        hoverGlow = hoverTarget;
        stopTimer();
    }

    repaint();
}
