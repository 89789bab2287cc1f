#pragma once

#include <functional>

#include <juce_core/juce_core.h>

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
} // namespace quenmara::deckbuilder
