#include "DeckBuilder.h"

#include "BinaryData.h"
#include "deck/SortilDeck.h"
#include "persistence/DataFolder.h"
#include "persistence/SafeJson.h"

namespace quenmara::deckbuilder
{
namespace
{
    DocumentOpener& currentOpener()
    {
        static DocumentOpener opener;
        return opener;
    }
} // namespace

juce::File getFolder() { return getQuenmaraDataFolder().getChildFile ("Deck Builder"); }
juce::File getPageFile() { return getFolder().getChildFile ("Quenmara Deck Builder.html"); }
juce::File getHandOffFile() { return getFolder().getChildFile ("current-deck.js"); }

ScopedDocumentOpener::ScopedDocumentOpener (DocumentOpener replacement)
    : previous (std::exchange (currentOpener(), std::move (replacement)))
{
}

ScopedDocumentOpener::~ScopedDocumentOpener() { currentOpener() = std::move (previous); }

void openDocument (const juce::String& path, LaunchCallback onOutcome)
{
    if (const auto& opener = currentOpener())
    {
        const auto opened = opener (path);
        if (onOutcome)
            onOutcome (opened ? LaunchOutcome::started : LaunchOutcome::failed);
        return;
    }

    openWithDesktop (path, std::move (onOutcome));
}

void deploy()
{
    if (getFolder().createDirectory().failed())
        return;

    // Only differing bytes are written: a page or README the user damaged is put back,
    // an unchanged one keeps its modification time.
    writeIfChanged (getPageFile(), BinaryData::QuenmaraDeckBuilder_html,
                    static_cast<size_t> (BinaryData::QuenmaraDeckBuilder_htmlSize));
    writeIfChanged (getFolder().getChildFile ("README.txt"), BinaryData::DeckBuilderREADME_txt,
                    static_cast<size_t> (BinaryData::DeckBuilderREADME_txtSize));
}

bool open (const SortilDeck& deck, juce::String& error, std::function<void (const juce::String& error)> onOpenerFailed)
{
    deploy();

    const auto page = getPageFile();
    if (! page.existsAsFile())
    {
        error = "The Deck Builder could not be written to:\n" + getFolder().getFullPathName();
        return false;
    }

    const auto source = deck.getSource();
    const auto defaultFile = SortilDeck::getUserIdeasFile();
    const auto deckFile = source.file == juce::File() ? defaultFile : source.file;

    // Read from disk rather than memory: the page should see the file as it is now.
    // var::isObject() also holds for arrays, which are no deck; a deck nested too deeply
    // to read is handed over as none, like any other that does not parse.
    auto deckJson = parseJsonWithinDepth (deckFile.loadFileAsString()).value_or (juce::var());
    if (deckJson.getDynamicObject() == nullptr)
        deckJson = juce::var();

    auto* handOff = new juce::DynamicObject();
    handOff->setProperty ("path", deckFile.getFullPathName());
    handOff->setProperty ("defaultPath", defaultFile.getFullPathName());
    handOff->setProperty ("kind", source.isCustom ? "custom" : "user");
    handOff->setProperty ("pluginVersion", JucePlugin_VersionString);
    handOff->setProperty ("deck", deckJson);

    const auto script = juce::String ("/* Written by Quenmara when the Deck Builder is opened. Safe to delete. */\n")
                        + "window.QUENMARA_CURRENT_DECK = " + juce::JSON::toString (juce::var (handOff), true) + ";\n";
    // A failed write only means the page shows no deck, or the previous one.
    replaceFileWithText (getHandOffFile(), script);

    openDocument (page.getFullPathName(), [onOpenerFailed = std::move (onOpenerFailed), page] (LaunchOutcome outcome)
    {
        if (outcome == LaunchOutcome::failed && onOpenerFailed)
            onOpenerFailed ("Could not open the Deck Builder in the default browser:\n" + page.getFullPathName());
    });

    error.clear();
    return true;
}
} // namespace quenmara::deckbuilder
