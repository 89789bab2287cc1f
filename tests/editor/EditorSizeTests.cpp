/*
 * Checks which size the editor opens at, how resizing constrains it and what is remembered
 * afterwards. Two stores are involved: the settings file, which is shared between instances, and
 * the size saved in the processor, which outlives the editor. Settings and saved state have to be
 * prepared before the rig opens an editor, and the file is read back after the rig closes it,
 * because closing is when a changed size is written. The later tests shrink the screen and check
 * that a size forced by the display does not replace the size that was asked for.
 */
#include "EditorTestSupport.h"

using quenmara::test::EditorRig;
using quenmara::test::OnRecordingDesktop;
using quenmara::test::ScopedUserArea;
using quenmara::test::writeSettings;

namespace
{
// A missing or malformed file parses to a void value, so lookups on the result give 0 or empty
// text instead of failing.
juce::var readSettings()
{
    return juce::JSON::parse (quenmara::getSettingsFile().loadFileAsString());
}

TEST (EditorSize, OpensAtTheWidthRememberedWithTheSkinsProportions)
{
    // Null settings mean that no file is written, and a stateWidth of 0 leaves the processor's
    // saved size untouched.
    struct Case { const char* what; const char* settings; int stateWidth; int width, height; };
    // Heights follow from the width times 1101 / 1429, rounded to nearest: 1500 gives 1155.7, so
    // 1156. A stored height is ignored. Text that is not a number converts to 0 and is raised to
    // the minimum of 960, whereas a missing width falls back to the state.
    const Case cases[] {
        { "fresh install", nullptr, 0, 1200, 925 },
        { "settings too wide", R"({"editorWidth": 5000})", 0, 1680, 1294 },
        { "settings too narrow", R"({"editorWidth": 100})", 0, 960, 740 },
        { "settings not a number", R"({"editorWidth": "wide", "editorHeight": 900})", 0, 960, 740 },
        { "settings a numeric text", R"({"editorWidth": "1429"})", 0, 1429, 1101 },
        { "state only", nullptr, 1500, 1500, 1156 },
        { "settings beat the state", R"({"editorWidth": 1000, "editorHeight": 1300})", 1500, 1000, 770 },
        { "settings without a width", R"({"editorHeight": 1000})", 1500, 1500, 1156 },
        { "settings not an object", "[1200, 925]", 1100, 1100, 848 },
        { "settings broken", "{\"editorWidth\": ", 1100, 1100, 848 },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case, since "state only" must not find the settings written by the
        // cases before it.
        EditorRig rig;
        if (c.settings != nullptr)
            writeSettings (c.settings);
        // Integer division truncates here, so 1500 stores a height of 1155. The expected 1156
        // shows that the opening height is derived again from the width.
        if (c.stateWidth > 0)
            rig.processor->setSavedEditorSize (c.stateWidth, c.stateWidth * 1101 / 1429);

        auto& editor = rig.open();
        EXPECT_EQ (editor.getWidth(), c.width) << c.what;
        EXPECT_EQ (editor.getHeight(), c.height) << c.what;
        // The opening size is kept in the state at once.
        EXPECT_EQ (static_cast<int> (rig.processor->getSavedEditorWidth()), c.width) << c.what;
    }
}

TEST (EditorSize, HostResizesKeepTheProportionsWithinTheLimits)
{
    EditorRig rig;
    auto& editor = rig.open();

    struct Case { int w, h; };
    // In turn: too large, too small, too wide for its height and too tall for its width.
    for (const auto& c : { Case { 3000, 3000 }, Case { 500, 400 }, Case { 1400, 500 }, Case { 1300, 1300 } })
    {
        editor.setBoundsConstrained ({ 0, 0, c.w, c.h });
        EXPECT_GE (editor.getWidth(), quenmara::minEditorWidth);
        EXPECT_LE (editor.getWidth(), quenmara::maxEditorWidth);
        EXPECT_GE (editor.getHeight(), quenmara::minEditorHeight);
        EXPECT_LE (editor.getHeight(), quenmara::maxEditorHeight);
        // Whole pixels cannot hit the ratio exactly. Half a pixel at a height of 740 shifts it by
        // about 0.0009, which the tolerance allows.
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 1429.0 / 1101.0, 0.002)
            << editor.getWidth() << " x " << editor.getHeight();
        EXPECT_EQ (static_cast<int> (rig.processor->getSavedEditorWidth()), editor.getWidth());
    }
}

