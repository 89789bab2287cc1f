#include <functional>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "SmallStack.h"
#include "persistence/NestingLimit.h"
#include "plugin/QuenmaraAudioProcessor.h"

namespace
{
using namespace quenmara::test;

// Runs on the calling thread just before it renames a file (with the path it moves), so
// that a test can let another program act at that very moment. Empty: renames go ahead.
thread_local std::function<void (const char* from)> beforeRenaming;
} // namespace

// The C library's rename, through the hook above; every rename of this program (JUCE's
// included) comes here.
extern "C" int rename (const char* from, const char* to)
{
    using Rename = int (*) (const char*, const char*);
    static const auto realRename = reinterpret_cast<Rename> (dlsym (RTLD_NEXT, "rename"));
    if (beforeRenaming)
        beforeRenaming (from);
    return realRename (from, to);
}

namespace
{
juce::File presetFolder() { return QuenmaraAudioProcessor::getUserPresetDirectory(); }

juce::File trashFolder (const TemporaryHome& home) { return home.getHome().getChildFile (".local/share/Trash"); }

juce::File writePreset (const juce::String& fileName, const juce::String& content)
{
    presetFolder().createDirectory();
    const auto file = presetFolder().getChildFile (fileName);
    file.replaceWithText (content);
    return file;
}
} // namespace

TEST (UserPresets, NamesAreSanitisedIntoSafeFileNames)
{
    const std::pair<juce::String, juce::String> cases[] {
        { " My/Preset. . ", "MyPreset" },
        { " Tape.. ", "Tape" },
        { "<>:\"/\\|?*", "" },
        { "a<b>c:d\"e/f\\g|h?i*j", "abcdefghij" },
        { "...", "" },
        { "../../outside", "....outside" },
        { "  spaced  out  ", "spaced  out" },
        { "Dots. inside.kept", "Dots. inside.kept" },
        { juce::String::repeatedString ("x", 100), juce::String::repeatedString ("x", 80) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 90), // 80 characters, not bytes
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 80) },
        // Beyond 80 characters, at most 224 bytes: the names a save and a delete make of
        // it stay within a file system's 255. Cut between characters, never inside one.
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x8d\xb5"), 100), // three bytes each
          juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x8d\xb5"), 74) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 58), // four bytes each
          juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 56) },
        { "a" + juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 79),
          "a" + juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 55) },
    };

    for (const auto& [input, expected] : cases)
    {
        const auto sanitised = QuenmaraAudioProcessor::sanitisePresetName (input);
        EXPECT_EQ (sanitised, expected) << input;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (sanitised.toRawUTF8(), (int) sanitised.getNumBytesAsUTF8())) << input;
    }
}

// The longest names in any script save, load and go to the trash, also as the thousandth
// file of their name there, which makes the longest record name of all.
TEST (UserPresets, TheLongestNamesCanBeSavedAndDeleted)
{
    const juce::String names[] {
        juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x8d\xb5"), 80),
        juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 58),
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 80),
        juce::String::repeatedString ("x", 80),
    };

    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    const auto records = trashFolder (home).getChildFile ("info");
    ASSERT_TRUE (records.createDirectory());

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        juce::String error;
        ASSERT_TRUE (processor.saveUserPreset (name, error)) << error;
        const auto saved = processor.getCurrentPresetName();
        const auto file = presetFolder().getChildFile (saved + ".qmpreset");
        ASSERT_TRUE (file.existsAsFile());
        ASSERT_TRUE (processor.loadUserPreset (file, error)) << error;

        // Names 1 to 999 taken in the trash already.
        for (int taken = 1; taken < quenmara::trashNameAttempts; ++taken)
            records.getChildFile (saved + (taken == 1 ? juce::String() : " " + juce::String (taken)) + ".qmpreset.trashinfo").create();

        ASSERT_TRUE (processor.deleteUserPreset (file, error)) << error;
        const auto last = saved + " " + juce::String (quenmara::trashNameAttempts) + ".qmpreset";
        EXPECT_TRUE (trashFolder (home).getChildFile ("files/" + last).existsAsFile());
        EXPECT_TRUE (records.getChildFile (last + ".trashinfo").existsAsFile());
        EXPECT_FALSE (file.exists());
    }
}

