#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "plugin/QuenmaraAudioProcessor.h"

namespace
{
using namespace quenmara::test;

juce::File presetFolder() { return QuenmaraAudioProcessor::getUserPresetDirectory(); }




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
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (QuenmaraAudioProcessor::sanitisePresetName (input), expected) << input;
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
          0.5f, 1.0f, "" },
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

    const std::pair<const char*, const char*> cases[] {
        { "broken.qmpreset", "<QuenmaraPreset><PARAM id=\"mix\" value=\"0.1\"" },
        { "other.qmpreset", R"(<SomeoneElsesPreset><PARAM id="mix" value="0.1"/></SomeoneElsesPreset>)" },
        { "text.qmpreset", "mix = 0.1" },
        // JUCE's XML parser never returns from an instruction inside an element before text.
        { "instruction.qmpreset", R"(<QuenmaraPreset><?x?>y<PARAM id="mix" value="0.1"/></QuenmaraPreset>)" },
    };

    for (const auto& [fileName, content] : cases)
    {
        juce::String error;
        EXPECT_FALSE (processor.loadUserPreset (writePreset (fileName, content), error));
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
