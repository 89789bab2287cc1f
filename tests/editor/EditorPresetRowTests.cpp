#include <functional>
#include <set>

#include "EditorBehaviourSupport.h"
#include "editor/PresetItemIds.h"

using Access = EditorTestAccess;
using quenmara::test::click;
using quenmara::test::DesktopStandIn;
using quenmara::test::EditorRig;
using quenmara::test::entriesOf;
using quenmara::test::getParameter;
using quenmara::test::normalised;
using quenmara::test::setNormalised;
using quenmara::test::setParameter;
using quenmara::test::tick;

namespace
{
// The name is used as it stands, without the tidying that the save dialog does. "Tape." therefore
// gives "Tape..qmpreset".
juce::File presetFile (const juce::String& name)
{
    return QuenmaraAudioProcessor::getUserPresetDirectory().getChildFile (name + ".qmpreset");
}

// Saves each preset with its own MIX, so that a load can be told apart; leaves no
// preset current.
void savePresets (QuenmaraAudioProcessor& p, std::initializer_list<const char*> names)
{
    // The presets get 0.1, 0.2, 0.3 and so on in the order given, so Amber, Brass and Cedar can be
    // told apart by MIX. MIX is set in its normalised range, so a list of more than ten names
    // would run past 1.
    float mix = 0.1f;
    for (auto* name : names)
    {
        setNormalised (p, "mix", mix);
        mix += 0.1f;
        juce::String error;
        // A failed ASSERT leaves this helper only. The calling test goes on, so its later failures
        // may just follow from this one.
        ASSERT_TRUE (p.saveUserPreset (name, error)) << error;
    }
    p.resetToDefaults();
}

// An empty name stands for INIT, which lets the tables below list it beside real presets.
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

// Reads the file itself and not the processor, so it tells what was really written. The result is
// -1 if the file cannot be parsed or has no MIX entry, and since normalised values lie between 0
// and 1, that never matches a real one.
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
    // Return takes the item that is highlighted when the menu opens, so this also relies on the
    // box opening its menu on the current item.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The menu hands over its choice through the message loop, so nothing has been chosen before
    // this.
    quenmara::test::dispatchPendingMessages();
    ASSERT_FALSE (box.isPopupActive());
}

using quenmara::test::header;
using quenmara::test::item;
using quenmara::test::separator;

// The id of the selector's item that reads `text`, or 0.
int itemIdOf (PresetComboBox& box, const juce::String& text)
{
    // Headers are passed over because a preset could have the same text as one, and a header
    // cannot be chosen.
    for (const auto& entry : entriesOf (*box.getRootMenu()))
        if (entry.text == text && ! entry.header)
            return entry.id;
    return 0;
}

void choose (PresetComboBox& box, const juce::String& text)
{
    const auto id = itemIdOf (box, text);
    // Zero would clear the selection instead of choosing something, so a missing text stops here
    // with its name.
    ASSERT_NE (id, 0) << text;
    // The synchronous notification runs the row's handler before this returns, so callers can
    // check the outcome at once.
    box.setSelectedId (id, juce::sendNotificationSync);
}

TEST (EditorPresetRow, SelectorListsInitThePresetsAndTheFolder)
{
    using Entries = std::vector<quenmara::test::MenuEntry>;
    struct Case { std::initializer_list<const char*> presets; Entries expected; };
    // The second case is saved out of order on purpose. The list has to ignore case, or "amber"
    // would come after the capital E names, and compare numbers by value, so "Echo 2" precedes
    // "Echo 10". Ids count up from 2 in that sorted order.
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
        // Id 1 is INIT. savePresets leaves no preset current, and INIT itself cannot be deleted.
        EXPECT_EQ (box.getSelectedId(), 1);
        EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    }
}

