#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QuenmaraAudioProcessor;

namespace quenmara
{
// The editor's size limits. The height follows the width in the skin's proportions.
inline constexpr int minEditorWidth = 960;
inline constexpr int maxEditorWidth = 1680;
inline constexpr int minEditorHeight = 740;
inline constexpr int maxEditorHeight = 1300;
inline constexpr int defaultEditorWidth = 1200;
inline constexpr int skinWidth = 1429;
inline constexpr int skinHeight = 1101;

struct EditorSize
{
    int width = 0;
    int height = 0;
};

// "QuenmaraSettings.json" in the data folder.
juce::File getSettingsFile();

// The size a new editor opens at. The settings file wins over the instance's own saved
// width, so every instance opens at the size the user last left any of them.
EditorSize getOpeningEditorSize (const juce::ValueTree& pluginState);

// Called from the editor's destructor: stores the size in the plug-in state and in the
// settings file, keeping any other keys of that file. The file is left alone when it
// already holds this size; a failed write only means the size is not remembered.
void storeClosingEditorSize (QuenmaraAudioProcessor& processor, int width, int height);
} // namespace quenmara