TEST (UserPresets, ListingIsNaturalCaseInsensitiveAndOnlyPresetFiles)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    EXPECT_TRUE (processor.getUserPresets().isEmpty()); // no folder yet

    for (auto name : { "b", "A 10", "A 9", "echo 2", "Echo 10", "alpha" })
        writePreset (juce::String (name) + ".qmpreset", "<QuenmaraPreset/>");
    writePreset ("notes.txt", "not a preset");
    presetFolder().getChildFile ("Sub").createDirectory();
    presetFolder().getChildFile ("Sub/Hidden.qmpreset").replaceWithText ("<QuenmaraPreset/>");

    juce::StringArray names;
    for (const auto& file : processor.getUserPresets())
        names.add (file.getFileNameWithoutExtension());

    EXPECT_EQ (names, juce::StringArray ({ "A 9", "A 10", "alpha", "b", "echo 2", "Echo 10" }));
}

TEST (UserPresets, SaveWritesTheFileFormatAndLoadRestoresEveryParameter)
{
    TemporaryHome home;
    QuenmaraAudioProcessor saved;

    // Every parameter away from its default; FATE's roll is delivered first so that the
    // preset captures settled values.
    setNormalised (saved, "fate", 0.3141f);
    saved.applyPendingFate();
    int i = 0;
    for (auto* parameter : saved.getParameters())
        if (parameter != &quenmara::test::parameter (saved, "fate"))
            parameter->setValueNotifyingHost (0.05f + 0.04f * static_cast<float> (i++));

    juce::String error;
    ASSERT_TRUE (saved.saveUserPreset (" Tape.. ", error)) << error;
    EXPECT_EQ (saved.getCurrentPresetName(), "Tape");

    const auto file = presetFolder().getChildFile ("Tape.qmpreset");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuenmaraPreset formatVersion=\"1\" pluginVersion=\"0.4.0\" name=\"Tape\">\r\n"))
        << text;

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 22);
    for (int p = 0; p < 22; ++p)
    {
        const auto* entry = xml->getChildElement (p);
        EXPECT_TRUE (entry->hasTagName ("PARAM"));
        EXPECT_EQ (entry->getStringAttribute ("id"), quenmara::parameterIdsInOrder[(size_t) p]);
        EXPECT_FLOAT_EQ ((float) entry->getDoubleAttribute ("value"), saved.getParameters()[p]->getValue());
    }

    QuenmaraAudioProcessor loaded;
    ASSERT_TRUE (loaded.loadUserPreset (file, error)) << error;
    loaded.applyPendingFate(); // a preset's FATE must not re-roll what it set
    EXPECT_EQ (parameterValues (loaded), parameterValues (saved));
    EXPECT_EQ (loaded.getCurrentPresetName(), "Tape");
    EXPECT_FALSE (loaded.applyingFate.load());
}

TEST (UserPresets, SaveFailuresReportAndKeepTheCurrentName)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    processor.apvts.state.setProperty ("presetName", "Before", nullptr);
    juce::String error;

    EXPECT_FALSE (processor.saveUserPreset ("???", error));
    EXPECT_EQ (error, "Please give the preset a name.");
    EXPECT_FALSE (presetFolder().exists());

    // A folder in the way of the preset file, with something of the user's in it.
    presetFolder().getChildFile ("Busy.qmpreset/keep.txt").create();
    EXPECT_FALSE (processor.saveUserPreset ("Busy", error));
    EXPECT_EQ (error, "Could not write the preset:\n" + presetFolder().getChildFile ("Busy.qmpreset").getFullPathName());

    // A file in the way of the preset folder.
    presetFolder().deleteRecursively();
    presetFolder().replaceWithText ("in the way");
    EXPECT_FALSE (processor.saveUserPreset ("Fine", error));
    EXPECT_EQ (error, "Could not create the preset folder:\n" + presetFolder().getFullPathName());

    EXPECT_EQ (processor.getCurrentPresetName(), "Before");

    presetFolder().deleteFile();
    const auto longName = juce::String::repeatedString ("n", 100);
    ASSERT_TRUE (processor.saveUserPreset (longName, error));
    const auto cut = longName.substring (0, 80);
    EXPECT_EQ (juce::parseXML (presetFolder().getChildFile (cut + ".qmpreset"))->getStringAttribute ("name"), cut);
    EXPECT_EQ (processor.getCurrentPresetName(), cut);
}

