#include "EditorBehaviourSupport.h"

using Access = EditorTestAccess;
using quenmara::test::click;
using quenmara::test::DesktopStandIn;
using quenmara::test::EditorRig;
using quenmara::test::entriesOf;
using quenmara::test::getParameter;
using quenmara::test::normalised;
using quenmara::test::setNormalised;
using quenmara::test::setParameter;

namespace
{
juce::File presetFile (const juce::String& name)
{
    return QuenmaraAudioProcessor::getUserPresetDirectory().getChildFile (name + ".qmpreset");
}

// Saves each preset with its own MIX, so that a load can be told apart; leaves no
// preset current.
void savePresets (QuenmaraAudioProcessor& p, std::initializer_list<const char*> names)
{
    float mix = 0.1f;
    for (auto* name : names)
    {
        setNormalised (p, "mix", mix);
        mix += 0.1f;
        juce::String error;
        ASSERT_TRUE (p.saveUserPreset (name, error)) << error;
    }
    p.resetToDefaults();
}

void makeCurrent (QuenmaraAudioProcessor& p, const juce::String& name)
{
    if (name.isEmpty())
    {
        p.resetToDefaults();
        return;
    }
    juce::String error;
    ASSERT_TRUE (p.loadUserPreset (presetFile (name), error)) << error;
}

float savedMix (const juce::String& name)
{
    const auto xml = juce::parseXML (presetFile (name));
    if (xml == nullptr)
        return -1.0f;
    for (auto* entry : xml->getChildIterator())
        if (entry->getStringAttribute ("id") == "mix")
            return (float) entry->getDoubleAttribute ("value");
    return -1.0f;
}

// Chooses the item the menu opens on, the way a user would with the keyboard.
void chooseHighlightedMenuItem (PresetComboBox& box)
{
    box.showPopup();
    auto* menu = quenmara::test::findMenuWindow();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    quenmara::test::dispatchPendingMessages();
    ASSERT_FALSE (box.isPopupActive());
}

using quenmara::test::header;
using quenmara::test::item;
using quenmara::test::separator;

TEST (EditorPresetRow, SelectorListsInitThePresetsAndTheFolder)
{
    using Entries = std::vector<quenmara::test::MenuEntry>;
    struct Case { std::initializer_list<const char*> presets; Entries expected; };
    const Case cases[] {
        { {}, { item (1, "INIT  (default settings)"), separator(), item (9000, "Show presets folder...") } },
        { { "Echo 10", "amber", "Echo 2" },
          { item (1, "INIT  (default settings)"), header ("User presets"), item (2, "amber"), item (3, "Echo 2"),
            item (4, "Echo 10"), separator(), item (9000, "Show presets folder...") } },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        savePresets (*rig.processor, c.presets);
        auto& editor = rig.open();
        auto& box = Access::presetBox (editor);
        EXPECT_EQ (entriesOf (*box.getRootMenu()), c.expected);
        EXPECT_EQ (box.getSelectedId(), 1);
        EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    }
}

TEST (EditorPresetRow, StepButtonsLoadTheNeighbourAndWrapAround)
{
    struct Case { const char* current; bool next; const char* expected; };
    const Case cases[] {
        { "", true, "Amber" },   { "", false, "Cedar" },      { "Amber", true, "Brass" }, { "Brass", false, "Amber" },
        { "Cedar", true, "Amber" }, { "Amber", false, "Cedar" },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& p = *rig.processor;
        savePresets (p, { "Amber", "Brass", "Cedar" });
        makeCurrent (p, c.current);
        auto& editor = rig.open();

        click (c.next ? Access::nextPresetButton (editor) : Access::previousPresetButton (editor));
        const auto what = juce::String (c.current) + (c.next ? " >" : " <");
        EXPECT_EQ (p.getCurrentPresetName(), c.expected) << what;
        EXPECT_FLOAT_EQ (normalised (p, "mix"), savedMix (c.expected)) << what;
        EXPECT_EQ (Access::presetBox (editor).getText(), c.expected) << what;
        EXPECT_TRUE (Access::deletePresetButton (editor).isEnabled()) << what;
    }

    // Without presets there is nothing to step to.
    EditorRig rig;
    auto& p = *rig.processor;
    setNormalised (p, "mix", 0.9f);
    auto& editor = rig.open();
    click (Access::nextPresetButton (editor));
    click (Access::previousPresetButton (editor));
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_FLOAT_EQ (normalised (p, "mix"), 0.9f);
}

TEST (EditorPresetRow, SaveOverwritesTheCurrentPresetWithoutAsking)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Amber", "Brass" });
    makeCurrent (p, "Brass");
    auto& editor = rig.open();

