/*
 * Keeps keyboard focus away from controls that are merely clicked. One walk over the component
 * tree switches off focus on click, a mouse listener covering the whole window releases focus that
 * a control already holds, and a static helper turns Space into Return for a focused button or
 * combo box. The walk and the listener share one test for text editors.
 */
#include "HostKeyboard.h"

namespace quenmara::editor
{
namespace
{
    void leaveKeyboardOnClick (juce::Component& c)
    {
        if (! HostKeyboard::takesKeyboardOnClick (c))
            c.setMouseClickGrabsKeyboardFocus (false);
        for (auto* child : c.getChildren())
            leaveKeyboardOnClick (*child);
    }
} // namespace

HostKeyboard::HostKeyboard (juce::Component& w) : window (w) { window.addMouseListener (this, true); }

HostKeyboard::~HostKeyboard() { window.removeMouseListener (this); }

void HostKeyboard::keepClicksOffTheKeyboard() { leaveKeyboardOnClick (window); }

bool HostKeyboard::takesKeyboardOnClick (const juce::Component& c)
{
    // The click lands on the editor's inner parts as often as on the editor itself.
    return dynamic_cast<const juce::TextEditor*> (&c) != nullptr || c.findParentComponentOfClass<juce::TextEditor>() != nullptr;
}

void HostKeyboard::mouseDown (const juce::MouseEvent& e)
{
    // Focus held outside this window is left alone, and so is a press that lands in a text editor.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! window.isParentOf (focused) || takesKeyboardOnClick (*e.eventComponent))
        return;

    focused->giveAwayKeyboardFocus();
}

bool HostKeyboard::pressFocusedControl (juce::Component& window, const juce::KeyPress& key)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (key != juce::KeyPress::spaceKey || focused == nullptr || ! window.isParentOf (focused))
        return false;

    if (dynamic_cast<juce::Button*> (focused) == nullptr && dynamic_cast<juce::ComboBox*> (focused) == nullptr)
        return false;

    return focused->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace quenmara::editor
