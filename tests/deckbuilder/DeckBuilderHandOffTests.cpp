/*
 * Checks how the processor puts the Deck Builder page on disk and hands the current deck to it.
 * openDeckBuilder refreshes the page and README, writes a script file that assigns the deck and
 * its paths to a window variable, and asks the registered opener to show the page. The tests read
 * that script back as JSON and put a fake opener in the browser's place, which has to be in scope
 * before openDeckBuilder is called. The last test compares the nesting limit written in the page
 * with the plug-in's own.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "SmallStack.h"
#include "TestSupport.h"
#include "deckbuilder/DeckBuilder.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "persistence/DataFolder.h"
#include "persistence/NestingLimit.h"

namespace
{
using quenmara::test::TemporaryHome;
namespace deckbuilder = quenmara::deckbuilder;

// An old time to stamp on files: if it is still there afterwards, the file was not written again.
const juce::Time longAgo (2001, 0, 1, 12, 0);

juce::File readmeFile() { return deckbuilder::getFolder().getChildFile ("README.txt"); }

// A file that cannot be read counts as not holding the resource. The size is passed along because
// the embedded data is compared as bytes, not as a terminated string.
bool holdsResource (const juce::File& file, const char* data, int size)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && bytes == juce::MemoryBlock (data, static_cast<size_t> (size));
}

// Opens nothing: records what would have been opened.
struct FakeBrowser
{
    juce::StringArray opened;
    bool launches = true;
    // Declared last, so that the list and the flag exist before the opener can be called and
    // outlive it on destruction. The lambda holds this, so the object must stay where it was made.
    deckbuilder::ScopedDocumentOpener scope { [this] (const juce::String& path)
                                              {
                                                  opened.add (path);
                                                  return launches;
                                              } };
};

struct HandOff
{
    juce::String text;
    juce::var object;
};

// The object stays void unless the text has exactly this start and end, so a wrong frame shows up
// as missing values. Cutting two characters from the end removes ";\\n" and leaves plain JSON for
// the parser.
HandOff readHandOff()
{
    HandOff result;
    result.text = deckbuilder::getHandOffFile().loadFileAsString();
    const juce::String prefix = "/* Written by Quenmara when the Deck Builder is opened. Safe to delete. */\n"
                                "window.QUENMARA_CURRENT_DECK = ";
    if (result.text.startsWith (prefix) && result.text.endsWith (";\n"))
        result.object = juce::JSON::parse (result.text.substring (prefix.length(), result.text.length() - 2));
    return result;
}

// Parsing and writing again on one line takes out differences in layout, so that an indented file
// can be compared with the one-line script.
juce::String reserialised (const juce::String& jsonText) { return juce::JSON::toString (juce::JSON::parse (jsonText), true); }
} // namespace

TEST (DeckBuilderDeployment, WritesThePageAndReadmeOnlyWhenTheirBytesDiffer)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;

    processor.deployDeckBuilder();
    const auto page = deckbuilder::getPageFile();
    EXPECT_EQ (page, quenmara::getQuenmaraDataFolder().getChildFile ("Deck Builder/Quenmara Deck Builder.html"));
    EXPECT_TRUE (holdsResource (page, BinaryData::QuenmaraDeckBuilder_html, BinaryData::QuenmaraDeckBuilder_htmlSize));
    EXPECT_TRUE (holdsResource (readmeFile(), BinaryData::DeckBuilderREADME_txt, BinaryData::DeckBuilderREADME_txtSize));

    // The second deployment finds equal bytes in both files and must leave the old times alone.
    page.setLastModificationTime (longAgo);
    readmeFile().setLastModificationTime (longAgo);
    processor.deployDeckBuilder();
    EXPECT_EQ (page.getLastModificationTime(), longAgo);
    EXPECT_EQ (readmeFile().getLastModificationTime(), longAgo);

    // A README the user edited is put back; the untouched page stays as it was.
    readmeFile().replaceWithText ("my notes");
    // From here on the page is deployed through openDeckBuilder, which repairs the README as well.
    FakeBrowser browser;
    juce::String error;
    ASSERT_TRUE (processor.openDeckBuilder (error)) << error;
    EXPECT_TRUE (holdsResource (readmeFile(), BinaryData::DeckBuilderREADME_txt, BinaryData::DeckBuilderREADME_txtSize));
    EXPECT_EQ (page.getLastModificationTime(), longAgo);
}