    setNormalised (p, "mix", 0.77f);
    click (Access::savePresetButton (editor));
    EXPECT_TRUE (desktop.dialogs.empty());
    EXPECT_TRUE (desktop.messageBoxes.empty());
    EXPECT_FLOAT_EQ (savedMix ("Brass"), 0.77f);
    EXPECT_FLOAT_EQ (savedMix ("Amber"), 0.1f);
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");
}

TEST (EditorPresetRow, SaveAsksForANameWhenThereIsNothingToSaveOver)
{
    struct Case { const char* what; const char* current; bool deleteItsFile; bool saveAs; const char* offered; };
    const Case cases[] {
        { "no preset", "", false, false, "New Preset" },
        { "its file has gone", "Brass", true, false, "Brass" },
        { "save as", "Brass", false, true, "Brass" },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        savePresets (p, { "Amber", "Brass" });
        makeCurrent (p, c.current);
        auto& editor = rig.open();
        if (c.deleteItsFile)
        {
            ASSERT_TRUE (presetFile (c.current).deleteFile());
        }

        click (c.saveAs ? Access::saveAsPresetButton (editor) : Access::savePresetButton (editor));
        ASSERT_EQ (desktop.dialogs.size(), 1u) << c.what;
        auto& window = *desktop.dialogs[0].window;
        EXPECT_EQ (window.getName(), "Save Quenmara preset");
        EXPECT_TRUE (window.getDescription().contains ("Saved to Documents/Corvanthe Audio/Quenmara/Presets"));
        ASSERT_NE (window.getTextEditor ("name"), nullptr);
        EXPECT_EQ (window.getTextEditorContents ("name"), c.offered) << c.what;

        std::map<juce::String, juce::TextButton*> buttons;
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons[b->getButtonText()] = b;
        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_TRUE (buttons["Save"]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (buttons["Cancel"]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (buttons["Save"]->getCommandID(), 1);
        EXPECT_EQ (buttons["Cancel"]->getCommandID(), 0);

        window.getTextEditor ("name")->setText ("  Fresh/ Start  ");
        setNormalised (p, "mix", 0.66f);
        desktop.dialogs[0].answer (1);
        EXPECT_EQ (p.getCurrentPresetName(), "Fresh Start") << c.what;
        EXPECT_FLOAT_EQ (savedMix ("Fresh Start"), 0.66f) << c.what;
        EXPECT_EQ (Access::presetBox (editor).getText(), "Fresh Start") << c.what;
        EXPECT_TRUE (desktop.messageBoxes.empty()) << c.what;
    }
}

TEST (EditorPresetRow, CancelOrANameOfNothingSavesNothing)
{
    for (const auto& [typed, result] : { std::pair { "Kept", 0 }, std::pair { " ?*/ ", 1 } })
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();

        click (Access::saveAsPresetButton (editor));
        ASSERT_EQ (desktop.dialogs.size(), 1u);
        desktop.dialogs[0].window->getTextEditor ("name")->setText (typed);
        desktop.dialogs[0].answer (result);

        EXPECT_TRUE (p.getUserPresets().isEmpty()) << typed;
        EXPECT_EQ (p.getCurrentPresetName(), "") << typed;
        EXPECT_TRUE (desktop.messageBoxes.empty()) << typed;
    }
}

TEST (EditorPresetRow, SavingUnderAnExistingNameAsksBeforeReplacing)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Amber", "Brass" });
    makeCurrent (p, "Amber");
    auto& editor = rig.open();
    const auto brassBefore = presetFile ("Brass").loadFileAsString();
    setNormalised (p, "mix", 0.55f);

    auto saveAsBrass = [&]
    {
        desktop.dialogs.clear();
        desktop.messageBoxes.clear();
        click (Access::saveAsPresetButton (editor));
        desktop.dialogs.at (0).window->getTextEditor ("name")->setText ("Brass");
        desktop.dialogs.at (0).answer (1);
        ASSERT_EQ (desktop.messageBoxes.size(), 1u);
        const auto& question = desktop.messageBoxes[0];
        EXPECT_EQ (question.title(), "Replace preset?");
        EXPECT_EQ (question.message(), "A preset called \"Brass\" already exists. Replace it?");
        EXPECT_EQ (question.buttons(), juce::StringArray ({ "Replace", "Cancel" }));
        EXPECT_EQ (question.options.getIconType(), juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (question.options.getAssociatedComponent(), &editor);
    };

    saveAsBrass();
    desktop.messageBoxes[0].press ("Cancel");
    EXPECT_EQ (presetFile ("Brass").loadFileAsString(), brassBefore);
    EXPECT_EQ (p.getCurrentPresetName(), "Amber");

    saveAsBrass();
    desktop.messageBoxes[0].press ("Replace");
    EXPECT_FLOAT_EQ (savedMix ("Brass"), 0.55f);
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");
    EXPECT_EQ (Access::presetBox (editor).getText(), "Brass");
}

TEST (EditorPresetRow, InitResetsEverythingWithoutRollingFate)
{
    EditorRig rig;
    auto& p = *rig.processor;
    setParameter (p, "chaos", 0.9f);
    setParameter (p, "fate", 1234.0f);
    p.applyPendingFate();
    juce::String error;
    ASSERT_TRUE (p.saveUserPreset ("Odd", error)) << error;
    auto& editor = rig.open();
    auto& box = Access::presetBox (editor);
    ASSERT_EQ (box.getText(), "Odd");

    QuenmaraAudioProcessor fresh;
    const auto defaults = quenmara::test::parameterValues (fresh);
    ASSERT_NE (quenmara::test::parameterValues (p), defaults);

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (quenmara::test::parameterValues (p), defaults);
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (p.pendingFateSeed.load(), -1);
    p.applyPendingFate();
    EXPECT_EQ (quenmara::test::parameterValues (p), defaults);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
}

TEST (EditorPresetRow, ChoosingTheItemOnShowAgainStillActs)
{
    // INIT again resets the tweaks made since; the current preset again reloads it.
    for (const juce::String current : { "", "Brass" })
    {
        EditorRig rig;
        auto& p = *rig.processor;
        savePresets (p, { "Amber", "Brass" });
        makeCurrent (p, current);
        auto& editor = rig.open();
        auto& box = Access::presetBox (editor);
        const auto expected = quenmara::test::parameterValues (p);

        setNormalised (p, "mix", 0.99f);
        setNormalised (p, "feedback", 0.01f);
        chooseHighlightedMenuItem (box);

        EXPECT_EQ (quenmara::test::parameterValues (p), expected) << current;
        EXPECT_EQ (p.getCurrentPresetName(), current);
        EXPECT_EQ (box.getSelectedId(), current.isEmpty() ? 1 : 3);
    }
}

TEST (EditorPresetRow, ShowPresetsFolderCreatesAndRevealsItAndSelectsNothingNew)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& editor = rig.open();
    const auto folder = QuenmaraAudioProcessor::getUserPresetDirectory();
    ASSERT_FALSE (folder.exists());

    Access::presetBox (editor).setSelectedId (9000, juce::sendNotificationSync);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (desktop.revealed, std::vector<juce::File> { folder });
    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), 1);
}