TEST (EditorPresetRow, StepButtonsLoadTheNeighbourAndWrapAround)
{
    // INIT stands outside the ring of presets: next from it gives the first preset and previous
    // the last. Between presets the ring closes, so Cedar is followed by Amber, and INIT is not
    // visited on the way.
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
        // The name alone could change without a load. Equal MIX values show that the file's
        // settings came with it.
        EXPECT_FLOAT_EQ (normalised (p, "mix"), savedMix (c.expected)) << what;
        EXPECT_EQ (Access::presetBox (editor).getText(), c.expected) << what;
        EXPECT_TRUE (Access::deletePresetButton (editor).isEnabled()) << what;
    }

    // Without presets there is nothing to step to.
    EditorRig rig;
    auto& p = *rig.processor;
    // A value away from the default, so that a step which reset or loaded something would be
    // noticed.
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

    // Differs from the 0.1 and 0.2 that savePresets wrote, so the file checks below can tell a new
    // save from an old one.
    setNormalised (p, "mix", 0.77f);
    click (Access::savePresetButton (editor));
    EXPECT_TRUE (desktop.dialogs.empty());
    EXPECT_TRUE (desktop.messageBoxes.empty());
    EXPECT_FLOAT_EQ (savedMix ("Brass"), 0.77f);
    // Amber's file must keep its first value, which shows that the save went to the current preset
    // and no other.
    EXPECT_FLOAT_EQ (savedMix ("Amber"), 0.1f);
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");
}

TEST (EditorPresetRow, SaveAsksForANameWhenThereIsNothingToSaveOver)
{
    // Three ways to reach the same dialog. The name offered is the current preset's, even when its
    // file has gone, and "New Preset" if there is none.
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
            // Removed after the editor has opened, so the row started out with the preset still in
            // place.
            ASSERT_TRUE (presetFile (c.current).deleteFile());
        }

        click (c.saveAs ? Access::saveAsPresetButton (editor) : Access::savePresetButton (editor));
        ASSERT_EQ (desktop.dialogs.size(), 1u) << c.what;
        auto& window = *desktop.dialogs[0].window;
        EXPECT_EQ (window.getName(), "Save Quenmara preset");
        EXPECT_TRUE (window.getDescription().contains ("Saved to Documents/Corvanthe Audio/Quenmara/Presets"));
        ASSERT_NE (window.getTextEditor ("name"), nullptr);
        // The offered text matters because a user who just presses Return saves under it.
        EXPECT_EQ (window.getTextEditorContents ("name"), c.offered) << c.what;

        std::map<juce::String, juce::TextButton*> buttons;
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons[b->getButtonText()] = b;
        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_TRUE (buttons["Save"]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (buttons["Cancel"]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
        // The button's command id is the result that the dialog hands on, so answer (1) below
        // stands for pressing Save.
        EXPECT_EQ (buttons["Save"]->getCommandID(), 1);
        EXPECT_EQ (buttons["Cancel"]->getCommandID(), 0);

        // Shows the tidying of a typed name: the slash is dropped and the outer spaces are
        // trimmed, while the space in the middle stays, which gives "Fresh Start".
        window.getTextEditor ("name")->setText ("  Fresh/ Start  ");
        // Changed while the dialog is open. The file must hold this value, so the settings are
        // taken when the dialog is answered and not when the button is clicked.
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
    // The first pair has a good name but is cancelled. The second is confirmed, but once its three
    // forbidden characters and its spaces are gone no name is left.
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
        // An empty name is dropped quietly, without a warning box.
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
    // The whole text is kept, so that cancelling can be shown to leave the file exactly as it was.
    const auto brassBefore = presetFile ("Brass").loadFileAsString();
    setNormalised (p, "mix", 0.55f);

    // Goes as far as the question and leaves the answer to the caller. Both lists are cleared
    // first, so the dialog and the box of the current round are at index 0.
    auto saveAsBrass = [&]
    {
        desktop.dialogs.clear();
        desktop.messageBoxes.clear();
        click (Access::saveAsPresetButton (editor));
        // at() throws if no dialog has come up, which ends the test instead of reading past the
        // end.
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
    // Cancelling the question drops the whole save: Amber stays current, although its settings
    // have been changed.
    EXPECT_EQ (p.getCurrentPresetName(), "Amber");

    saveAsBrass();
    desktop.messageBoxes[0].press ("Replace");
    // MIX has stayed at 0.55 since before the cancelled round, and that is the value the
    // replacement must hold.
    EXPECT_FLOAT_EQ (savedMix ("Brass"), 0.55f);
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");
    EXPECT_EQ (Access::presetBox (editor).getText(), "Brass");
}

TEST (EditorPresetRow, InitResetsEverythingWithoutRollingFate)
{
    EditorRig rig;
    auto& p = *rig.processor;
    setParameter (p, "chaos", 0.9f);
    // A changed fate leaves a seed waiting, and applyPendingFate then rolls the other parameters
    // from it. Doing both here gives settings far from the defaults with nothing left pending.
    setParameter (p, "fate", 1234.0f);
    p.applyPendingFate();
    juce::String error;
    // Saving also makes the preset current, which is why the box shows "Odd" as soon as the editor
    // opens.
    ASSERT_TRUE (p.saveUserPreset ("Odd", error)) << error;
    auto& editor = rig.open();
    auto& box = Access::presetBox (editor);
    ASSERT_EQ (box.getText(), "Odd");

    // A processor that nothing has touched supplies the defaults, so the test needs no list of its
    // own that could go stale.
    QuenmaraAudioProcessor fresh;
    const auto defaults = quenmara::test::parameterValues (fresh);
    // Without a difference at the start, the comparison after the reset would prove nothing.
    ASSERT_NE (quenmara::test::parameterValues (p), defaults);

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (quenmara::test::parameterValues (p), defaults);
    EXPECT_EQ (p.getCurrentPresetName(), "");
    // The reset sets fate as well, and that must not count as a new roll. -1 means that no seed is
    // waiting.
    EXPECT_EQ (p.pendingFateSeed.load(), -1);
    // Were a seed still waiting, this call would roll it and move the values off the defaults
    // again.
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
        // Taken before the tweaks, so these are INIT's defaults in one round and Brass's saved
        // values in the other.
        const auto expected = quenmara::test::parameterValues (p);

        setNormalised (p, "mix", 0.99f);
        setNormalised (p, "feedback", 0.01f);
        // Goes through the real menu, because ComboBox sends no change when it is given the id it
        // already has. The row has to notice such a choice in some other way.
        chooseHighlightedMenuItem (box);

        EXPECT_EQ (quenmara::test::parameterValues (p), expected) << current;
        EXPECT_EQ (p.getCurrentPresetName(), current);
        // Brass is at index 1 of the sorted presets, and the first preset has id 2, so its id is
        // 3.
        EXPECT_EQ (box.getSelectedId(), current.isEmpty() ? 1 : 3);
    }
}

TEST (EditorPresetRow, ShowPresetsFolderCreatesAndRevealsItAndSelectsNothingNew)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& editor = rig.open();
    const auto folder = QuenmaraAudioProcessor::getUserPresetDirectory();
    // The folder must not be there yet, or the test could not show that the item creates it.
    ASSERT_FALSE (folder.exists());

    Access::presetBox (editor).setSelectedId (9000, juce::sendNotificationSync);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (desktop.revealed, std::vector<juce::File> { folder });
    // The folder item is an action and not a setting, so the selection goes back to what it was,
    // here INIT.
    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), 1);
}

