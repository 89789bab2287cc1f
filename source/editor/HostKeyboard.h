#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard belongs to the host (Space runs its transport, the arrows move its
// cursor) unless the user asks for it: Tab walks into the controls, and a text field
// takes the keys when clicked to type in. A click anywhere else in the window takes no
// keyboard focus, and hands back a focus that Tab had lent to a control.
namespace quenmara::editor
{
class HostKeyboard : private juce::MouseListener
{
public:
    explicit HostKeyboard (juce::Component& window);
    ~HostKeyboard() override;

    // Clicks on `window` and everything in it, as it is now, leave the keyboard alone;
    // call it once the controls are built and styled (a new look rebuilds text boxes).
    void keepClicksOffTheKeyboard();

    // Space on a control reached with Tab acts as Return does (JUCE's buttons and
    // selectors only know Return); false when the key is no such press.
    static bool pressFocusedControl (juce::Component& window, const juce::KeyPress&);

    // Text fields are clicked in order to type.
    static bool takesKeyboardOnClick (const juce::Component&);

private:
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE (HostKeyboard)
};
} // namespace quenmara::editor
