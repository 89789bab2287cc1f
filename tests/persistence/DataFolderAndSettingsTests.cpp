#include <gtest/gtest.h>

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
