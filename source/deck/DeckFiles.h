#pragma once

#include <juce_core/juce_core.h>

class SortilDeck;

// What the user can do with deck files from the window: go back to the editable deck,
// use a deck file for this instance only, make a deck everyone's default, and pick up a
// deck file saved over on disk. Each returns whether it succeeded and, where the user
// should hear about a failure, says why in `error`; the window adds its own first line.
namespace quenmara::deckfiles
{
// Makes the editable deck the deck in use again (also after a custom deck), keeping the
// history entries it has cards for.
bool reloadEditableDeck (SortilDeck&, juce::String& error);

// Uses `file` for this instance only, with a fresh history. Only a ".json" file is
// taken, in any letter case.
bool loadCustomDeck (SortilDeck&, const juce::File& file, juce::String& error);

// Makes the deck in `file` (whatever its extension) the editable deck of every instance.
// The previous editable deck is first copied to the "Backups" folder beside it, named by
// `now` to the second. Once the deck is accepted it stays in use here even when the
// editable deck cannot be written, which `error` then says.
bool importDeck (SortilDeck&, const juce::File& file, juce::String& error,
                 juce::Time now = juce::Time::getCurrentTime());

// Whether importDeck would take `file`, without changing anything; `error` says why not.
bool checkImport (const juce::File& file, juce::String& error);

// The backup an import at `now` would keep of the editable deck, or no file when there is
// no editable deck to replace.
juce::File backupForImportAt (juce::Time now);

// Where the backup of the editable deck taken at `now` goes: a name of its own even when
// another import took one within the same second.
juce::File backupFileFor (const juce::File& backupFolder, juce::Time now);

// Reloads the deck in use when its file changed on disk since it was last looked at,
// keeping the history. A version that fails to load is skipped silently and not tried
// again until the file changes once more. Returns whether the cards were reloaded.
bool reloadIfChangedOnDisk (SortilDeck&);

// Where the deck file chooser opens: the user's Downloads folder, where decks from the
// web arrive, or else the folder of the editable deck.
juce::File chooserStartFolder();

// What "Show deck file" reveals: the editable deck, or its folder while the file is missing.
juce::File editableDeckToReveal();

// The deck in use in a few words, for a display with no card on show: the file's name,
// then the number of cards and how to draw one.
juce::String summary (const SortilDeck&);
} // namespace quenmara::deckfiles
