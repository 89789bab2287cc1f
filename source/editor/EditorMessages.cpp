/*
 * Builds the warning and question boxes and hands them to showMessageBox, which may return before
 * the user answers, so a decision arrives only through the callback.
 */
#include "EditorMessages.h"

#include "DesktopServices.h"

namespace quenmara::editor
{
void showDeckError (juce::Component& editor, const juce::String& message)
{
    // No callback: with a single button the result carries no choice.
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                        .withTitle ("Quenmara")
                        .withMessage (message)
                        .withButton ("OK")
                        .withAssociatedComponent (&editor));
}

void askToConfirm (juce::Component& editor, juce::Component& asker, const juce::String& title, const juce::String& question,
                   const juce::String& actionButton, std::function<void()> onConfirmed)
{
    // Button order sets the result: the action, added first, gives 1, and Cancel gives 0. Swapped,
    // Cancel would run the action.
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::QuestionIcon)
                        .withTitle (title)
                        .withMessage (question)
                        .withButton (actionButton)
                        .withButton ("Cancel")
                        .withAssociatedComponent (&editor),
                    [askerAlive = juce::Component::SafePointer<juce::Component> (&asker),
                     onConfirmed = std::move (onConfirmed)] (int result)
                    {
                        // The pointer turns null once asker is deleted, which drops a late answer.
                        // onConfirmed must not be empty, as it is called untested.
                        if (askerAlive != nullptr && result == 1)
                            onConfirmed();
                    });
}
} // namespace quenmara::editor
