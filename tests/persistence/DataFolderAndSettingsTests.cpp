#include <functional>

#include <gtest/gtest.h>

#include "DiskFaults.h"
#include "SmallStack.h"
#include "TestSupport.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "persistence/DataFolder.h"
#include "persistence/EditorSettings.h"

namespace
{
using quenmara::test::TemporaryHome;

// A time well in the past, so that any rewrite shows up as a newer modification time.
const juce::Time longAgo (2001, 0, 1, 12, 0);

void age (const juce::File& file) { file.setLastModificationTime (longAgo); }
bool untouchedSinceAged (const juce::File& file) { return file.getLastModificationTime() == longAgo; }
} // namespace

TEST (DataFolder, LivesInTheUserApplicationDataFolder)
{
    TemporaryHome home;
    EXPECT_EQ (quenmara::getQuenmaraDataFolder(),
               home.getHome().getChildFile (".config/Corvanthe/Quenmara"));
}

TEST (DataFolder, WriteIfChangedWritesOnlyDifferentBytes)
{
    struct Case
    {
        const char* name;
        const char* existing;
        const char* written;
        bool rewritten;
    };
    const Case cases[] {
        { "identical", "0123456789", "0123456789", false },
        { "one byte different", "0123456789", "0123456780", true },
        { "longer", "0123456789", "0123456789!", true },
        { "shorter", "0123456789", "012345678", true },
        { "missing", nullptr, "fresh", true },
    };

    TemporaryHome home;
    const auto file = home.getHome().getChildFile ("new/folder/page.html");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file.getParentDirectory().deleteRecursively();
        if (c.existing != nullptr)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText (c.existing);
            age (file);
        }

        quenmara::writeIfChanged (file, c.written, std::strlen (c.written));
        EXPECT_EQ (file.loadFileAsString(), c.written);
        EXPECT_EQ (! untouchedSinceAged (file), c.rewritten);
    }

    // A folder of that name is not ours to replace: nothing in it is lost.
    file.deleteFile();
    file.createDirectory();
    file.getChildFile ("inside.txt").replaceWithText ("keep");
    quenmara::writeIfChanged (file, "x", 1);
    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (file.getChildFile ("inside.txt").loadFileAsString(), "keep");
}

// A rename is atomic only within one file system: the temporary file must stand in the
// folder of the file it replaces, which for a link is the folder of the file it leads to.
TEST (DataFolder, ReplacingWritesItsTemporaryBesideTheFileItReplaces)
{
    TemporaryHome home;
    const auto documents = home.getHome().getChildFile ("documents");
    const auto synced = home.getHome().getChildFile ("synced");
    ASSERT_TRUE (documents.createDirectory());
    ASSERT_TRUE (synced.createDirectory());
    ASSERT_TRUE (synced.getChildFile ("Deck.json").replaceWithText ("old"));
    ASSERT_TRUE (synced.getChildFile ("Deck.json").createSymbolicLink (documents.getChildFile ("Linked.json"), true));
    ASSERT_TRUE (synced.createSymbolicLink (home.getHome().getChildFile ("linked folder"), true));

    struct Case
    {
        juce::File written, replaced;
    };
    const Case cases[] {
        { documents.getChildFile ("Plain.json"), documents.getChildFile ("Plain.json") },
        { documents.getChildFile ("Linked.json"), synced.getChildFile ("Deck.json") },
        { home.getHome().getChildFile ("linked folder/New.json"), home.getHome().getChildFile ("linked folder/New.json") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written.getFullPathName());
        juce::File temporary;
        ASSERT_TRUE (quenmara::replaceFileAtomically (c.written, [&] (juce::OutputStream& out)
        {
            if (auto* fileStream = dynamic_cast<juce::FileOutputStream*> (&out))
                temporary = fileStream->getFile();
            return out.writeText ("new", false, false, nullptr);
        }));

        EXPECT_EQ (temporary.getParentDirectory(), c.replaced.getParentDirectory());
        EXPECT_TRUE (temporary.getFileName().startsWith ("." + c.replaced.getFileName() + ".")) << temporary.getFileName();
        EXPECT_TRUE (temporary.getFileName().endsWith (".tmp")) << temporary.getFileName();
        EXPECT_EQ (temporary.getFileName().getNumBytesAsUTF8(),
                   c.replaced.getFileName().getNumBytesAsUTF8() + static_cast<size_t> (quenmara::temporaryNameExtraBytes));
        EXPECT_FALSE (temporary.exists());
        EXPECT_EQ (c.replaced.loadFileAsString(), "new");
    }
    EXPECT_TRUE (documents.getChildFile ("Linked.json").isSymbolicLink());
}

