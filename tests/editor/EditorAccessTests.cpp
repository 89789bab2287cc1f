#include "EditorTestSupport.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::isShownIn;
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
            if (! isShownIn (editor, *control))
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

// Each part of the window holds its own controls, yet Tab and screen readers go through
// the window as it reads: top to bottom, then left to right, whichever part a control
// belongs to.
TEST (EditorAccess, TabAndScreenReadersReachEveryControlInTheOrderTheWindowReads)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.deck.drawNext();
    p.deck.stepBack(); // both history buttons enabled
    auto& editor = rig.open();
    OnRecordingDesktop desktop (editor);

    // The controls themselves, by where they sit in the window (a knob's text box
    // follows its knob).
    auto placesOf = [&] (const std::vector<juce::Component*>& visited)
    {
        std::vector<std::pair<int, int>> places;
        for (auto* c : visited)
            if (dynamic_cast<EditorPart*> (c->getParentComponent()) != nullptr)
            {
                const auto at = editor.getLocalPoint (c, juce::Point<int>());
                places.push_back ({ at.y, at.x });
            }
        return places;
    };

    for (auto* page : { &Access::delayPageButton (editor), &Access::cardPageButton (editor) })
    {
        page->onClick();
        const auto reachable = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);

        for (auto* control : userControls (editor))
        {
            if (isShownIn (editor, *control) && control->isEnabled() && control->getTitle() != "Quenmara") // the logo only holds the About box
            {
                EXPECT_TRUE (contains (reachable, control)) << control->getTitle() << " " << control->getName();
            }
        }

        const auto tabbed = placesOf (reachable);
        EXPECT_TRUE (std::is_sorted (tabbed.begin(), tabbed.end())) << page->getButtonText();

        std::vector<juce::Component*> announced;
        for (auto* handler : editor.getAccessibilityHandler()->getChildren())
            announced.push_back (&handler->getComponent());
        const auto read = placesOf (announced);
        EXPECT_EQ (read.size(), tabbed.size() + 1) << "the logo is read, though it takes no keys";
        EXPECT_TRUE (std::is_sorted (read.begin(), read.end())) << page->getButtonText();
    }

    // From the end of the preset row (DELETE is off without presets) Tab goes on to the
    // card, in the panel below it.
    auto& saveAs = Access::saveAsPresetButton (editor);
    saveAs.grabKeyboardFocus();
    ASSERT_TRUE (saveAs.hasKeyboardFocus (false));
    saveAs.moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (Access::cardDisplay (editor).hasKeyboardFocus (false));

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

// A part is no stop of its own: the keyboard of a control that disappears (SYNC
// swapping the times for the divisions) goes to the first control of the window, not
// to the first of that control's part.
TEST (EditorAccess, TheKeyboardOfAControlThatDisappearsGoesToTheWindowsFirstControl)
{
    EditorRig rig;
    auto& p = *rig.processor;
    quenmara::test::setParameter (p, "sync", 0.0f);
    auto& editor = rig.open();
    OnRecordingDesktop desktop (editor);
    Access::delayPageButton (editor).onClick();

    auto& timeL = Access::timeLKnob (editor);
    timeL.grabKeyboardFocus();
    ASSERT_TRUE (timeL.hasKeyboardFocus (false));

    quenmara::test::setParameter (p, "sync", 1.0f);
    ASSERT_FALSE (timeL.isVisible());
    EXPECT_TRUE (Access::previousPresetButton (editor).hasKeyboardFocus (false));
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
