#pragma once

#include <cstddef>

#include <juce_core/juce_core.h>

namespace quenmara
{
// The per-user folder for everything kept outside the host's saved state: the editable
// deck, its backups, the Deck Builder and the settings file. Only builds the path;
// whoever writes into it creates it.
juce::File getQuenmaraDataFolder();

// Writes the bytes unless the file already holds exactly them, so that files we deploy
// keep their modification times while nothing changed. Failures are ignored: callers
// treat these files as expendable copies.
void writeIfChanged (const juce::File& file, const void* data, size_t size);

// Replaces a file's content with UTF-8 text ("\n" line ends as given) through a temporary
// file that is swapped in only once it was written completely, so a failed or interrupted
// write leaves the previous file as it was. Returns whether the file was replaced.
bool replaceFileWithText (const juce::File& file, const juce::String& text);
} // namespace quenmara