TEST (EditorPresetRow, AFailedLoadIsShownInTheWarningBox)
{
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "Amber" });
    // Written directly and not saved by the processor. The extension is enough for the file to be
    // listed, and loading it is what fails.
    ASSERT_TRUE (presetFile ("Broken").replaceWithText ("not a preset"));
    auto& editor = rig.open();
    setNormalised (p, "mix", 0.8f);

    // Preset ids are the list index plus 2. Broken follows Amber at index 1, which gives 3.
    Access::presetBox (editor).setSelectedId (2 + p.getUserPresets().indexOf (presetFile ("Broken")), juce::sendNotificationSync);
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    const auto& box = desktop.messageBoxes[0];
    EXPECT_EQ (box.title(), "Quenmara");
    EXPECT_EQ (box.message(), "This is not a Quenmara preset:\nBroken.qmpreset");
    EXPECT_EQ (box.buttons(), juce::StringArray ({ "OK" }));
    EXPECT_EQ (box.options.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.options.getAssociatedComponent(), &editor);
    // A load that fails must leave the settings alone, and the selection goes back to INIT, which
    // was current before.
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
    // If the folder existed already, finding files in it later would not show that DELETE can
    // create it.
    ASSERT_FALSE (trash.exists());

    click (Access::deletePresetButton (editor));
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    // This refers to an entry in the desktop's list. The second click below adds another entry,
    // which can move the first, so the reference is not used after that point.
    const auto& question = desktop.messageBoxes[0];
    EXPECT_EQ (question.title(), "Delete preset?");
    EXPECT_EQ (question.message(), "Move \"Brass\" to the trash?");
    EXPECT_EQ (question.buttons(), juce::StringArray ({ "Delete", "Cancel" }));
    EXPECT_EQ (question.options.getIconType(), juce::MessageBoxIconType::QuestionIcon);
    question.press ("Cancel");
    EXPECT_TRUE (brass.existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "Brass");

    // Kept so that the file in the trash can be compared with the original. The preset has to be
    // moved whole, not rewritten or emptied.
    const auto bytes = brass.loadFileAsString();
    click (Access::deletePresetButton (editor));
    ASSERT_EQ (desktop.messageBoxes.size(), 2u);
    desktop.messageBoxes[1].press ("Delete");

    EXPECT_FALSE (brass.exists());
    // The trash has two parts on a freedesktop system: the file itself goes to "files", and a
    // record with the added ending .trashinfo goes to "info". Both are needed for a file manager
    // to offer to restore it.
    EXPECT_EQ (trash.getChildFile ("files/Brass.qmpreset").loadFileAsString(), bytes);
    EXPECT_TRUE (trash.getChildFile ("info/Brass.qmpreset.trashinfo").existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), 1);
    // getText gives the item's plain name. The star for changed settings appears in getShownText
    // alone.
    EXPECT_EQ (Access::presetBox (editor).getText(), "INIT  (default settings)");
    // Brass's values are still in force: they are not the defaults.
    EXPECT_EQ (Access::presetBox (editor).getShownText(), "INIT  (default settings) *");
    EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    // Still two, so a deletion that worked brings up no further box.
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
    // With a plain file in this place, the folders inside the trash cannot be created, so the move
    // has to fail.
    ASSERT_TRUE (trash.replaceWithText ("in the way"));

    click (Access::deletePresetButton (editor));
    desktop.messageBoxes.at (0).press ("Delete");

    ASSERT_EQ (desktop.messageBoxes.size(), 2u);
    EXPECT_EQ (desktop.messageBoxes[1].title(), "Quenmara");
    EXPECT_EQ (desktop.messageBoxes[1].message(), "Could not delete the preset:\n" + presetFile ("Brass").getFullPathName());
    // A failed move must not turn into a permanent deletion: the file stays, the preset stays
    // current and DELETE can be tried again.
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
    // Deleted behind the editor's back, after it has read the list.
    ASSERT_TRUE (presetFile ("Brass").deleteFile());

    // The list still shows the file until it is next read; DELETE finds nothing to ask about.
    click (Access::deletePresetButton (editor));
    EXPECT_TRUE (desktop.messageBoxes.empty());

    // Opening the menu reads the folder again, and that is when the row learns that the file has
    // gone.
    box.showPopup();
    EXPECT_EQ (box.getText(), "Brass");
    // Text and selection part here: the name stays as a label for the settings in force, but no
    // item belongs to it, so the id is 0.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_FALSE (Access::deletePresetButton (editor).isEnabled());
    for (const auto& entry : entriesOf (*box.getRootMenu()))
        EXPECT_NE (entry.text, "Brass");
    // Closes the menu, so that it does not stay open into the next test. The name must outlast
    // that as well.
    juce::PopupMenu::dismissAllActiveMenus();
    quenmara::test::dispatchPendingMessages();
    EXPECT_EQ (box.getText(), "Brass");
}

