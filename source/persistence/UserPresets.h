#pragma once

#include <algorithm>
#include <atomic>
#include <string_view>

#include <juce_audio_processors/juce_audio_processors.h>

#include "DataFolder.h"
#include "PresetSettings.h"
#include "SharedStateTree.h"
#include "plugin/ScopedFlag.h"

namespace quenmara
{
// The trash's names for a file: its own, or with " 2" up to " <trashNameAttempts>" before
// the extension when the trash already holds that name.
inline constexpr int trashNameAttempts = 1000;

// What the trash adds to a file's name at most: the space and number of the last
// attempt, and the record's ".trashinfo".
inline constexpr int trashNameExtraBytes = 1 + 4 + 10;
static_assert (trashNameAttempts <= 9999, "the number's four digits in trashNameExtraBytes");

// User presets: small XML files of normalised parameter values in one folder of the
// user's documents, shared by every instance, and the name of the preset in use, which
// the plug-in state carries. A preset is its file: the name in use is the file's name,
// so that a copy made in a file manager is a preset of its own; the name written inside
// a file is for people reading it. Message thread only. Failures fill `error` with a
// message for the user and change nothing.
class UserPresets
{
public:
    // `applyingFate` is the processor's flag that keeps a change of FATE made by us
    // (a preset, INIT) from re-rolling the delay.
    UserPresets (juce::AudioProcessorValueTreeState& parameters, SharedStateTree& state, OwnWritesFlag& applyingFate);

    // Documents/Corvanthe Audio/Quenmara/Presets; only builds the path.
    static juce::File getDirectory();
    static constexpr std::string_view fileExtension { ".qmpreset" };
    static const juce::String& getFileExtension();

    // The longest name, in bytes, that every name a save or a delete makes of it (the
    // temporary file a save writes first, the trash's entry and record) stays within a
    // file system's limit with.
    static constexpr int maxNameBytes = maxFileNameBytes - static_cast<int> (fileExtension.size())
                                        - std::max (temporaryNameExtraBytes, trashNameExtraBytes);

    // At most 80 characters and maxNameBytes.
    static juce::String sanitiseName (juce::String name);

    // The preset files, in natural order ignoring case ("Echo 2" before "Echo 10").
    juce::Array<juce::File> list() const;
    // Saves under a name the user gave: the file that name makes.
    bool save (const juce::String& name, juce::String& error);
    // Saves into a preset file of the preset folder itself, whatever its name would
    // become as a typed name: SAVE over the preset in use.
    bool overwrite (const juce::File& file, juce::String& error);
    bool load (const juce::File& file, juce::String& error);
    // What loading `file` would set, or nothing when it is not a preset.
    std::optional<PresetSettings> readSettings (const juce::File& file) const;
    // Moves a preset of the preset folder to the trash (after the user confirmed).
    bool remove (const juce::File& file, juce::String& error);
    void resetToDefaults();

    juce::String getCurrentName() const;

private:
    bool write (const juce::File& file, juce::String& error);

    juce::AudioProcessorValueTreeState& apvts;
    SharedStateTree& stateTree;
    OwnWritesFlag& applyingFate;

    JUCE_DECLARE_NON_COPYABLE (UserPresets)
};

// Moves a file to the desktop's trash. On Linux the freedesktop trash folders are
// created when missing (a fresh desktop has none until something is first deleted),
// and the file gets the ".trashinfo" record that lets the desktop restore it. A name
// the trash already holds is never replaced: the file goes in as "name 2.ext" and so
// on, up to "name <trashNameAttempts>.ext".
// Returns whether the file is in the trash now; it is never deleted outright.
bool moveFileToTrash (const juce::File& file);
} // namespace quenmara
