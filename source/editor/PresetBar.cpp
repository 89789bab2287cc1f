/*
 * Runs the preset row as a view of the processor's current preset. Loading, saving, deleting and
 * resetting go through the processor, and each path then calls refreshPresetList, which rereads
 * the files, fills the selector, enables DELETE and reloads the settings used for the modified
 * mark. Menu ids are derived from positions in presetFiles, so the array and the menu have to be
 * rebuilt together. The periodic refresh rebuilds the list only when the preset name has changed,
 * but updates the mark on each call.
 */
#include "PresetBar.h"

#include "DesktopServices.h"
#include "EditorDialogs.h"
#include "EditorMessages.h"
#include "PresetItemIds.h"
#include "persistence/DataFolder.h"

namespace
{
using quenmara::editor::showDeckError;
namespace items = quenmara::presetitems;
} // namespace

PresetBar::PresetBar (QuenmaraAudioProcessor& processor, juce::Component& editorToUse)
    : audioProcessor (processor), editor (editorToUse)
{
    for (auto* c : std::initializer_list<juce::Component*> { &presetBox, &previousPresetButton, &nextPresetButton,
                                                             &savePresetButton, &saveAsPresetButton, &deletePresetButton })
        addAndMakeVisible (c);

    presetBox.setTextWhenNothingSelected ("INIT");
    presetBox.setTooltip ("Presets are saved in Documents/Corvanthe Audio/Quenmara/Presets");
    previousPresetButton.setTooltip ("Previous preset");
    nextPresetButton.setTooltip ("Next preset");
    savePresetButton.setTooltip ("Save over the current user preset (or name a new one)");
    saveAsPresetButton.setTooltip ("Save the current settings as a new preset");
    deletePresetButton.setTooltip ("Move the current user preset to the trash");

    presetBox.setTitle ("Preset");
    previousPresetButton.setTitle ("Previous preset");
    nextPresetButton.setTitle ("Next preset");

    // Filling the list just before it opens picks up files added or removed outside the plug-in.
    presetBox.onBeforePopup = [this] { refreshPresetList(); };
    presetBox.onChange = [this] { presetChosen (presetBox.getSelectedId()); };
    previousPresetButton.onClick = [this] { loadPresetAtOffset (-1); };
    nextPresetButton.onClick = [this] { loadPresetAtOffset (1); };
    savePresetButton.onClick = [this] { savePreset (false); };
    saveAsPresetButton.onClick = [this] { savePreset (true); };
    deletePresetButton.onClick = [this] { deleteCurrentPreset(); };

    refreshPresetList();
}

void PresetBar::resized()
{
    namespace skin = quenmara::skin;
    placeOnSkin ({
        { &previousPresetButton, skin::previousPreset },
        { &presetBox, skin::presetBox },
        { &nextPresetButton, skin::nextPreset },
        { &savePresetButton, skin::savePreset },
        { &saveAsPresetButton, skin::saveAsPreset },
        { &deletePresetButton, skin::deletePreset },
    });
}

void PresetBar::refresh()
{
    // Rebuilding the list under an open menu would pull it from under the user.
    if (audioProcessor.getCurrentPresetName() != shownPresetName && ! presetBox.isPopupActive())
        refreshPresetList();

    // A parameter can move without the preset name changing, so the mark is worked out even when
    // the list was not rebuilt.
    updateModifiedMark();
}

// Compares the whole name, case included, and returns the first match. Without a match it returns
// an empty File, which existsAsFile reports as false, so callers can test the result directly.
juce::File PresetBar::listedPreset (const juce::String& name) const
{
    for (const auto& file : presetFiles)
        if (file.getFileNameWithoutExtension() == name)
            return file;
    return {};
}