TEST (EditorPresetRow, AFailedLoadIsShownInTheWarningBox)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Amber" });
    ASSERT_TRUE (presetFile ("Broken").replaceWithText ("not a preset"));
    auto& editor = rig.open();
    setNormalised (p, "mix", 0.8f);

    Access::presetBox (editor).setSelectedId (2 + p.getUserPresets().indexOf (presetFile ("Broken")), juce::sendNotificationSync);
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    const auto& box = desktop.messageBoxes[0];
    EXPECT_EQ (box.title(), "Quenmara");
    EXPECT_EQ (box.message(), "This is not a Quenmara preset:\nBroken.qmpreset");
    EXPECT_EQ (box.buttons(), juce::StringArray ({ "OK" }));
    EXPECT_EQ (box.options.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.options.getAssociatedComponent(), &editor);
    EXPECT_FLOAT_EQ (normalised (p, "mix"), 0.8f);
    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), 1);
}

TEST (EditorPresetRow, DeleteAsksThenMovesThePresetToTheTrash)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Amber", "Brass" });
    makeCurrent (p, "Brass");
    auto& editor = rig.open();
    const auto brass = presetFile ("Brass");
    // A fresh desktop: nothing has been put in the trash yet, so it has no folders.
    const auto trash = rig.home.getHome().getChildFile (".local/share/Trash");
    ASSERT_FALSE (trash.exists());

    click (Access::deletePresetButton (editor));
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    const auto& question = desktop.messageBoxes[0];
    EXPECT_EQ (question.title(), "Delete preset?");
    EXPECT_EQ (question.message(), "Move \"Brass\" to the trash?");
    EXPECT_EQ (question.buttons(), juce::StringArray ({ "Delete", "Cancel" }));
    EXPECT_EQ (question.options.getIconType(), juce::MessageBoxIconType::QuestionIcon);
    question.press ("Cancel");
    EXPECT_TRUE (brass.existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");

    const auto bytes = brass.loadFileAsString();
    click (Access::deletePresetButton (editor));
    ASSERT_EQ (desktop.messageBoxes.size(), 2u);
    desktop.messageBoxes[1].press ("Delete");

    EXPECT_FALSE (brass.exists());
    EXPECT_EQ (trash.getChildFile ("files/Brass.qmpreset").loadFileAsString(), bytes);
    EXPECT_TRUE (trash.getChildFile ("info/Brass.qmpreset.trashinfo").existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), 1);
    EXPECT_EQ (Access::presetBox (editor).getText(), "INIT  (default settings)");
    EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    EXPECT_EQ (desktop.messageBoxes.size(), 2u);
}