// A copy of "Tape" made in a file manager is a preset of its own: chosen, it shows its own
// name and stays the current item, and SAVE and DELETE act on it, never on "Tape", also
// when its name would come out as "Tape" typed into the save dialog.
TEST (EditorPresetRow, ACopiedPresetFileIsAPresetOfItsOwn)
{
    for (const juce::String copyName : { "Tape copy", "Tape." })
    {
        SCOPED_TRACE (copyName.quoted());
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        savePresets (p, { "Tape", "Zed" });
        const auto copy = presetFile (copyName);
        // The copy has the same contents as Tape, including the name written inside, so the file
        // name is all that tells the two apart.
        ASSERT_TRUE (presetFile ("Tape").copyFileTo (copy));
        const auto tapeBytes = presetFile ("Tape").loadFileAsString();
        auto& editor = rig.open();
        auto& box = Access::presetBox (editor);

        choose (box, copyName);
        // Had the name come from inside the file, this would read "Tape".
        EXPECT_EQ (p.getCurrentPresetName(), copyName);
        EXPECT_EQ (box.getText(), copyName);
        EXPECT_EQ (box.getSelectedId(), itemIdOf (box, copyName));

        // The arrows step on from the copy.
        click (Access::nextPresetButton (editor));
        // Sorted, the list is Tape, the copy, Zed. A step taken from Tape by mistake would give
        // the copy and not Zed.
        EXPECT_EQ (p.getCurrentPresetName(), "Zed");
        click (Access::previousPresetButton (editor));
        EXPECT_EQ (p.getCurrentPresetName(), copyName);

        setNormalised (p, "mix", 0.77f);
        click (Access::savePresetButton (editor));
        // The copy's own file exists, so SAVE writes over it at once. A dialog here would mean
        // that the row had lost track of the file.
        EXPECT_TRUE (desktop.dialogs.empty());
        EXPECT_FLOAT_EQ (savedMix (copyName), 0.77f);
        // Compared as text after the save and again after the deletion, so that a slip onto Tape
        // shows up at either step.
        EXPECT_EQ (presetFile ("Tape").loadFileAsString(), tapeBytes);

        click (Access::deletePresetButton (editor));
        ASSERT_EQ (desktop.messageBoxes.size(), 1u);
        EXPECT_EQ (desktop.messageBoxes[0].message(), "Move \"" + copyName + "\" to the trash?");
        desktop.messageBoxes[0].press ("Delete");
        EXPECT_FALSE (copy.exists());
        EXPECT_EQ (presetFile ("Tape").loadFileAsString(), tapeBytes);
        EXPECT_EQ (p.getCurrentPresetName(), "");
    }
}

