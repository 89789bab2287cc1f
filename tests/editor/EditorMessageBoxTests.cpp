/*
 * Checks the editor's alert windows: the result behind each button, the keys that press it and the
 * background colour. The single test first builds boxes without showing them and compares their
 * buttons with a table. It then shows a real box, finds it as the current modal component, sends
 * it Return and runs the message loop until the box has gone and its answer is in.
 */
#include "EditorBehaviourSupport.h"

#include "editor/EditorDialogs.h"

using quenmara::test::EditorRig;

namespace
{
// Looks at direct children only. Two buttons with the same caption would share one entry, and the
// size comparison in the test would then fail.
std::map<juce::String, juce::TextButton*> buttonsOf (juce::Component& window)
{
    std::map<juce::String, juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons[b->getButtonText()] = b;
    return buttons;
}

TEST (EditorMessageBox, AnswersLikeJucesOwnBoxesInTheEditorsColours)
{
    EditorRig rig;
    auto& editor = rig.open();
    const juce::KeyPress enter (juce::KeyPress::returnKey), escape (juce::KeyPress::escapeKey);
    const auto key = [] (char c) { return juce::KeyPress (c, 0, 0); };

    // A button's result is its command id. As the cases show, a lone button gives 0 and takes both
    // Return and Escape, while in a pair the first gives 1 and the second 0.
    struct Button { const char* text; int result; std::vector<juce::KeyPress> keys, notKeys; };
    struct Case { std::vector<Button> buttons; };
    const Case cases[] {
        { { { "OK", 0, { enter, escape }, {} } } },
        { { { "Replace", 1, { enter, key ('r') }, { escape } }, { "Cancel", 0, { escape, key ('c') }, { enter } } } },
        // The second of two with one initial leaves it to the first.
        { { { "Delete", 1, { enter, key ('d') }, {} }, { "Don't", 0, { escape }, { key ('d') } } } },
    };

    for (const auto& c : cases)
    {
        auto options = juce::MessageBoxOptions().withTitle ("Title").withMessage ("Message").withAssociatedComponent (&editor);
        for (const auto& b : c.buttons)
            options = options.withButton (b.text);
        const auto box = StyledAlertWindow::forMessageBox (options);

        EXPECT_EQ (box->findColour (juce::AlertWindow::backgroundColourId),
                   editor.getLookAndFeel().findColour (juce::AlertWindow::backgroundColourId));
        const auto buttons = buttonsOf (*box);
        // A mismatch has to end the test here, because at() below throws for a caption that is not
        // in the map.
        ASSERT_EQ (buttons.size(), c.buttons.size());
        for (const auto& b : c.buttons)
        {
            auto* button = buttons.at (b.text);
            EXPECT_EQ (button->getCommandID(), b.result) << b.text;
            for (const auto& k : b.keys)
                EXPECT_TRUE (button->isRegisteredForShortcut (k)) << b.text << " " << k.getTextDescription();
            for (const auto& k : b.notKeys)
                EXPECT_FALSE (button->isRegisteredForShortcut (k)) << b.text << " " << k.getTextDescription();
        }
    }

    // Shown for real, Return answers with the first of two buttons, then it goes.
    int answer = -1;
    quenmara::editor::showMessageBox (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("Replace preset?")
                                          .withMessage ("Really?")
                                          .withButton ("Replace")
                                          .withButton ("Cancel")
                                          .withAssociatedComponent (&editor),
                                      [&] (int result) { answer = result; });
    // The SafePointer turns null when the window is deleted, so the wait below can watch for that
    // without touching a dead object.
    juce::Component::SafePointer<juce::AlertWindow> shown (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getName(), "Replace preset?");

    static_cast<juce::Component&> (*shown).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return shown == nullptr; }, 2000));
    // The answer began as -1, which neither button gives, so a callback that never ran cannot pass
    // for one.
    EXPECT_EQ (answer, 1);
}
} // namespace