TEST (UserPresets, NamesThatLookLikeHomeFoldersStayInThePresetFolder)
{
    TemporaryHome home;

    // Were a preset to land outside its folder, it would be beside the working folder:
    // point that into the temporary home too.
    const auto working = home.getHome().getChildFile ("working");
    working.createDirectory();
    struct WorkingFolder
    {
        juce::File previous = juce::File::getCurrentWorkingDirectory();
        explicit WorkingFolder (const juce::File& f) { f.setAsCurrentWorkingDirectory(); }
        ~WorkingFolder() { previous.setAsCurrentWorkingDirectory(); }
    } workingFolder (working);

    QuenmaraAudioProcessor processor;
    juce::StringArray listed;

    for (const auto* name : { "~Echo", "~", "~root" })
    {
        SCOPED_TRACE (name);
        juce::String error;
        ASSERT_TRUE (processor.saveUserPreset (name, error)) << error;

        const juce::File expected (presetFolder().getFullPathName() + "/" + name + ".qmpreset");
        EXPECT_TRUE (expected.existsAsFile());
        EXPECT_EQ (processor.getCurrentPresetName(), name);
        ASSERT_TRUE (processor.loadUserPreset (expected, error)) << error;
        EXPECT_EQ (processor.getCurrentPresetName(), name);
    }

    for (const auto& file : processor.getUserPresets())
        listed.add (file.getFileNameWithoutExtension());
    EXPECT_EQ (listed, juce::StringArray ({ "~", "~Echo", "~root" }));

    // Deleting one twice over: the second goes into the trash under a numbered name.
    const auto trash = home.getHome().getChildFile (".local/share/Trash/files");
    trash.createDirectory();
    for (int round = 0; round < 2; ++round)
    {
        juce::String error;
        ASSERT_TRUE (processor.saveUserPreset ("~Echo", error)) << error;
        ASSERT_TRUE (processor.deleteUserPreset (processor.getUserPresets()[1], error)) << error;
        EXPECT_FALSE (juce::File (presetFolder().getFullPathName() + "/~Echo.qmpreset").exists());
    }
    EXPECT_TRUE (juce::File (trash.getFullPathName() + "/~Echo.qmpreset").existsAsFile());
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFiles, "*~Echo*.qmpreset"), 2);

    EXPECT_EQ (working.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A preset is written through a temporary file beside it, never one in the host's
// working folder: that folder may be read-only, or gone, as it is here.
TEST (UserPresets, SavingNeedsNothingButThePresetFolder)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    const auto working = home.getHome().getChildFile ("gone");
    working.createDirectory();
    working.setAsCurrentWorkingDirectory();
    working.deleteRecursively();

    juce::StringArray saved;
    for (const auto* name : { "~Echo", "Plain", "~" })
    {
        juce::String error;
        EXPECT_TRUE (processor.saveUserPreset (name, error)) << name << ": " << error;
        saved.add (name);
    }
    previous.setAsCurrentWorkingDirectory();

    // Nothing but the presets, no temporary left behind.
    juce::StringArray present;
    for (const auto& entry : presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        present.add (entry.getFileName());
    present.sort (false);
    EXPECT_EQ (present.joinIntoString ("|"), juce::String ("Plain.qmpreset|~.qmpreset|~Echo.qmpreset"));
}

// A fresh desktop has no trash folders until something is first deleted; deleting a
// preset must still work there, and leave the record that lets the desktop restore it.
TEST (UserPresets, DeleteCreatesTheTrashWhereThereIsNone)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    const auto trash = home.getHome().getChildFile (".local/share/Trash");
    ASSERT_FALSE (trash.exists());

    juce::String error;
    ASSERT_TRUE (processor.saveUserPreset ("Dub Space", error)) << error;
    ASSERT_TRUE (processor.deleteUserPreset (processor.getUserPresets()[0], error)) << error;

    EXPECT_FALSE (presetFolder().getChildFile ("Dub Space.qmpreset").exists());
    EXPECT_TRUE (trash.getChildFile ("files/Dub Space.qmpreset").existsAsFile());
    const auto record = trash.getChildFile ("info/Dub Space.qmpreset.trashinfo").loadFileAsString();
    EXPECT_TRUE (record.startsWith ("[Trash Info]\nPath=")) << record;
    EXPECT_TRUE (record.contains ("/Dub%20Space.qmpreset\n")) << record;
    EXPECT_TRUE (record.contains ("\nDeletionDate=")) << record;
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
}

