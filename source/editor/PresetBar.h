#pragma once

#include <optional>

#include "EditorPart.h"
#include "PresetComboBox.h"
#include "plugin/QuenmaraAudioProcessor.h"

// The preset row: the selector with INIT, the user presets and their folder, the
// stepping arrows, and SAVE, SAVE AS and DELETE with the questions they ask.
class PresetBar : public EditorPart
{
public:
    // `editor` is the window that the dialogs and messages belong to.
    PresetBar (QuenmaraAudioProcessor&, juce::Component& editor);

    void refresh() override;
    void resized() override;

private:
    friend struct EditorTestAccess;

    void refreshPresetList();
    void presetChosen (int itemId);
    void loadPresetAtOffset (int offset);
    void savePreset (bool saveAs);
    void askPresetNameAndSave (const juce::String& initialName);
    void savePresetNamed (const juce::String& typedName);
    // Saves the settings as `name`, says so if that fails, and lists the presets anew.
    void saveAndShow (const juce::String& name);
    void deleteCurrentPreset();
    // The listed file of the preset called `name`, or none.
    juce::File listedPreset (const juce::String& name) const;
    // What the settings in force are compared with: the preset in use as its file holds
    // it, the defaults when none is, and the last one read while its file cannot be.
    void readComparedSettings (const juce::String& previousName, const juce::File& current);
    void updateModifiedMark();

    QuenmaraAudioProcessor& audioProcessor;
    juce::Component& editor;

    PresetComboBox presetBox;
    juce::TextButton previousPresetButton { "<" }, nextPresetButton { ">" }, savePresetButton { "SAVE" },
        saveAsPresetButton { "SAVE AS" }, deletePresetButton { "DELETE" };

    // The preset files and the current preset's name as the selector was last filled.
    juce::Array<juce::File> presetFiles;
    juce::String shownPresetName;
    std::optional<quenmara::PresetSettings> comparedSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