// A session saved before a preset was its file names it by the name written inside; where
// a file of that name is listed, it is that preset.
TEST (EditorPresetRow, AnOlderSessionNamingThePresetByItsInnerNameFindsItsFile)
{
    EditorRig rig;
    auto& p = *rig.processor;
    savePresets (p, { "Tape", "Zed" });
    ASSERT_TRUE (presetFile ("Tape").copyFileTo (presetFile ("Tape copy")));
    // Sets the property in the state directly, the way an older session would have left it,
    // without loading a preset. The nullptr means that no undo manager records the change.
    p.apvts.state.setProperty ("presetName", "Tape", nullptr);
    auto& editor = rig.open();

    EXPECT_EQ (Access::presetBox (editor).getSelectedId(), itemIdOf (Access::presetBox (editor), "Tape"));
    EXPECT_TRUE (Access::deletePresetButton (editor).isEnabled());
    click (Access::nextPresetButton (editor));
    // The step starts from Tape at index 0, so it reaches the copy at index 1. Had the name not
    // been matched with its file, next would have given the first preset, Tape.
    EXPECT_EQ (p.getCurrentPresetName(), "Tape copy");
}

TEST (EditorPresetRow, PresetItemIdsSkipTheFolderItem)
{
    namespace ids = quenmara::presetitems;
    struct Case { int index, id; };
    // The id is the index plus 2 up to index 8997, which has 8999. Index 8998 would come to 9000,
    // the folder item's id, so from there on it is the index plus 3, starting at 9001. The way
    // back takes off 3 again: 9001 gives 8998.
    const Case cases[] { { 0, 2 }, { 1, 3 }, { 8997, 8999 }, { 8998, 9001 }, { 8999, 9002 }, { 100000, 100003 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ids::idOfPreset (c.index), c.id) << c.index;
        EXPECT_EQ (ids::presetIndexOf (c.id), c.index) << c.id;
    }
    // Ids that belong to no preset, among them 0 for an empty selection, give -1, so a caller can
    // tell them from index 0.
    for (const auto id : { 0, ids::initId, ids::showFolderId, -5 })
        EXPECT_EQ (ids::presetIndexOf (id), -1) << id;
}

