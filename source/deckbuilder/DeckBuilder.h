#pragma once

#include <functional>

#include <juce_core/juce_core.h>

class SortilDeck;

namespace quenmara::deckbuilder
{
// "Deck Builder" in the data folder: the page, its README and the hand-off file.
juce::File getFolder();
juce::File getPageFile();
juce::File getHandOffFile();

// Opens a document (the page) with the platform's default application. Returns
// whether it could be launched.
using DocumentOpener = std::function<bool (const juce::String& path)>;

// Replaces how the page is opened while it lives, so that tests never start a browser.
class ScopedDocumentOpener
{
public:
    explicit ScopedDocumentOpener (DocumentOpener replacement);
    ~ScopedDocumentOpener();

private:
    DocumentOpener previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDocumentOpener)
};

bool openDocument (const juce::String& path);

// Writes the page and its README into the Deck Builder folder, leaving files that
// already hold the same bytes untouched. Failures are silent: the next opening tries again.
void deploy();

// Deploys, hands the page the deck in use through "current-deck.js" and opens it in the
// default browser. On failure returns false with a message for the user in `error`.
bool open (const SortilDeck& deck, juce::String& error);
} // namespace quenmara::deckbuilder