TEST (EditorSize, ClosingAtTheRememberedSizeLeavesTheSettingsFileAlone)
{
    EditorRig rig;
    writeSettings (R"({"editorWidth": 1200, "editorHeight": 925, "theme": "night"})");
    const auto file = quenmara::getSettingsFile();
    const auto before = file.loadFileAsString();
    // Months count from 0, so this is 1 January. A time far in the past makes any rewrite visible,
    // even one with identical text.
    const juce::Time longAgo (2020, 0, 1, 12, 0);
    ASSERT_TRUE (file.setLastModificationTime (longAgo));

    rig.open();
    rig.close();

    EXPECT_EQ (file.getLastModificationTime(), longAgo);
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (EditorSize, ClosingAtAnotherSizeRemembersItAndKeepsOtherSettings)
{
    EditorRig rig;
    writeSettings (R"({"editorWidth": 1200, "editorHeight": 925, "theme": "night", "recent": [1, 2]})");

    auto& editor = rig.open();
    editor.setSize (1400, 1079);
    rig.close();

    const auto settings = readSettings();
    // Without an object the lookups below would yield void values and hide the real cause.
    ASSERT_NE (settings.getDynamicObject(), nullptr);
    EXPECT_EQ (static_cast<int> (settings["editorWidth"]), 1400);
    EXPECT_EQ (static_cast<int> (settings["editorHeight"]), 1079);
    EXPECT_EQ (settings["theme"].toString(), "night");
    EXPECT_EQ (settings["recent"].size(), 2);
    EXPECT_EQ (static_cast<int> (rig.processor->getSavedEditorWidth()), 1400);

    // The next editor, of this or any instance, opens there.
    QuenmaraAudioProcessor other;
    // The caller owns the editor. Declared after its processor, it is destroyed first, as it must
    // be.
    std::unique_ptr<juce::AudioProcessorEditor> next (other.createEditor());
    EXPECT_EQ (next->getWidth(), 1400);
    EXPECT_EQ (next->getHeight(), 1079);
}

TEST (EditorSize, ClosingWithoutASettingsFileWritesOne)
{
    EditorRig rig;
    rig.open().setSize (960, 740);
    rig.close();

    const auto settings = readSettings();
    EXPECT_EQ (static_cast<int> (settings["editorWidth"]), 960);
    EXPECT_EQ (static_cast<int> (settings["editorHeight"]), 740);
}

TEST (EditorSize, FitsTheRoomOnScreenInTheSkinsProportions)
{
    struct Case { const char* what; quenmara::EditorSize wanted; int roomWidth, roomHeight; quenmara::EditorSize fitted; };
    // The tighter side decides. A room 1170 high gives 1170 * 1429 / 1101 = 1518.6, so a width of
    // 1519. Below the minimum the result may exceed the room, as 960 x 740 does in 800 x 600.
    const Case cases[] {
        { "fits", { 1200, 925 }, 1920, 1200, { 1200, 925 } },
        { "fits exactly", { 1680, 1294 }, 1680, 1294, { 1680, 1294 } },
        { "too tall", { 1680, 1294 }, 1920, 1170, { 1519, 1170 } },
        { "too wide", { 1680, 1294 }, 1300, 2000, { 1300, 1002 } },
        { "one pixel short", { 1429, 1101 }, 1920, 1100, { 1428, 1100 } },
        { "below the smallest size", { 1200, 925 }, 800, 600, { 960, 740 } },
    };

    for (const auto& c : cases)
    {
        const auto fitted = quenmara::fitEditorSize (c.wanted, c.roomWidth, c.roomHeight);
        EXPECT_EQ (fitted, c.fitted) << c.what << ": " << fitted.width << " x " << fitted.height;
        EXPECT_EQ (fitted.height, quenmara::editorHeightForWidth (fitted.width)) << c.what;
    }
}

// A 1920 x 1080 display whose task bar takes 40 pixels at the bottom.
const juce::Rectangle<int> smallScreen { 0, 0, 1920, 1040 };

TEST (EditorSize, ARememberedSizeReopensWithinASmallerScreenAndIsNotForgotten)
{
    EditorRig rig;
    writeSettings (R"({"editorWidth": 1680, "editorHeight": 1294})");
    const auto file = quenmara::getSettingsFile();
    const auto before = file.loadFileAsString();

    {
        const ScopedUserArea display (smallScreen);
        auto& editor = rig.open();
        EXPECT_EQ (editor.getHeight(), 1040);
        // 1040 * 1429 / 1101 = 1349.8, rounded to 1350.
        EXPECT_EQ (editor.getWidth(), 1350);
        // The state keeps the size chosen, for a session opened on a larger screen.
        EXPECT_EQ (static_cast<int> (rig.processor->getSavedEditorWidth()), 1680);
        // Closed while the small display is still in force, so the forced width of 1350 is what
        // the editor has when the file must stay unchanged.
        rig.close();
    }
    EXPECT_EQ (file.loadFileAsString(), before);

    // Below the smallest size, the smallest size holds.
    {
        // A height of 700 would need a width of about 909, which is under the minimum.
        const ScopedUserArea display ({ 0, 0, 1024, 700 });
        auto& editor = rig.open();
        EXPECT_EQ (editor.getWidth(), quenmara::minEditorWidth);
        EXPECT_EQ (editor.getHeight(), quenmara::minEditorHeight);
        rig.close();
    }
    EXPECT_EQ (file.loadFileAsString(), before);

    // Back on the large screen, the large size.
    auto& editor = rig.open();
    EXPECT_EQ (editor.getWidth(), 1680);
    EXPECT_EQ (editor.getHeight(), 1294);
}

TEST (EditorSize, ResizingKeepsTheWindowOnTheScreen)
{
    EditorRig rig;
    const ScopedUserArea display (smallScreen);
    auto& editor = rig.open();
    {
        // Scoped so that the desktop window is gone before the rig closes the editor it holds.
        OnRecordingDesktop desktop (editor);
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);

        // The host asks for more than the screen holds.
        editor.setBoundsConstrained ({ 0, 0, 1680, 1294 });
        EXPECT_EQ (editor.getHeight(), 1040);
        EXPECT_EQ (static_cast<int> (rig.processor->getSavedEditorWidth()), 1680) << "asked for, not forced";

        // The corner, dragged with the window lower on the screen, stops at the bottom.
        desktop.window.setTopLeftPosition (100, 300);
        // The flags name the top, left, bottom and right edges, so this drags the bottom right
        // corner and the top left stays put. From 300 down to 1040 there are 740 pixels, exactly
        // the smallest height.
        constrainer->setBoundsForComponent (&editor, { 0, 0, 1680, 1294 }, false, false, true, true);
        EXPECT_EQ (editor.getScreenBounds().getBottom(), smallScreen.getBottom()) << editor.getScreenBounds().toString();
        EXPECT_EQ (editor.getHeight(), quenmara::editorHeightForWidth (editor.getWidth()));

        // Smaller by hand, with room to spare, is the user's own size, and is remembered.
        desktop.window.setTopLeftPosition (100, 100);
        constrainer->setBoundsForComponent (&editor, { 0, 0, 1000, 770 }, false, false, true, true);
        // Either side may set the other: a height of 770 leads back to a width of 999, hence the
        // tolerance.
        EXPECT_NEAR (editor.getWidth(), 1000, 2);
        EXPECT_LE (editor.getScreenBounds().getBottom(), smallScreen.getBottom());
    }
    // Read before closing, so that the state and the file can both be compared with the size last
    // on show.
    const auto chosen = editor.getWidth();
    EXPECT_EQ (static_cast<int> (rig.processor->getSavedEditorWidth()), chosen);
    rig.close();
    EXPECT_EQ (static_cast<int> (readSettings()["editorWidth"]), chosen);
}
} // namespace
