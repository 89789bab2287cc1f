#include "DeckBuilder.h"

#include "BinaryData.h"
#include "engine/QuenmaraAudioProcessor.h"
#include "persistence/DataFolder.h"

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

bool openDocument (const juce::String& path)
{
    if (const auto& opener = currentOpener())
        return opener (path);

    return juce::Process::openDocument (path, {});
}
} // namespace quenmara::deckbuilder

//==============================================================================
void QuenmaraAudioProcessor::deployDeckBuilder() const
{
    using namespace quenmara;
    if (deckbuilder::getFolder().createDirectory().failed())
        return;

    // Only differing bytes are written: a page or README the user damaged is put back,
    // an unchanged one keeps its modification time.
    writeIfChanged (deckbuilder::getPageFile(), BinaryData::QuenmaraDeckBuilder_html,
                    static_cast<size_t> (BinaryData::QuenmaraDeckBuilder_htmlSize));
    writeIfChanged (deckbuilder::getFolder().getChildFile ("README.txt"), BinaryData::DeckBuilderREADME_txt,
                    static_cast<size_t> (BinaryData::DeckBuilderREADME_txtSize));
}

bool QuenmaraAudioProcessor::openDeckBuilder (juce::String& error)
{
    using namespace quenmara;
    deployDeckBuilder();

    const auto page = deckbuilder::getPageFile();
    if (! page.existsAsFile())
    {
        error = "The Deck Builder could not be written to:\n" + deckbuilder::getFolder().getFullPathName();
        return false;
    }

    juce::File deckFile, defaultFile;
    bool custom = false;
    {
        const juce::ScopedLock sl (deck.lock);
        defaultFile = deck.getUserIdeasFile();
        deckFile = deck.sourceFile == juce::File() ? defaultFile : deck.sourceFile;
        custom = deck.isCustomDeck;
    }

    // Read from disk rather than memory: the page should see the file as it is now.
    // var::isObject() also holds for arrays, which are no deck.
    auto deckJson = juce::JSON::parse (deckFile.loadFileAsString());
    if (deckJson.getDynamicObject() == nullptr)
        deckJson = juce::var();

    auto* handOff = new juce::DynamicObject();
    handOff->setProperty ("path", deckFile.getFullPathName());
    handOff->setProperty ("defaultPath", defaultFile.getFullPathName());
    handOff->setProperty ("kind", custom ? "custom" : "user");
    handOff->setProperty ("pluginVersion", JucePlugin_VersionString);
    handOff->setProperty ("deck", deckJson);

    const auto script = juce::String ("/* Written by Quenmara when the Deck Builder is opened. Safe to delete. */\n")
                        + "window.QUENMARA_CURRENT_DECK = " + juce::JSON::toString (juce::var (handOff), true) + ";\n";
    // A failed write only means the page shows no deck, or the previous one.
    deckbuilder::getHandOffFile().replaceWithText (script, false, false, "\n");

    if (page.existsAsFile() && deckbuilder::openDocument (page.getFullPathName()))
    {
        error.clear();
        return true;
    }

    error = "Could not open the Deck Builder in the default browser:\n" + page.getFullPathName();
    return false;
}
