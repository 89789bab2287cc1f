#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The two boxes every part of the window shows in the same way. `editor` is the window
// the box belongs to.
namespace quenmara::editor
{
// The one warning box for every deck, preset and Deck Builder failure.
void showDeckError (juce::Component& editor, const juce::String& message);

// A question with the action's button and "Cancel". `onConfirmed` runs only on the
// action, and only while `asker` (the part that asked) still exists: the answer may come
// after the window has closed.
void askToConfirm (juce::Component& editor, juce::Component& asker, const juce::String& title, const juce::String& question,
                   const juce::String& actionButton, std::function<void()> onConfirmed);
} // namespace quenmara::editor
