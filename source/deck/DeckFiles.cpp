#include "DeckFiles.h"

#include "SortilDeck.h"
#include "persistence/DataFolder.h"

namespace quenmara::deckfiles
{
bool reloadEditableDeck (SortilDeck& deck, juce::String& error)
{
    const auto userFile = SortilDeck::getUserIdeasFile();
    if (! userFile.existsAsFile())
    {
        error = "The user ideas JSON file does not exist.";
        return false;
    }

    return deck.loadFromFile (userFile, error, true, false);
}

bool loadCustomDeck (SortilDeck& deck, const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "The selected custom deck does not exist.";
        return false;
    }

    if (! file.hasFileExtension ("json"))
    {
        error = "Please select a JSON deck file.";
        return false;
    }

    return deck.loadFromFile (file, error, false, true);
}

juce::File backupFileFor (const juce::File& backupFolder, juce::Time now)
{
    // A second import within the same second must not replace the first one's backup,
    // which holds a deck no other copy has.
    const auto stem = "QuenmaraIdeas-" + now.formatted ("%Y%m%d-%H%M%S");
    auto file = childFileNamed (backupFolder, stem + ".json");
    for (int n = 2; file.exists(); ++n)
        file = childFileNamed (backupFolder, stem + "-" + juce::String (n) + ".json");
    return file;
}

namespace
{
    juce::File backupFolder() { return SortilDeck::getUserIdeasFile().getParentDirectory().getChildFile ("Backups"); }

    bool readImport (const juce::File& file, juce::String& text, juce::String& error)
    {
        if (! file.existsAsFile())
        {
            error = "The selected deck does not exist.";
            return false;
        }

        // The content decides, not the extension.
        text = file.loadFileAsString();
        return true;
    }
} // namespace

bool checkImport (const juce::File& file, juce::String& error)
{
    juce::String text;
    SortilDeck scratch;
    return readImport (file, text, error) && scratch.loadJsonText (text, error, false);
}

juce::File backupForImportAt (juce::Time now)
{
    return SortilDeck::getUserIdeasFile().existsAsFile() ? backupFileFor (backupFolder(), now) : juce::File();
}

bool importDeck (SortilDeck& deck, const juce::File& file, juce::String& error, juce::Time now)
{
    juce::String text;
    if (! readImport (file, text, error) || ! deck.loadJsonText (text, error, false))
        return false;

    // Between another instance's reading of the file and its merge written back, the
    // import would be lost: they take turns (and after a wait with no turn, it goes ahead).
    const auto userFile = SortilDeck::getUserIdeasFile();
    const SortilDeck::FileTurn turn (userFile);
    if (userFile.existsAsFile())
    {
        // A failed backup does not stop the import; a backup cut short by a full disk is
        // no backup, so it is written whole or not at all.
        if (const auto backups = backupFolder(); backups.createDirectory().wasOk())
            copyFileAtomically (userFile, backupFileFor (backups, now));
    }

    // Written whole or not at all: every instance reads this file, and a half-written
    // deck would be refused by all of them.
    userFile.getParentDirectory().createDirectory();
    const auto written = replaceFileAtomically (userFile, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\n");
    });

    if (! written)
    {
        error = "The deck was loaded but could not be written to:\n" + userFile.getFullPathName();
        return false;
    }

    deck.adoptSource (userFile, false);
    return true;
}

bool reloadIfChangedOnDisk (SortilDeck& deck)
{
    const auto file = deck.takeChangedSource();
    if (file == juce::File())
        return false;

    juce::String ignored;
    return deck.loadJsonText (file.loadFileAsString(), ignored, true);
}

juce::File chooserStartFolder()
{
    const auto downloads = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
    return downloads.isDirectory() ? downloads : SortilDeck::getUserIdeasFile().getParentDirectory();
}

juce::File editableDeckToReveal()
{
    const auto userFile = SortilDeck::getUserIdeasFile();
    return userFile.existsAsFile() ? userFile : userFile.getParentDirectory();
}

juce::String summary (const SortilDeck& deck)
{
    const auto file = deck.getSource().file;
    const auto count = deck.getNumIdeas();
    return (file == juce::File() ? juce::String ("The deck in use") : file.getFileName()) + "\n"
           + juce::String (count) + (count == 1 ? " card" : " cards") + " " + juce::String::charToString (0x00b7) + " click to draw";
}
} // namespace quenmara::deckfiles
