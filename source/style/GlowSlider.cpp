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
    ownDrag = false;
    lastDragPosition = e.position;
    juce::Slider::mouseDown (e);
}

bool GlowSlider::wantsFineControl (const juce::ModifierKeys& mods) const
{
    return fineStep > 0.0 && mods.isShiftDown();
}

void GlowSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (ownDrag || wantsFineControl (e.mods))
        dragByOwnRule (e);
    else
        juce::Slider::mouseDrag (e);

    lastDragPosition = e.position;
}

void GlowSlider::dragByOwnRule (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto fine = wantsFineControl (e.mods);
    if (! ownDrag || fine != ownDragFine)
    {
        ownDrag = true;
        ownDragFine = fine;
        // From the last point the knob followed, so the move that came with the
        // change of mode counts in the new one.
        dragAnchorValue = getValue();
        dragAnchor = lastDragPosition;
    }

    // Right and up both turn the knob up, as in the ordinary drag.
    const auto travel = (double) ((e.position.x - dragAnchor.x) + (dragAnchor.y - e.position.y));

    // Sent at once, so that the attachment passes the value on while the mouse,
    // and with it the host's gesture, is still down.
    if (fine)
    {
        const auto steps = std::trunc (travel / (double) finePixelsPerStep);
        setValue (dragAnchorValue + steps * fineStep, juce::sendNotificationSync);
    }
    else
    {
        const auto proportion = valueToProportionOfLength (dragAnchorValue) + travel / (double) juce::jmax (1, getMouseDragSensitivity());
        setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion)), juce::sendNotificationSync);
    }
}

void GlowSlider::mouseUp (const juce::MouseEvent& e)
{
    ownDrag = false;
    juce::Slider::mouseUp (e);
}

void GlowSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wantsFineControl (e.mods) || ! isEnabled() || e.mods.isAnyMouseButtonDown())
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    // The same axis and direction as the ordinary wheel; some systems turn a wheel
    // with Shift held into a sideways scroll.
    const auto delta = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                       * (wheel.isReversed ? -1.0f : 1.0f);

    int notches = 0;
    if (wheel.isSmooth)
    {
        smoothScrollSum += delta;
        notches = (int) std::trunc (smoothScrollSum / smoothScrollPerNotch);
        smoothScrollSum -= (float) notches * smoothScrollPerNotch;
    }
    else if (delta != 0.0f)
    {
        notches = delta > 0.0f ? 1 : -1;
    }

    if (notches == 0)
        return;

    // One gesture per notch, as the host sees from an ordinary wheel.
    const ScopedDragNotification gesture (*this);
    setValue (getValue() + notches * fineStep, juce::sendNotificationSync);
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
