#pragma once

#include <juce_core/juce_core.h>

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

    bool operator== (const EditorSize&) const = default;
};

EditorSize clampEditorSize (int width, int height);

// The height that goes with a width in the skin's proportions, within the limits.
int editorHeightForWidth (int width);

// The largest size in the skin's proportions, no larger than `wanted`, that fits a room
// of `roomWidth` by `roomHeight`; `wanted` itself when it fits. Never below the smallest
// size, which holds even where it does not fit.
EditorSize fitEditorSize (EditorSize wanted, int roomWidth, int roomHeight);

// "QuenmaraSettings.json" in the data folder.
juce::File getSettingsFile();

// The size a new editor opens at, from the width the instance saved in its state (void
// when it saved none). The settings file wins, so every instance opens at the size the
// user last left any of them.
EditorSize getOpeningEditorSize (const juce::var& savedStateWidth);

// Called when an editor closes: remembers the size in the settings file, keeping any
// other keys of that file. The file is left alone when it already holds this size; a
// failed write only means the size is not remembered.
void rememberEditorSize (EditorSize size);
} // namespace quenmara