//==============================================================================
void PresetBar::refreshPresetList()
{
    // Kept before the name is replaced below, because readComparedSettings needs to know whether
    // the preset has changed since the last fill.
    const auto previousName = shownPresetName;
    presetFiles = audioProcessor.getUserPresets();
    shownPresetName = audioProcessor.getCurrentPresetName();

    // Every change to the box in this method is silent. A notification would reach presetChosen,
    // which ends by calling this method again.
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem ("INIT  (default settings)", items::initId);
    if (! presetFiles.isEmpty())
        presetBox.addSectionHeading ("User presets");
    // A file with an empty name gets no item but still uses up its index, so the ids of the files
    // after it keep matching presetFiles.
    for (int i = 0; i < presetFiles.size(); ++i)
        if (const auto name = presetFiles.getReference (i).getFileNameWithoutExtension(); name.isNotEmpty())
            presetBox.addItem (name, items::idOfPreset (i));
    presetBox.addSeparator();
    presetBox.addItem ("Show presets folder...", items::showFolderId);

    juce::File current;
    if (shownPresetName.isNotEmpty())
    {
        // With no listed file the name is shown as plain text and no item is selected. The
        // reselect action below then has nothing to attach to, and DELETE is disabled.
        current = listedPreset (shownPresetName);
        if (current != juce::File())
            presetBox.setSelectedId (items::idOfPreset (presetFiles.indexOf (current)), juce::dontSendNotification);
        else
            presetBox.setText (shownPresetName, juce::dontSendNotification); // renamed or deleted outside the plug-in
    }
    else
    {
        presetBox.setSelectedId (items::initId, juce::dontSendNotification);
    }

    // A combo box only reports a choice that differs from its selection, yet choosing
    // INIT again should still reset, and the preset on show again reload it (undoing
    // the tweaks since). The selected item therefore acts by itself when chosen.
    if (const auto selectedId = presetBox.getSelectedId(); selectedId != 0)
        for (juce::PopupMenu::MenuItemIterator it (*presetBox.getRootMenu()); it.next();)
            if (auto& item = it.getItem(); item.itemID == selectedId)
                item.action = [safeThis = SafePointer (this), selectedId]
                {
                    // The menu can outlive this component, so the pointer is checked before use.
                    if (safeThis != nullptr)
                        safeThis->presetChosen (selectedId);
                };

    // Under INIT, current is still an empty File, which also disables the button.
    deletePresetButton.setEnabled (current.existsAsFile());

    readComparedSettings (previousName, current);
    updateModifiedMark();
}

void PresetBar::readComparedSettings (const juce::String& previousName, const juce::File& current)
{
    // An empty name means INIT, which is compared with the defaults and needs no file. If a read
    // fails while the name is unchanged, none of the branches applies and the settings read
    // earlier stay in place.
    if (shownPresetName.isEmpty())
        comparedSettings = quenmara::defaultPresetSettings (audioProcessor.apvts);
    else if (auto read = audioProcessor.readUserPresetSettings (current))
        comparedSettings = std::move (read);
    else if (shownPresetName != previousName)
        comparedSettings.reset(); // a preset never read here, whose file has gone: nothing to tell
}

void PresetBar::updateModifiedMark()
{
    // With nothing to compare against, the mark is off.
    presetBox.setModifiedMark (comparedSettings && quenmara::settingsDiffer (audioProcessor.apvts, *comparedSettings));
}

// Reached from a change of selection and from the selected item's own action. An id that maps to
// no position in presetFiles loads nothing.
void PresetBar::presetChosen (int itemId)
{
    if (itemId == items::showFolderId)
    {
        const auto folder = audioProcessor.getUserPresetDirectory();
        folder.createDirectory();
        quenmara::editor::revealToUser (folder);
    }
    else if (itemId == items::initId)
    {
        // Every parameter to its default as host gestures; FATE is not rolled.
        audioProcessor.resetToDefaults();
    }
    else if (const auto index = items::presetIndexOf (itemId); juce::isPositiveAndBelow (index, presetFiles.size()))
    {
        juce::String error;
        if (! audioProcessor.loadUserPreset (presetFiles[index], error))
            showDeckError (editor, error);
    }

    // Needed after each branch: choosing the folder item leaves that item selected, and the refill
    // puts the current preset back on show.
    refreshPresetList();
}