TEST (UserPresets, LoadAppliesWhatTheFileHoldsAndNothingElse)
{
    struct Case
    {
        const char* fileName;
        const char* content;
        float expectedMix, expectedFeedback;
        const char* expectedName;
    };

    // mix and feedback start at 0.5 and 0.25 (normalised) in every case.
    const Case cases[] {
        { "Loud.qmpreset", R"(<QuenmaraPreset name="Loud"><PARAM id="mix" value="1.7"/><PARAM id="feedback" value="-3"/></QuenmaraPreset>)",
          1.0f, 0.0f, "Loud" },
        { "Partial.qmpreset", R"(<QuenmaraPreset name="Partial"><PARAM id="feedback" value="0.75"/><PARAM id="noSuchThing" value="0.1"/><PARAM value="0.2"/></QuenmaraPreset>)",
          0.5f, 0.75f, "Partial" },
        { "Dub Space.qmpreset", R"(<quenmarapreset><param id="mix" value="0.125"/><PARAM id="feedback"/></quenmarapreset>)",
          0.125f, 0.25f, "Dub Space" },
        { "Odd.qmpreset", R"(<QuenmaraPreset name=""><PARAM id="mix" value="nan"/><PARAM id="feedback" value="inf"/></QuenmaraPreset>)",
          0.5f, 1.0f, "Odd" },
        // A copy made in a file manager keeps the name written inside; the file names it.
        { "Tape copy.qmpreset", R"(<QuenmaraPreset name="Tape"><PARAM id="mix" value="0.25"/></QuenmaraPreset>)",
          0.25f, 0.25f, "Tape copy" },
    };

    TemporaryHome home;
    QuenmaraAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        setNormalised (processor, "mix", 0.5f);
        setNormalised (processor, "feedback", 0.25f);
        const auto feedbackBefore = normalised (processor, "feedback"); // after the parameter's own snapping

        juce::String error;
        ASSERT_TRUE (processor.loadUserPreset (writePreset (c.fileName, c.content), error)) << error;
        EXPECT_FLOAT_EQ (normalised (processor, "mix"), c.expectedMix);
        EXPECT_NEAR (normalised (processor, "feedback"), c.expectedFeedback == 0.25f ? feedbackBefore : c.expectedFeedback, 0.002f);
        EXPECT_EQ (processor.getCurrentPresetName(), c.expectedName);
    }
}