// A link is written through only to a file of its own kind: a deck kept in a synced folder
// goes on receiving what is saved, while a link that leads anywhere else is refused and
// leaves everything as it was.
TEST (DataFolder, WritesThroughALinkOnlyToAFileOfTheSameKind)
{
    TemporaryHome home;
    const auto folder = home.getHome().getChildFile ("data");
    const auto elsewhere = home.getHome().getChildFile ("elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (elsewhere.createDirectory());

    struct Case
    {
        const char* name;
        std::function<juce::File()> makeTarget; // what the link "data/Link.json" leads to
        bool writtenThrough;
    };
    const Case cases[] {
        { "a file of the same kind", [&] { auto f = elsewhere.getChildFile ("Deck.json"); f.replaceWithText ("old"); return f; }, true },
        { "the same kind in other letters", [&] { auto f = elsewhere.getChildFile ("Deck.JSON"); f.replaceWithText ("old"); return f; }, true },
        { "a chain of links", [&]
          {
              auto f = elsewhere.getChildFile ("Final.json");
              f.replaceWithText ("old");
              f.createSymbolicLink (elsewhere.getChildFile ("Middle.json"), true);
              return f;
          }, true },
        { "another kind of file", [&] { auto f = elsewhere.getChildFile ("notes.txt"); f.replaceWithText ("old"); return f; }, false },
        { "a file without an extension", [&] { auto f = elsewhere.getChildFile ("bashrc"); f.replaceWithText ("old"); return f; }, false },
        { "a folder", [&] { auto f = elsewhere.getChildFile ("Folder.json"); f.createDirectory(); return f; }, false },
        { "nothing", [&] { return elsewhere.getChildFile ("Missing.json"); }, false },
    };

    const auto link = folder.getChildFile ("Link.json");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = c.makeTarget();
        const auto leadsTo = target.getFileName() == "Final.json" ? elsewhere.getChildFile ("Middle.json") : target;
        link.deleteFile(); // JUCE would not replace a link that leads nowhere
        ASSERT_TRUE (leadsTo.createSymbolicLink (link, true));
        const auto before = quenmara::test::snapshotOf (elsewhere);

        EXPECT_EQ (quenmara::replaceFileWithText (link, "new"), c.writtenThrough);

        EXPECT_TRUE (link.isSymbolicLink());
        if (c.writtenThrough)
            EXPECT_EQ (target.loadFileAsString(), "new");
        else
            EXPECT_EQ (quenmara::test::differences (before, quenmara::test::snapshotOf (elsewhere)), "");
        for (const auto& place : { folder, elsewhere })
            EXPECT_EQ (place.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0) << place.getFullPathName();

        elsewhere.deleteRecursively();
        elsewhere.createDirectory();
    }

    // A link round in a circle leads nowhere.
    link.deleteFile();
    ASSERT_TRUE (folder.getChildFile ("Other.json").createSymbolicLink (link, true));
    ASSERT_TRUE (link.createSymbolicLink (folder.getChildFile ("Other.json"), true));
    EXPECT_FALSE (quenmara::replaceFileWithText (link, "new"));
}