void PresetBar::loadPresetAtOffset (int offset)
{
    // Reread first, so that the current position and the target index both refer to the files as
    // they are now.
    presetFiles = audioProcessor.getUserPresets();
    if (presetFiles.isEmpty())
        return;

    const auto current = presetFiles.indexOf (listedPreset (audioProcessor.getCurrentPresetName()));
    const auto n = presetFiles.size();
    // Steps wrap at both ends. With 5 files, going back from index 0 gives (-1 % 5 + 5) % 5 = 4,
    // and going forward from 4 gives 0. When the current preset is not listed, back starts at the
    // last file and forward at the first.
    const auto index = current < 0 ? (offset < 1 ? n - 1 : 0) : ((current + offset) % n + n) % n;

    juce::String error;
    if (! audioProcessor.loadUserPreset (presetFiles[index], error))
        showDeckError (editor, error);

    refreshPresetList();
}

// SAVE overwrites without asking when the current preset's file exists. SAVE AS goes to the name
// dialog even then, with the current name filled in.
void PresetBar::savePreset (bool saveAs)
{
    const auto current = audioProcessor.getCurrentPresetName();

    if (const auto file = listedPreset (current); ! saveAs && current.isNotEmpty() && file.existsAsFile())
    {
        // Into the very file the preset came from, whatever its name would become typed.
        juce::String error;
        if (! audioProcessor.overwriteUserPreset (file, error))
            showDeckError (editor, error);
        refreshPresetList();
        return;
    }

    // No preset on show, or its file has gone: SAVE asks for a name like SAVE AS.
    askPresetNameAndSave (current.isNotEmpty() ? current : juce::String ("New Preset"));
}

void PresetBar::askPresetNameAndSave (const juce::String& initialName)
{
    // The callback needs a pointer to the dialog to read the typed name, so it takes one before
    // ownership moves to showDialog.
    auto window = std::make_unique<StyledAlertWindow> ("Save Quenmara preset", "Saved to Documents/Corvanthe Audio/Quenmara/Presets", &editor);
    window->addTextEditor ("name", initialName, "Preset name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog is still there while its callback runs, and deleted right after.
    auto onResult = [safeThis = SafePointer (this), dialog = SafePointer<juce::AlertWindow> (window.get())] (int result)
    {
        // 1 is the Save button's result; Cancel gives 0 and saves nothing.
        if (safeThis != nullptr && dialog != nullptr && result == 1)
            safeThis->savePresetNamed (dialog->getTextEditorContents ("name"));
    };
    quenmara::editor::showDialog (std::move (window), std::move (onResult));
}

void PresetBar::savePresetNamed (const juce::String& typedName)
{
    // The cleaned name is used for the existence test, the question and the save, so all three
    // concern the same preset. A name with nothing left after cleaning ends the save without a
    // message.
    const auto name = audioProcessor.sanitisePresetName (typedName);
    if (name.isEmpty())
        return;

    // A name not yet in the folder is saved at once; only a replacement needs an answer.
    if (! quenmara::childFileNamed (audioProcessor.getUserPresetDirectory(), name + ".qmpreset").existsAsFile())
    {
        saveAndShow (name);
        return;
    }

    quenmara::editor::askToConfirm (editor, *this, "Replace preset?",
                                    "A preset called \"" + name + "\" already exists. Replace it?", "Replace",
                                    [this, name] { saveAndShow (name); });
}

void PresetBar::saveAndShow (const juce::String& name)
{
    juce::String error;
    if (! audioProcessor.saveUserPreset (name, error))
        showDeckError (editor, error);
    // Runs after a failed save as well, so the selector shows the processor's current preset
    // either way.
    refreshPresetList();
}

void PresetBar::deleteCurrentPreset()
{
    const auto current = audioProcessor.getCurrentPresetName();
    const auto file = listedPreset (current);
    if (current.isEmpty() || ! file.existsAsFile())
        return;

    // The file is captured by value, so confirming removes the preset named in the question even
    // if another one has become current while the dialog was open.
    quenmara::editor::askToConfirm (editor, *this, "Delete preset?", "Move \"" + file.getFileNameWithoutExtension() + "\" to the trash?",
                                    "Delete",
                                    [this, file]
                                    {
                                        // Only ever a preset of the preset folder, moved to the
                                        // trash; nothing is deleted outright.
                                        juce::String error;
                                        if (! audioProcessor.deleteUserPreset (file, error))
                                            showDeckError (editor, "Could not delete the preset:\n" + file.getFullPathName());
                                        refreshPresetList();
                                    });
}