TEST (UserPresets, LoadRefusesWhatIsNotAPresetAndChangesNothing)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    setNormalised (processor, "mix", 0.6f);
    processor.apvts.state.setProperty ("presetName", "Kept", nullptr);
    const auto before = parameterValues (processor);

    const std::pair<const char*, juce::String> cases[] {
        { "broken.qmpreset", "<QuenmaraPreset><PARAM id=\"mix\" value=\"0.1\"" },
        { "other.qmpreset", R"(<SomeoneElsesPreset><PARAM id="mix" value="0.1"/></SomeoneElsesPreset>)" },
        { "text.qmpreset", "mix = 0.1" },
        // JUCE's XML parser never returns from an instruction inside an element before text.
        { "instruction.qmpreset", R"(<QuenmaraPreset><?x?>y<PARAM id="mix" value="0.1"/></QuenmaraPreset>)" },
        // It expands a DOCTYPE's entities, and recurses without end on one that names itself.
        { "entity.qmpreset", R"(<!DOCTYPE Q [<!ENTITY e "x&e;">]><QuenmaraPreset name="&e;"/>)" },
        { "doctype.qmpreset", R"(<!DOCTYPE QuenmaraPreset><QuenmaraPreset><PARAM id="mix" value="0.1"/></QuenmaraPreset>)" },
        // And it recurses once per element.
        { "deep.qmpreset", "<QuenmaraPreset>" + juce::String::repeatedString ("<a>", 3000) + juce::String::repeatedString ("</a>", 3000)
                               + R"(<PARAM id="mix" value="0.1"/></QuenmaraPreset>)" },
        { "deeper than read.qmpreset", "<QuenmaraPreset>" + juce::String::repeatedString ("<a>", quenmara::maxNestingDepth)
                                           + juce::String::repeatedString ("</a>", quenmara::maxNestingDepth)
                                           + R"(<PARAM id="mix" value="0.1"/></QuenmaraPreset>)" },
    };

    for (const auto& [fileName, content] : cases)
    {
        SCOPED_TRACE (fileName);
        juce::String error;
        const auto file = writePreset (fileName, content);
        bool loaded = true;
        // Loaded on a stack the size of a host's worker thread's.
        ASSERT_TRUE (runOnHostThreadStack ([&] { loaded = processor.loadUserPreset (file, error); }));
        EXPECT_FALSE (loaded);
        EXPECT_EQ (error, juce::String ("This is not a Quenmara preset:\n") + fileName);
    }

    juce::String error;
    EXPECT_FALSE (processor.loadUserPreset (presetFolder().getChildFile ("missing.qmpreset"), error));
    EXPECT_EQ (error, "This is not a Quenmara preset:\nmissing.qmpreset");

    EXPECT_EQ (parameterValues (processor), before);
    EXPECT_EQ (processor.getCurrentPresetName(), "Kept");
}

TEST (UserPresets, DeleteMovesOnlyPresetsOfThePresetFolderToTheTrash)
{
    TemporaryHome home;
    const auto trash = home.getHome().getChildFile (".local/share/Trash/files");
    trash.createDirectory();
    QuenmaraAudioProcessor processor;

    const auto current = writePreset ("Current.qmpreset", "<QuenmaraPreset/>");
    const auto other = writePreset ("Other.qmpreset", "<QuenmaraPreset/>");
    processor.apvts.state.setProperty ("presetName", "Current", nullptr);

    juce::String error;
    ASSERT_TRUE (processor.deleteUserPreset (other, error)) << error;
    EXPECT_FALSE (other.exists());
    EXPECT_TRUE (trash.getChildFile ("Other.qmpreset").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Current");

    ASSERT_TRUE (processor.deleteUserPreset (current, error)) << error;
    EXPECT_FALSE (current.exists());
    EXPECT_EQ (processor.getCurrentPresetName(), "");

    // Already gone counts as deleted.
    EXPECT_TRUE (processor.deleteUserPreset (current, error));

    const auto outside = home.getHome().getChildFile ("Elsewhere.qmpreset");
    outside.replaceWithText ("<QuenmaraPreset/>");
    presetFolder().getChildFile ("Sub").createDirectory();
    const juce::File refused[] {
        outside,
        juce::File (presetFolder().getFullPathName() + "/../../../../Elsewhere.qmpreset"),
        writePreset ("notes.txt", "keep me"),
        writePreset ("Sub/Nested.qmpreset", "<QuenmaraPreset/>"),
        [] { auto f = presetFolder().getChildFile ("Folder.qmpreset"); f.createDirectory(); return f; }(),
    };

    for (const auto& file : refused)
    {
        EXPECT_FALSE (processor.deleteUserPreset (file, error)) << file.getFullPathName();
        EXPECT_EQ (error, "Could not delete the preset:\n" + file.getFullPathName());
        EXPECT_TRUE (file.exists()) << file.getFullPathName();
    }
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// Two instances deleting one preset at once: the other one's move may come between this
// one's look at the file and its own move. The preset is gone either way, which is what
// was asked for, and the trash keeps no record of a file it never got.
TEST (UserPresets, APresetTakenAwayJustBeforeTheMoveCountsAsDeleted)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    juce::String error;
    ASSERT_TRUE (processor.saveUserPreset ("Dub", error)) << error;
    const auto file = presetFolder().getChildFile ("Dub.qmpreset");

    bool tookItAway = false;
    beforeRenaming = [&] (const char* from)
    {
        if (juce::String::fromUTF8 (from) == file.getFullPathName())
            tookItAway = file.deleteFile();
    };
    const bool deleted = processor.deleteUserPreset (file, error);
    beforeRenaming = nullptr;

    ASSERT_TRUE (tookItAway);
    EXPECT_TRUE (deleted);
    EXPECT_EQ (error, "");
    EXPECT_EQ (processor.getCurrentPresetName(), "");
    EXPECT_EQ (trashFolder (home).getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), 0);
}

