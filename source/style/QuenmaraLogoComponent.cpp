#include "QuenmaraLogoComponent.h"

void QuenmaraLogoComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && e.mods.isPopupMenu() && onRightClick)
        onRightClick();
}

void QuenmaraLogoComponent::paint (juce::Graphics&)
{
    // The skin already shows the logo.
}
