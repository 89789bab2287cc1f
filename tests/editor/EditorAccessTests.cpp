#include "EditorTestSupport.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::OnRecordingDesktop;
using quenmara::test::userControls;

namespace
{
juce::String tooltipOf (juce::Component* c)
{
    if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
        return client->getTooltip();
    return {};
}

bool contains (const std::vector<juce::Component*>& list, juce::Component* c)
{
    return std::find (list.begin(), list.end(), c) != list.end();
}

TEST (EditorAccess, EveryControlIsNamedForScreenReadersWithItsTooltipAsHelp)
{
    EditorRig rig;
    auto& editor = rig.open();
    OnRecordingDesktop desktop (editor);

    for (auto* page : { &Access::cardPageButton (editor), &Access::delayPageButton (editor) })
    {
        page->onClick();
        for (auto* control : userControls (editor))
        {
            if (! control->isVisible())
                continue;

            auto* handler = control->getAccessibilityHandler();
            ASSERT_NE (handler, nullptr) << control->getName();
            EXPECT_TRUE (handler->getTitle().isNotEmpty()) << control->getName() << " at " << control->getBounds().toString();
            if (const auto tip = tooltipOf (control); tip.isNotEmpty())
            {
                EXPECT_EQ (handler->getHelp(), tip) << handler->getTitle();
            }
        }
    }

    // The skin's style names are not what a screen reader says.
    EXPECT_EQ (Access::cardPageButton (editor).getAccessibilityHandler()->getTitle(), "SORTIL");
    EXPECT_EQ (Access::fateKnob (editor).getAccessibilityHandler()->getTitle(), "FATE");
    EXPECT_EQ (Access::fateKnob (editor).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "FATE 0000");
}

TEST (EditorAccess, TabReachesEveryControlOnEitherPage)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.deck.drawNext();
    p.deck.stepBack(); // both history buttons enabled
    auto& editor = rig.open();
    OnRecordingDesktop desktop (editor);

    for (auto* page : { &Access::delayPageButton (editor), &Access::cardPageButton (editor) })
    {
        page->onClick();
        const auto reachable = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);

        for (auto* control : userControls (editor))
        {
            if (control->isVisible() && control->isEnabled() && control->getTitle() != "Quenmara") // the logo only holds the About box
            {
                EXPECT_TRUE (contains (reachable, control)) << control->getTitle() << " " << control->getName();
            }
        }
    }

    // Return on the focused card display is its click.
    int clicks = 0;
    auto& display = Access::cardDisplay (editor);
    display.onClick = [&] { ++clicks; };
    display.grabKeyboardFocus();
    ASSERT_TRUE (display.hasKeyboardFocus (false));
    EXPECT_TRUE (desktop.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 1);
    display.onClick = nullptr;
}

TEST (EditorPresets, SelectorListsThePresetsOnDiskAndShowsTheCurrentOne)
{
    {
        EditorRig rig;
        auto& editor = rig.open();
        auto& box = Access::presetBox (editor);
        ASSERT_EQ (box.getNumItems(), 2);
        EXPECT_EQ (box.getItemText (0), "INIT  (default settings)");
        EXPECT_EQ (box.getItemId (1), 9000);
        EXPECT_EQ (box.getItemText (1), "Show presets folder...");
        EXPECT_EQ (box.getSelectedId(), 1);
        EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    }

    EditorRig rig;
    auto& p = *rig.processor;
    juce::String error;
    ASSERT_TRUE (p.saveUserPreset ("Amber", error)) << error;
    ASSERT_TRUE (p.saveUserPreset ("Brass", error)) << error;
    ASSERT_EQ (p.getCurrentPresetName(), "Brass");
    const auto files = p.getUserPresets();
    ASSERT_EQ (files.size(), 2);

    {
        auto& editor = rig.open();
        auto& box = Access::presetBox (editor);
        ASSERT_EQ (box.getNumItems(), 4);
        EXPECT_EQ (box.getItemText (1), files[0].getFileNameWithoutExtension());
        EXPECT_EQ (box.getItemId (2), 3);
        EXPECT_EQ (box.getItemId (3), 9000);
        EXPECT_EQ (box.getText(), "Brass");
        EXPECT_EQ (box.getSelectedId(), 2 + files.indexOf (p.getUserPresetDirectory().getChildFile ("Brass.qmpreset")));
        EXPECT_TRUE (Access::deletePresetButton (editor).isEnabled());
        rig.close();
    }

    // Deleted outside the plug-in: the name still shows, with nothing ticked.
    ASSERT_TRUE (p.getUserPresetDirectory().getChildFile ("Brass.qmpreset").deleteFile());
    auto& editor = rig.open();
    EXPECT_EQ (Access::presetBox (editor).getText(), "Brass");
    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), 0);
    EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
}
} // namespace