// The trash may hold a file of the same name that no record describes (put there by hand,
// or by a desktop that lost the record): it is somebody's, and stays as it was.
TEST (UserPresets, DeleteNeverReplacesAFileAlreadyInTheTrash)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    const auto files = trashFolder (home).getChildFile ("files");
    ASSERT_TRUE (files.createDirectory());
    ASSERT_TRUE (files.getChildFile ("Dub.qmpreset").replaceWithText ("the older one"));

    juce::String error;
    ASSERT_TRUE (processor.saveUserPreset ("Dub", error)) << error;
    const auto saved = presetFolder().getChildFile ("Dub.qmpreset").loadFileAsString();
    ASSERT_TRUE (processor.deleteUserPreset (presetFolder().getChildFile ("Dub.qmpreset"), error)) << error;

    EXPECT_EQ (files.getChildFile ("Dub.qmpreset").loadFileAsString(), "the older one");
    EXPECT_EQ (files.getChildFile ("Dub 2.qmpreset").loadFileAsString(), saved);
    EXPECT_TRUE (trashFolder (home).getChildFile ("info/Dub 2.qmpreset.trashinfo").existsAsFile());
    EXPECT_FALSE (trashFolder (home).getChildFile ("info/Dub.qmpreset.trashinfo").exists());
}

// A preset kept elsewhere through a link (a synced folder, an unpacked pack) is saved into
// the file it leads to, provided that is a preset; a link to anything else is refused with
// the usual message, so that SAVE can never write over some other file.
TEST (UserPresets, SavingOverALinkedPresetWritesThroughOnlyToAPreset)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    const auto elsewhere = home.getHome().getChildFile ("Pack");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (presetFolder().createDirectory());

    struct Case
    {
        const char* targetName;
        bool writtenThrough;
    };
    const Case cases[] { { "Tape.qmpreset", true }, { "notes.txt", false }, { "Gone.qmpreset", false } };

    for (const auto& [targetName, writtenThrough] : cases)
    {
        SCOPED_TRACE (targetName);
        const auto target = elsewhere.getChildFile (targetName);
        if (target.getFileName() != "Gone.qmpreset")
        {
            ASSERT_TRUE (target.replaceWithText ("kept until written"));
        }
        const auto link = presetFolder().getChildFile ("Linked.qmpreset");
        link.deleteFile();
        ASSERT_TRUE (target.createSymbolicLink (link, true));
        processor.apvts.state.setProperty ("presetName", "Before", nullptr);

        juce::String error;
        EXPECT_EQ (processor.saveUserPreset ("Linked", error), writtenThrough);
        EXPECT_TRUE (link.isSymbolicLink());
        if (writtenThrough)
        {
            EXPECT_TRUE (target.loadFileAsString().contains ("<QuenmaraPreset")) << error;
            EXPECT_EQ (processor.getCurrentPresetName(), "Linked");
        }
        else
        {
            EXPECT_EQ (error, "Could not write the preset:\n" + link.getFullPathName());
            EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String ("none"),
                       target.getFileName() == "Gone.qmpreset" ? "none" : "kept until written");
            EXPECT_EQ (processor.getCurrentPresetName(), "Before");
        }
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
        EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
    }
}