// With thousands of presets the items still count past the folder item's id without
// taking it: each item keeps an id of its own, and each acts as itself.
TEST (EditorPresetRow, SelectorIdsStayApartHoweverManyPresets)
{
    // Names run from 0000 to 9000, enough to pass the folder item's id by a few.
    constexpr int presets = 9001;
    EditorRig rig;
    DesktopStandIn desktop;
    auto& p = *rig.processor;
    savePresets (p, { "8998" }); // index 8998 once sorted: where the ids would meet
    for (int i = 0; i < presets; ++i)
    {
        // Padding to four digits makes each name's place in the sorted list equal to its number.
        // The one preset saved properly above is left out, so that its settings are not
        // overwritten.
        if (const auto name = juce::String (i).paddedLeft ('0', 4); name != "8998")
        {
            // A bare root element written straight to disk. These files have to be listed but are
            // never loaded, which spares thousands of real saves.
            ASSERT_TRUE (presetFile (name).replaceWithText ("<QuenmaraPreset/>"));
        }
    }
    auto& editor = rig.open();
    auto& box = Access::presetBox (editor);

    std::set<int> ids;
    for (const auto& entry : entriesOf (*box.getRootMenu()))
    {
        if (! entry.header && ! entry.separator)
        {
            // insert reports false in second when the id is there already, so a clash is named
            // together with the item that caused it.
            EXPECT_TRUE (ids.insert (entry.id).second) << "id " << entry.id << " twice, for \"" << entry.text << "\"";
        }
    }
    // All the presets plus INIT and the folder item, 9003 different ids.
    EXPECT_EQ (ids.size(), (size_t) presets + 2);

    // This preset has id 9001. With a plain index plus 2 it would have had 9000, and choosing it
    // would have opened the folder instead.
    choose (box, "8998");
    EXPECT_EQ (p.getCurrentPresetName(), "8998");
    EXPECT_FLOAT_EQ (normalised (p, "mix"), savedMix ("8998"));
    EXPECT_TRUE (desktop.revealed.empty());

    box.setSelectedId (9000, juce::sendNotificationSync);
    EXPECT_EQ (desktop.revealed, std::vector<juce::File> { QuenmaraAudioProcessor::getUserPresetDirectory() });
    // Showing the folder leaves the current preset as it was.
    EXPECT_EQ (p.getCurrentPresetName(), "8998");
}

// The row says when the settings in force are no longer what it names: the preset on
// show, or INIT's defaults. It catches up on the editor's next tick.
TEST (EditorPresetRow, TheRowMarksSettingsThatDifferFromWhatItNames)
{
    struct Case
    {
        const char* what;
        std::function<void (QuenmaraAudioProcessor&)> change;
        bool marked;
    };
    // The last case flips a switch that takes no part in the comparison: the delay's on and off
    // state sets no mark. For fate, the roll is applied as well, so the parameters it moves are
    // changed too.
    const Case cases[] {
        { "nothing", [] (auto&) {}, false },
        { "mix", [] (auto& p) { setNormalised (p, "mix", 0.9f); }, true },
        { "fate, rolled", [] (auto& p) { setParameter (p, "fate", 321.0f); p.applyPendingFate(); }, true },
        { "delay active", [] (auto& p) { setNormalised (p, "delayEnabled", 1.0f - normalised (p, "delayEnabled")); }, false },
    };

    for (const juce::String current : { "", "Brass" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (current + ": " + c.what);
            EditorRig rig;
            auto& p = *rig.processor;
            savePresets (p, { "Amber", "Brass" });
            makeCurrent (p, current);
            auto& editor = rig.open();
            auto& box = Access::presetBox (editor);
            const auto name = current.isEmpty() ? juce::String ("INIT  (default settings)") : current;
            // The row must start without a mark, or the cases that expect one would pass for the
            // wrong reason.
            ASSERT_EQ (box.getShownText(), name);

            c.change (p);
            // The row compares the settings on the editor's timer, so the change is not on show
            // before this.
            tick (editor);
            EXPECT_EQ (box.getShownText(), name + (c.marked ? " *" : ""));
            // The mark stays out of the item's text and id, and so looking up an item by its text
            // works with or without it.
            EXPECT_EQ (box.getText(), name);
            EXPECT_EQ (box.getSelectedId(), itemIdOf (box, name));

            // Choosing what is on show again brings its settings back, and the mark goes.
            box.setSelectedId (0, juce::dontSendNotification);
            // The selection was just cleared without a notification, because ComboBox would ignore
            // a request for the id it already has. Now the choice counts as a change and reloads
            // the settings.
            choose (box, name);
            tick (editor);
            EXPECT_EQ (box.getShownText(), name);
        }
    }
}