TEST (EditorPresetRow, APresetTheTrashCannotTakeIsKeptAndTheFailureShown)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Brass" });
    makeCurrent (p, "Brass");
    auto& editor = rig.open();

    // Something that is not a folder where the trash belongs.
    const auto trash = rig.home.getHome().getChildFile (".local/share/Trash");
    ASSERT_TRUE (trash.getParentDirectory().createDirectory());
    ASSERT_TRUE (trash.replaceWithText ("in the way"));

    click (Access::deletePresetButton (editor));
    desktop.messageBoxes.at (0).press ("Delete");

    ASSERT_EQ (desktop.messageBoxes.size(), 2u);
    EXPECT_EQ (desktop.messageBoxes[1].title(), "Quenmara");
    EXPECT_EQ (desktop.messageBoxes[1].message(), "Could not delete the preset:\n" + presetFile ("Brass").getFullPathName());
    EXPECT_TRUE (presetFile ("Brass").existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");
    EXPECT_TRUE (Access::deletePresetButton (editor).isEnabled());
}

TEST (EditorPresetRow, APresetDeletedElsewhereKeepsItsNameAndCannotBeDeleted)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Amber", "Brass" });
    makeCurrent (p, "Brass");
    auto& editor = rig.open();
    auto& box = Access::presetBox (editor);
    ASSERT_TRUE (presetFile ("Brass").deleteFile());

    // The list still shows the file until it is next read; DELETE finds nothing to ask about.
    click (Access::deletePresetButton (editor));
    EXPECT_TRUE (desktop.messageBoxes.empty());

    box.showPopup();
    EXPECT_EQ (box.getText(), "Brass");
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    for (const auto& entry : entriesOf (*box.getRootMenu()))
        EXPECT_NE (entry.text, "Brass");
    juce::PopupMenu::dismissAllActiveMenus();
    quenmara::test::dispatchPendingMessages();
    EXPECT_EQ (box.getText(), "Brass");
}
} // namespace