// A preset file copied or renamed outside the plug-in is a preset of its own: SAVE over it
// writes that very file, however its name would come out typed into the save dialog, and
// never the file it was copied from.
TEST (UserPresets, SavingOverAPresetWritesItsOwnFileWhateverItsName)
{
    const char* fileNames[] { "Tape copy", "Tape?", "Tape.", "~Tape", " Tape ", "Tape*" };

    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    juce::String error;
    setNormalised (processor, "mix", 0.1f);
    ASSERT_TRUE (processor.saveUserPreset ("Tape", error)) << error;
    const auto original = presetFolder().getChildFile ("Tape.qmpreset");
    const auto originalBytes = original.loadFileAsString();

    for (const juce::String name : fileNames)
    {
        SCOPED_TRACE (name.quoted());
        const auto copy = juce::File (presetFolder().getFullPathName() + "/" + name + ".qmpreset");
        ASSERT_TRUE (original.copyFileTo (copy));

        ASSERT_TRUE (processor.loadUserPreset (copy, error)) << error;
        EXPECT_EQ (processor.getCurrentPresetName(), name);

        setNormalised (processor, "mix", 0.7f);
        ASSERT_TRUE (processor.overwriteUserPreset (copy, error)) << error;
        EXPECT_EQ (processor.getCurrentPresetName(), name);
        const auto written = juce::parseXML (copy);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getStringAttribute ("name"), name);
        EXPECT_FLOAT_EQ ((float) written->getChildByAttribute ("id", "mix")->getDoubleAttribute ("value"), 0.7f);
        EXPECT_EQ (original.loadFileAsString(), originalBytes);
        setNormalised (processor, "mix", 0.1f);
    }
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFiles), 1 + (int) std::size (fileNames));

    // Only a preset of the preset folder is written over.
    const auto outside = home.getHome().getChildFile ("Elsewhere.qmpreset");
    ASSERT_TRUE (original.copyFileTo (outside));
    presetFolder().getChildFile ("Sub").createDirectory();
    const auto nested = presetFolder().getChildFile ("Sub/Nested.qmpreset");
    ASSERT_TRUE (original.copyFileTo (nested));
    const auto notes = writePreset ("notes.txt", "keep me");
    for (const auto& refused : { outside, nested, notes })
    {
        processor.apvts.state.setProperty ("presetName", "Before", nullptr);
        const auto before = refused.loadFileAsString();
        EXPECT_FALSE (processor.overwriteUserPreset (refused, error)) << refused.getFullPathName();
        EXPECT_EQ (error, "Could not write the preset:\n" + refused.getFullPathName());
        EXPECT_EQ (refused.loadFileAsString(), before);
        EXPECT_EQ (processor.getCurrentPresetName(), "Before");
    }
}