TEST (DeckBuilderDeployment, HappensOnlyOncePerProcessFromConstruction)
{
    TemporaryHome home;
    { QuenmaraAudioProcessor first; } // may or may not be the first of this process
    deckbuilder::getFolder().deleteRecursively();

    QuenmaraAudioProcessor later;
    EXPECT_FALSE (deckbuilder::getFolder().exists());
}

TEST (DeckBuilderHandOff, HandsTheEditableDeckOverAsTheUserKind)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    FakeBrowser browser;

    juce::String error;
    ASSERT_TRUE (processor.openDeckBuilder (error)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (browser.opened, juce::StringArray (deckbuilder::getPageFile().getFullPathName()));

    const auto handOff = readHandOff();
    EXPECT_EQ (handOff.text.retainCharacters ("\n"), "\n\n") << "the comment line and one line of script";
    auto* object = handOff.object.getDynamicObject();
    ASSERT_NE (object, nullptr) << handOff.text;

    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    // StringArray compares in order, so this fixes the sequence of the keys as well as their
    // names.
    EXPECT_EQ (keys, juce::StringArray ({ "path", "defaultPath", "kind", "pluginVersion", "deck" }));

    const auto userFile = processor.deck.getUserIdeasFile();
    EXPECT_EQ (object->getProperty ("path").toString(), userFile.getFullPathName());
    EXPECT_EQ (object->getProperty ("defaultPath").toString(), userFile.getFullPathName());
    EXPECT_EQ (object->getProperty ("kind").toString(), "user");
    EXPECT_EQ (object->getProperty ("pluginVersion").toString(), "0.4.0");
    EXPECT_EQ (juce::JSON::toString (object->getProperty ("deck"), true), reserialised (userFile.loadFileAsString()));
}

TEST (DeckBuilderHandOff, HandsACustomDeckOverWithItsOwnPathAndKeyOrder)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    FakeBrowser browser;

    const auto custom = home.getHome().getChildFile ("Decks/My Deck.json");
    custom.getParentDirectory().createDirectory();
    // Written in the same spacing as JUCE's one-line JSON, so the whole deck can be searched for
    // as text below. That shows what a comparison of parsed values could miss: "zeta" stays ahead
    // of "alpha", and 2.5 and null come through unchanged.
    custom.replaceWithText (R"({"zeta": 1, "description": "Mine \"quoted\" </script>", "ideas": [{"id": "MY-1", "text": "Only card", "tag": [1, 2.5]}], "alpha": null})");
    juce::String error;
    ASSERT_TRUE (processor.deck.loadFromFile (custom, error, false, true)) << error;

    ASSERT_TRUE (processor.openDeckBuilder (error)) << error;
    const auto handOff = readHandOff();
    EXPECT_EQ (handOff.object["kind"].toString(), "custom");
    EXPECT_EQ (handOff.object["path"].toString(), custom.getFullPathName());
    // The default path goes on naming the user's own deck file, not the custom deck in use.
    EXPECT_EQ (handOff.object["defaultPath"].toString(), processor.deck.getUserIdeasFile().getFullPathName());
    EXPECT_TRUE (handOff.text.contains (R"("deck": {"zeta": 1, "description": "Mine \"quoted\" </script>", "ideas": [{"id": "MY-1", "text": "Only card", "tag": [1, 2.5]}], "alpha": null})"))
        << handOff.text;
}

