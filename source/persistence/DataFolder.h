#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <juce_core/juce_core.h>

namespace quenmara
{
// The per-user folder for everything kept outside the host's saved state: the editable
// deck, its backups, the Deck Builder and the settings file. Only builds the path;
// whoever writes into it creates it.
juce::File getQuenmaraDataFolder();

// A file named `name` directly inside `folder`. Unlike File::getChildFile, a name that
// starts with "~" stays a name and never becomes somebody's home folder.
juce::File childFileNamed (const juce::File& folder, const juce::String& name);

// Writes the bytes unless the file already holds exactly them, so that files we deploy
// keep their modification times while nothing changed. Failures are ignored: callers
// treat these files as expendable copies.
void writeIfChanged (const juce::File& file, const void* data, size_t size);

// The longest file name most file systems take, in bytes.
inline constexpr int maxFileNameBytes = 255;

// What the temporary file of a write adds to the name of the file it replaces: a dot in
// front (hidden), and a dot, 16 hex digits and ".tmp" behind.
inline constexpr int temporaryNameExtraBytes = 1 + 1 + 16 + 4;

// Where a write to `file` lands: the file itself, or for a symbolic link the file it
// finally leads to, provided that is a file of the same kind (the same extension) that
// the user may write. A synced deck or a preset kept elsewhere through a link keeps
// receiving what is saved, while a link to anything else (a folder, another kind of
// file, nothing) is never written through. Nothing when the write is refused.
std::optional<juce::File> writeTargetFor (const juce::File& file);

// Replaces `file` (its write target, above) with what `write` puts into a stream, through
// a temporary file in the target's folder that is swapped in (an atomic rename, which
// only holds within one file system) once it was written completely and flushed. A
// refused, failed, short or interrupted write leaves the previous file as it was and no
// temporary behind. Returns whether the file was replaced.
bool replaceFileAtomically (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write);

// The same for UTF-8 text, written as given (pass "\n" line ends).
bool replaceFileWithText (const juce::File& file, const juce::String& text);

// Copies `source` to `target` the same way: a copy that cannot be completed leaves
// whatever stood at `target` before (an earlier backup of the same name, say) and no
// partial copy. File::copyFileTo deletes the target first and misses a short write.
bool copyFileAtomically (const juce::File& source, const juce::File& target);
} // namespace quenmara