TEST (EditorSettings, OpeningSizePrefersTheSettingsFileAndFollowsTheSkinProportions)
{
    struct Case
    {
        const char* name;
        juce::var savedWidth; // void: the instance never saved one
        const char* settings; // nullptr: no settings file
        int width, height;
    };
    const Case cases[] {
        { "nothing saved anywhere", {}, nullptr, 1200, 925 },
        { "instance width only", 1400, nullptr, 1400, 1079 },
        { "settings too wide", 1400, R"({"editorWidth": 5000})", 1680, 1294 },
        { "settings too narrow", {}, R"({"editorWidth": 900, "theme": "dark"})", 960, 740 },
        { "settings width not a number", 1400, R"({"editorWidth": "wide"})", 960, 740 },
        { "settings without a width", 1400, R"({"editorHeight": 1000})", 1400, 1079 },
        { "settings not JSON", 1500, "{editorWidth: ", 1500, 1156 },
        { "settings not an object", 1500, "[1300]", 1500, 1156 },
        // Numbers beyond int are still too wide or too narrow, not their low 32 bits.
        { "settings width beyond 32 bits", {}, R"({"editorWidth": 4294967796})", 1680, 1294 },
        { "settings width huge", 1200, R"({"editorWidth": 1e300})", 1680, 1294 },
        { "settings width hugely negative", 1200, R"({"editorWidth": -1e300})", 960, 740 },
        { "instance width beyond 32 bits", "4294967796", nullptr, 1680, 1294 },
    };

    TemporaryHome home;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = quenmara::getSettingsFile();
        file.deleteFile();
        if (c.settings != nullptr)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText (c.settings);
        }

        const auto size = quenmara::getOpeningEditorSize (c.savedWidth);
        EXPECT_EQ (size.width, c.width);
        EXPECT_EQ (size.height, c.height);
    }
}

// Read on a host thread's stack: 200 KB of arrays there once took the host down whenever an
// editor opened. Such a file counts as one that is no JSON.
TEST (EditorSettings, AFileNestedTooDeeplyIsIgnoredAndThenReplaced)
{
    TemporaryHome home;
    const auto file = quenmara::getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"editorWidth": 1600, "deep": )" + juce::String::repeatedString ("[", 100000)
                                       + juce::String::repeatedString ("]", 100000) + "}"));

    quenmara::EditorSize opening;
    ASSERT_TRUE (quenmara::test::runOnHostThreadStack ([&]
    {
        opening = quenmara::getOpeningEditorSize (1400);
        quenmara::rememberEditorSize ({ 1000, 776 });
    }));

    EXPECT_EQ (opening, (quenmara::EditorSize { 1400, 1079 }));
    EXPECT_EQ (file.loadFileAsString(), R"({"editorWidth": 1000, "editorHeight": 776})");
}

TEST (EditorSettings, ClosingRewritesOnlyWhatChangedAndKeepsForeignKeys)
{
    TemporaryHome home;
    const auto file = quenmara::getSettingsFile();
    const auto remember = [] (int w, int h) { quenmara::rememberEditorSize ({ w, h }); };

    // First close: no folder, no file.
    remember (1200, 925);
    EXPECT_EQ (file.loadFileAsString(), R"({"editorWidth": 1200, "editorHeight": 925})");

    // Same size again: the file is left exactly as it was.
    age (file);
    remember (1200, 925);
    EXPECT_TRUE (untouchedSinceAged (file));

    // Another size (clamped) with a key of someone else's in the file.
    file.replaceWithText (R"({"editorWidth": 900, "theme": {"name": "dark"}})");
    remember (900, 700);
    EXPECT_EQ (file.loadFileAsString(), R"({"editorWidth": 960, "theme": {"name": "dark"}, "editorHeight": 740})");

    // A width that only matches in its low 32 bits is no match.
    file.replaceWithText (R"({"editorWidth": 4294968256, "editorHeight": 740})");
    remember (960, 740);
    EXPECT_EQ (file.loadFileAsString(), R"({"editorWidth": 960, "editorHeight": 740})");

    // A broken file is replaced by one holding just the sizes.
    file.replaceWithText ("{not json");
    remember (1680, 1294);
    EXPECT_EQ (file.loadFileAsString(), R"({"editorWidth": 1680, "editorHeight": 1294})");

    // An unwritable place is no error, and what is there is kept.
    file.deleteFile();
    file.createDirectory();
    file.getChildFile ("inside").replaceWithText ("keep");
    remember (1000, 776);
    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (file.getChildFile ("inside").loadFileAsString(), "keep");
}