TEST (DeckBuilderHandOff, ABrokenOrMissingDeckFileIsHandedOverAsNullAndLeftAlone)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    FakeBrowser browser;
    const auto userFile = processor.deck.getUserIdeasFile();

    // In turn: text that breaks off, valid JSON whose root is not an object, and an object nested
    // too deeply to be read.
    const juce::String contents[] {
        "{\"ideas\": [",
        "[1, 2, 3]",
        // Read on a host thread's stack, as an editor may be opened from one.
        "{\"ideas\": [], \"deep\": " + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "}",
    };
    for (const auto& content : contents)
    {
        userFile.replaceWithText (content);
        juce::String error;
        bool opened = false;
        ASSERT_TRUE (quenmara::test::runOnHostThreadStack ([&] { opened = processor.openDeckBuilder (error); }));
        ASSERT_TRUE (opened) << error;
        EXPECT_TRUE (readHandOff().text.endsWith (R"("pluginVersion": "0.4.0", "deck": null};)" "\n")) << readHandOff().text.substring (0, 200);
        // The contents hold no line breaks, so writing them with JUCE's default line ending still
        // allows an exact comparison.
        EXPECT_EQ (userFile.loadFileAsString(), content);
    }

    userFile.deleteFile();
    juce::String error;
    ASSERT_TRUE (processor.openDeckBuilder (error)) << error;
    EXPECT_TRUE (readHandOff().object["deck"].isVoid());
    // Opening the builder must not recreate a deck file that is gone; the page just gets null for
    // it.
    EXPECT_FALSE (userFile.exists());
}

TEST (DeckBuilderHandOff, ReportsAFolderItCannotWriteAndABrowserThatWillNotStart)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    FakeBrowser browser;
    juce::String error;

    // The page was written; the browser's refusal comes through the opener's answer.
    browser.launches = false;
    juce::StringArray openerErrors;
    const auto collect = [&openerErrors] (const juce::String& openerError) { openerErrors.add (openerError); };
    // The return value speaks for the writing alone, so it is true here although the browser
    // refused. That failure reaches the caller through the collect callback, with the page's path
    // in the message.
    EXPECT_TRUE (processor.openDeckBuilder (error, collect)) << error;
    EXPECT_EQ (openerErrors, juce::StringArray ("Could not open the Deck Builder in the default browser:\n"
                                                + deckbuilder::getPageFile().getFullPathName()));
    EXPECT_TRUE (deckbuilder::getHandOffFile().existsAsFile());

    // A file where the folder should be.
    deckbuilder::getFolder().deleteRecursively();
    deckbuilder::getFolder().replaceWithText ("in the way");
    // Both lists are emptied so that the checks below concern the second call alone: when the
    // folder cannot be written, the opener is not asked and the callback stays silent.
    browser.opened.clear();
    openerErrors.clear();
    EXPECT_FALSE (processor.openDeckBuilder (error, collect));
    EXPECT_EQ (error, "The Deck Builder could not be written to:\n" + deckbuilder::getFolder().getFullPathName());
    EXPECT_TRUE (browser.opened.isEmpty());
    EXPECT_TRUE (openerErrors.isEmpty());
    EXPECT_EQ (deckbuilder::getFolder().loadFileAsString(), "in the way");
}

// The page refuses decks nested deeper than the plug-in reads, so that neither hands the
// other a deck it cannot take. The page states its number in its script.
TEST (DeckBuilderPage, RefusesDecksAtTheSameDepthAsThePlugIn)
{
    const auto page = juce::String::fromUTF8 (BinaryData::QuenmaraDeckBuilder_html, BinaryData::QuenmaraDeckBuilder_htmlSize);
    const juce::String statement = "var MAX_NESTING = ";
    // A missing statement passes this check, since both searches then give -1, but it leaves the
    // text below empty and fails there.
    ASSERT_EQ (page.indexOf (statement), page.lastIndexOf (statement)) << "stated more than once";
    const auto stated = page.fromFirstOccurrenceOf (statement, false, false).upToFirstOccurrenceOf (";", false, false);
    // getIntValue stops at the first character that is not a digit and would read "64 * 2" as 64,
    // so anything but a bare number is refused first.
    ASSERT_TRUE (stated.isNotEmpty() && stated.containsOnly ("0123456789")) << stated;
    EXPECT_EQ (stated.getIntValue(), quenmara::maxNestingDepth);
}