// A session restored with its preset's settings changed shows the change as it opens.
TEST (EditorPresetRow, ARestoredSessionShowsItsChangedPreset)
{
    juce::MemoryBlock session;
    EditorRig rig;
    {
        QuenmaraAudioProcessor saving;
        savePresets (saving, { "Brass" });
        makeCurrent (saving, "Brass");
        setNormalised (saving, "feedback", 0.6f);
        // The session carries the name Brass together with a feedback value that differs from the
        // one in Brass's file.
        saving.getStateInformation (session);
    }
    rig.processor->setStateInformation (session.getData(), (int) session.getSize());
    auto& editor = rig.open();
    // Checked without a tick, so the mark has to be worked out while the editor opens.
    EXPECT_EQ (Access::presetBox (editor).getShownText(), "Brass *");

    // Another host state names the same preset with its own settings.
    QuenmaraAudioProcessor other;
    makeCurrent (other, "Brass");
    other.getStateInformation (session);
    // This time the state arrives with the editor already open. The name stays the same and just
    // the settings change, so the row cannot rely on a new name to look again.
    rig.processor->setStateInformation (session.getData(), (int) session.getSize());
    tick (editor);
    EXPECT_EQ (Access::presetBox (editor).getShownText(), "Brass");
}

// The mark is drawn after the name in the lamp's amber, also after a name too long for
// the box, which then makes room for it.
TEST (EditorPresetRow, TheMarkIsDrawnAfterTheName)
{
    // The first name leaves plenty of room after it, while 60 wide letters overflow the box.
    for (const auto& name : { juce::String ("Brass"), juce::String::repeatedString ("W", 60) })
    {
        SCOPED_TRACE (name.length());
        EditorRig rig;
        auto& p = *rig.processor;
        savePresets (p, { name.toRawUTF8() });
        makeCurrent (p, name);
        auto& editor = rig.open();
        auto& box = Access::presetBox (editor);

        // Taken before the change, as a base: only pixels that differ from it are looked at below,
        // so the name itself does not count as part of the mark.
        const auto unmarked = box.createComponentSnapshot (box.getLocalBounds());
        setNormalised (p, "mix", 0.9f);
        tick (editor);
        ASSERT_TRUE (box.isModifiedMarkShown());
        const auto marked = box.createComponentSnapshot (box.getLocalBounds());

        const auto width = marked.getWidth();
        // The start values lie outside the picture on either side, so the first changed pixel
        // replaces both.
        int amberPixels = 0, firstChanged = width, lastChanged = -1;
        for (int y = 0; y < marked.getHeight(); ++y)
            for (int x = 0; x < width; ++x)
                if (const auto c = marked.getPixelAt (x, y); c != unmarked.getPixelAt (x, y))
                {
                    // Strong red, medium green and little blue pick out the amber. This counts
                    // changed pixels alone, so amber that was there before does not help.
                    amberPixels += c.getRed() > 200 && c.getGreen() > 120 && c.getBlue() < 120 ? 1 : 0;
                    firstChanged = juce::jmin (firstChanged, x);
                    lastChanged = juce::jmax (lastChanged, x);
                }
        // This also rules out two equal pictures, for which the width check of the short name
        // would hold by itself.
        EXPECT_GT (amberPixels, 0);
        if (name.length() < 10)
        {
            // The changes must stay within an eighth of the width, 30 pixels in a box of 240. A
            // wider span would mean that the name had moved as well.
            EXPECT_LT (lastChanged - firstChanged, width / 8) << "only the mark is new";
        }
        else
        {
            // Here the name does have to change, since it gives up room for the mark. Squeezing it
            // shifts its letters from near the start, so the first difference lies in the left
            // quarter.
            EXPECT_LT (firstChanged, width / 4) << "the long name is squeezed";
        }
    }
}
} // namespace