TEST (PresetSettings, WhatAPresetSetsIsWhatLoadingItSets)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    setNormalised (processor, "feedback", 0.25f);
    const auto file = writePreset ("Partial.qmpreset", R"(<QuenmaraPreset name="Other">
        <PARAM id="mix" value="0.2"/><PARAM id="mix" value="1.7"/><PARAM id="feedback"/>
        <PARAM id="width" value="nan"/><PARAM id="pingPong" value="1"/><PARAM id="noSuchThing" value="0.3"/></QuenmaraPreset>)");

    const auto settings = processor.readUserPresetSettings (file);
    ASSERT_TRUE (settings.has_value());
    ASSERT_EQ (settings->size(), (size_t) processor.getParameters().size());

    juce::String error;
    ASSERT_TRUE (processor.loadUserPreset (file, error)) << error;
    const auto loaded = parameterValues (processor);
    for (size_t i = 0; i < settings->size(); ++i)
    {
        const juce::String id = quenmara::parameterIdsInOrder[i];
        const bool named = id == "mix" || id == "pingPong";
        EXPECT_EQ ((*settings)[i].has_value(), named) << id;
        if (named)
        {
            EXPECT_FLOAT_EQ (*(*settings)[i], loaded[i]) << id;
        }
    }
    EXPECT_FALSE (quenmara::settingsDiffer (processor.apvts, *settings));

    EXPECT_FALSE (processor.readUserPresetSettings (writePreset ("text.qmpreset", "mix = 0.1")).has_value());
    EXPECT_FALSE (processor.readUserPresetSettings (presetFolder().getChildFile ("missing.qmpreset")).has_value());
}

// Whether the settings in force are still what a preset (or INIT) set: every parameter
// counts but the two switches that leave the sound a preset names alone, and each is
// compared on its own steps.
TEST (PresetSettings, SettingsDifferWhenAParameterThatShapesTheSoundMoved)
{
    struct Case
    {
        const char* what;
        std::function<void (QuenmaraAudioProcessor&)> change;
        bool differs;
    };
    const Case cases[] {
        { "nothing", [] (auto&) {}, false },
        { "mix one step", [] (auto& p) { setParameter (p, "mix", 0.351f); }, true },
        { "chaos", [] (auto& p) { setParameter (p, "chaos", 0.9f); }, true },
        { "fate and its roll", [] (auto& p) { setParameter (p, "fate", 77.0f); p.applyPendingFate(); }, true },
        { "a free time by one step", [] (auto& p) { setParameter (p, "timeL", 250.1f); }, true },
        { "the division", [] (auto& p) { setParameter (p, "divisionL", 7.0f); }, true },
        { "ping pong on", [] (auto& p) { setNormalised (p, "pingPong", 1.0f); }, true },
        { "ping pong at a raw value that still reads off", [] (auto& p) { setNormalised (p, "pingPong", 0.26f); }, false },
        { "delay active", [] (auto& p) { setNormalised (p, "delayEnabled", 1.0f); }, false },
        { "invoke", [] (auto& p) { setNormalised (p, "invoke", 1.0f); }, false },
        { "mix moved and back", [] (auto& p) { setParameter (p, "mix", 0.6f); setParameter (p, "mix", 0.35f); }, false },
    };

    for (const bool fromAFile : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (fromAFile ? " (preset)" : " (INIT)"));
            TemporaryHome home;
            QuenmaraAudioProcessor processor;
            auto settings = quenmara::defaultPresetSettings (processor.apvts);
            if (fromAFile)
            {
                juce::String error;
                ASSERT_TRUE (processor.saveUserPreset ("Saved", error)) << error;
                settings = *processor.readUserPresetSettings (presetFolder().getChildFile ("Saved.qmpreset"));
            }

            ASSERT_FALSE (quenmara::settingsDiffer (processor.apvts, settings));
            c.change (processor);
            EXPECT_EQ (quenmara::settingsDiffer (processor.apvts, settings), c.differs);
        }
    }
}

// The tolerance must stay finer than the finest step of every parameter, or moving that
// parameter by one step would go unnoticed.
TEST (PresetSettings, EveryParameterStepIsWiderThanTheTolerance)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto& range = ranged.getNormalisableRange();
        const auto step = range.interval > 0.0f ? range.interval : 1.0f;
        const auto atStart = ranged.convertTo0to1 (range.start + step) - ranged.convertTo0to1 (range.start);
        const auto atEnd = ranged.convertTo0to1 (range.end) - ranged.convertTo0to1 (range.end - step);
        EXPECT_GT (juce::jmin (atStart, atEnd), 2.0f * quenmara::sameSettingTolerance) << ranged.paramID;
    }
}
