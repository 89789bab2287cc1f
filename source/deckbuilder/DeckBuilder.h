#pragma once

#include <functional>

#include <juce_core/juce_core.h>

#include "persistence/ChildProcessLauncher.h"

class SortilDeck;

namespace quenmara::deckbuilder
{
// "Deck Builder" in the data folder: the page, its README and the hand-off file.
juce::File getFolder();
juce::File getPageFile();
juce::File getHandOffFile();

// Opens a document (the page) with the platform's default application. Returns
// whether it opened.
using DocumentOpener = std::function<bool (const juce::String& path)>;

// Replaces how the page is opened while it lives, so that tests never start a browser;
// the replacement answers at once.
class ScopedDocumentOpener
{
public:
    explicit ScopedDocumentOpener (DocumentOpener replacement);
    ~ScopedDocumentOpener();

private:
    DocumentOpener previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDocumentOpener)
};

// Opens `path` with the desktop's default application; `onOutcome` hears how that went,
// on the message thread, at once where a replacement answers and otherwise once the
// desktop's opener has answered.
void openDocument (const juce::String& path, LaunchCallback onOutcome);

// Writes the page and its README into the Deck Builder folder, leaving files that
// already hold the same bytes untouched. Failures are silent: the next opening tries again.
void deploy();

// Deploys, hands the page the deck in use through "current-deck.js" and asks the desktop
// to open it in the default browser. Returns false with a message for the user in `error`
// when the page could not be written. Whether the browser opened it is known only once
// the desktop's opener has answered: when it could not, `onOpenerFailed` gets the
// message for the user, on the message thread.
bool open (const SortilDeck& deck, juce::String& error, std::function<void (const juce::String& error)> onOpenerFailed = {});
} // namespace quenmara::deckbuilder
