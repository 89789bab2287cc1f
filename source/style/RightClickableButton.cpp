#include "RightClickableButton.h"

void RightClickableButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown())
    {
        // The base mouse-up would fire the ordinary click, so it is skipped; the
        // press it saw still has to be released, or the button would keep
        // drawing itself held down (and glowing) after the menu closes.
        setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);

        if (onRightClick)
            onRightClick();

        return;
    }

    juce::Button::mouseUp (e);
}
