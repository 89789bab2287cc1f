// The sheet beside the outputs: what each output was set to, in the units --set reads, and
// what came out.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "plugin/Parameters.h"

namespace
{
using quenmara::test::runTool;
using quenmara::test::ScratchFolder;

// A 997 Hz sine at -20 dBFS in both channels: EBU R128 reads it at -20 LUFS (a full-scale
// sine in one channel reads -3.01 LUFS, and the second channel adds as much again).
quenmara::test::Audio sineAtMinus20 (double seconds)
{
    quenmara::test::Audio audio { 2, 48000, {} };
    // -20 dB is a factor of 10 to the power of -1, so the sine peaks at 0.1.
    const auto amplitude = std::pow (10.0, -20.0 / 20.0);
    for (int i = 0; i < static_cast<int> (seconds * audio.sampleRate); ++i)
    {
        // The phase is worked out from the frame number each time, in double precision, so no
        // rounding error builds up over the length of the signal.
        const auto x = static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * 997.0 * i / audio.sampleRate));
        audio.samples.insert (audio.samples.end(), { x, x });
    }
    return audio;
}

// The helper returns a value, so it cannot use ASSERT, which needs a void function. Text that does
// not parse is recorded as a failure and the test goes on.
juce::var parsedJson (const juce::File& file)
{
    juce::var parsed;
    const auto result = juce::JSON::parse (file.loadFileAsString(), parsed);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return parsed;
}

TEST (RenderSheet, CsvAndJsonHoldEveryOutputWithItsSettingsPeakAndLoudness)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "sine.wav", sineAtMinus20 (3.0));
    // A comma and quotes in the file name make the CSV quote and escape its path fields.
    quenmara::test::writeAudio (scratch / "b, \"quoted\".wav", quenmara::test::bursts (1, 0.3));

    for (const auto* sheet : { "sheet.csv", "sheet.json" })
    {
        SCOPED_TRACE (sheet);
        // Each format renders into a folder of its own, because without --force the second run
        // would be refused over the first one's outputs.
        const auto run = runTool ({ scratch.argument ("sine.wav"), scratch.argument ("b, \"quoted\".wav"),
                                    "--out", scratch.argument (sheet) + "-out", "--seeds", "7..8", "--set", "mix=0",
                                    "--sheet", scratch.argument (sheet), "--quiet" });
        ASSERT_EQ (run.status, 0) << run.err;

        // Rows as (column, text) in both formats.
        std::vector<std::map<juce::String, juce::String>> rows;
        if (juce::String (sheet).endsWith (".json"))
        {
            const auto parsed = parsedJson (scratch / sheet);
            ASSERT_TRUE (parsed.isArray());
            for (const auto& object : *parsed.getArray())
            {
                ASSERT_NE (object.getDynamicObject(), nullptr);
                auto& row = rows.emplace_back();
                // A JSON null is spelled out, so that it stays distinct from an empty text.
                for (const auto& property : object.getDynamicObject()->getProperties())
                    row[property.name.toString()] = property.value.isVoid() ? "null" : property.value.toString();
                EXPECT_TRUE (object["delayEnabled"].isBool()) << "switches are booleans";
                EXPECT_TRUE (object["feedback"].isDouble() || object["feedback"].isInt()) << "numbers are numbers";
                EXPECT_TRUE (object["divisionL"].isString());
            }
        }
        else
        {
            // Quoted fields hold commas and doubled quotes.
            auto lines = juce::StringArray::fromLines ((scratch / sheet).loadFileAsString().trimEnd());
            juce::StringArray header;
            // Naming the quote character keeps a comma inside quotes from splitting a field. A
            // doubled quote closes and reopens the quoted part at once, so it splits nothing
            // either.
            header.addTokens (lines[0], ",", "\"");
            for (int i = 1; i < lines.size(); ++i)
            {
                juce::StringArray fields;
                fields.addTokens (lines[i], ",", "\"");
                // A comma left unquoted would give the line one field more than the header has.
                ASSERT_EQ (fields.size(), header.size()) << lines[i];
                auto& row = rows.emplace_back();
                // The outer quotes come off first and the doubled ones are halved afterwards; the
                // other way round, a quote belonging to the name could be taken for an outer one.
                for (int f = 0; f < fields.size(); ++f)
                    row[header[f]] = fields[f].unquoted().replace ("\"\"", "\"");
            }
        }

        // Two inputs with the seeds 7 and 8 each make four rows, ordered by input and then by
        // seed: row 1 is the sine with 8, row 2 the second file with 7.
        ASSERT_EQ (rows.size(), 4u);
        for (const auto* column : { "output", "input", "seed", "peak_dbfs", "loudness_lufs", "beyond_full_scale", "seconds" })
            EXPECT_EQ (rows[0].count (column), 1u) << column;
        for (const auto* id : quenmara::parameterIdsInOrder)
            EXPECT_EQ (rows[0].count (id), 1u) << id;

        EXPECT_EQ (rows[1]["seed"], "8");
        EXPECT_EQ (rows[1]["fate"], "8");
        EXPECT_TRUE (rows[2]["input"].endsWith ("b, \"quoted\".wav")) << rows[2]["input"];
        // The output is named after its input, with the seed padded to four digits.
        EXPECT_TRUE (rows[2]["output"].endsWith ("b, \"quoted\"_fate0007.wav")) << rows[2]["output"];
        EXPECT_EQ (rows[0]["mix"], "0");
        // No chaos was given, so 35 is the default, and the roll has left it alone.
        EXPECT_EQ (rows[0]["chaos"], "35");

        // The mix at 0 lets the sine through as it is, followed by the quiet second: the
        // measurement's last three 400 ms blocks hold only 3/4, 1/2 and 1/4 of the sine,
        // and the 27 before them all of it.
        EXPECT_NEAR (rows[0]["peak_dbfs"].getDoubleValue(), -20.0, 0.01);
        // Blocks start every 100 ms. The silent ones at the end fall below the loudness gate and
        // are not averaged in, so the sum 27 + 3/4 + 1/2 + 1/4 = 28.5 is divided by 30. That
        // lowers -20 by 0.22, to about -20.22 LUFS.
        EXPECT_NEAR (rows[0]["loudness_lufs"].getDoubleValue(), -20.0 + 10.0 * std::log10 (28.5 / 30.0), 0.02);
        EXPECT_NEAR (rows[0]["seconds"].getDoubleValue(), 4.0, 0.001) << "three seconds and the quiet one";
    }
}

// A sheet row read back as --set values renders the very same bytes as the roll it records.
TEST (RenderSheet, ARowOfTheSheetRendersTheSameOutputAgain)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "dry.wav", quenmara::test::bursts (2, 0.4));
    auto run = runTool ({ scratch.argument ("dry.wav"), "--out", scratch.argument ("rolled"), "--fate", "4321",
                          "--chaos", "90", "--set", "mode=bbd", "--set", "sync=off", "--sheet",
                          scratch.argument ("sheet.json"), "--quiet" });
    ASSERT_EQ (run.status, 0) << run.err;

    const auto row = parsedJson (scratch / "sheet.json")[0];
    // The second run gets neither --fate nor --chaos, so all its settings come from the row. Chaos
    // travels as a --set value like the rest.
    std::vector<std::string> arguments { scratch.argument ("dry.wav"), "--out", scratch.argument ("again"), "--quiet" };
    // The row's FATE is passed too, but --set only stores the number and rolls nothing, which is
    // why the second output is called dry_quenmara and not dry_fate4321.
    for (const auto* id : quenmara::parameterIdsInOrder)
    {
        const auto value = row[id];
        // Switches are booleans in the JSON, while --set reads them as on or off. The other values
        // already have the form it takes.
        const auto text = value.isBool() ? juce::String (static_cast<bool> (value) ? "on" : "off") : value.toString();
        arguments.insert (arguments.end(), { "--set", (juce::String (id) + "=" + text).toStdString() });
    }
    run = runTool (arguments);
    ASSERT_EQ (run.status, 0) << run.err;

    juce::MemoryBlock rolled, again;
    (scratch / "rolled/dry_fate4321.wav").loadFileAsData (rolled);
    (scratch / "again/dry_quenmara.wav").loadFileAsData (again);
    // Two files that could not be loaded would leave two empty blocks, and those would compare
    // equal.
    EXPECT_GT (rolled.getSize(), 0u);
    EXPECT_TRUE (rolled == again);
}

// Defaults, then the preset, then --set, then the roll: a roll overrides what it rolls,
// and --set overrides the preset.
TEST (RenderSheet, SettingsApplyInTheOrderDefaultsPresetSetRoll)
{
    ScratchFolder scratch;
    quenmara::test::writeAudio (scratch / "dry.wav", quenmara::test::bursts (2, 0.1));
    (scratch / "mine.qmpreset").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<QuenmaraPreset formatVersion="1" pluginVersion="0.4.0" name="mine">
  <PARAM id="feedback" value="0.8695652173913043"/>
  <PARAM id="width" value="0.25"/>
  <PARAM id="fate" value="0.5"/>
  <PARAM id="mix" value="0.5"/>
</QuenmaraPreset>
)");

    // Each run gets a folder and a sheet named after it, so the three cannot collide. They share
    // the input and the preset, and differ only in the options added.
    auto sheetOf = [&] (const char* name, std::vector<std::string> options)
    {
        options.insert (options.end(), { scratch.argument ("dry.wav"), "--out", scratch.argument (name), "--preset",
                                         scratch.argument ("mine.qmpreset"), "--sheet",
                                         scratch.path (juce::String (name) + ".json").toStdString(), "--quiet" });
        const auto run = runTool (options);
        EXPECT_EQ (run.status, 0) << run.err;
        return parsedJson (scratch / (juce::String (name) + ".json"))[0];
    };

    const auto preset = sheetOf ("preset", {});
    // The preset holds values from 0 to 1: 0.8695652 of the feedback's 92 % is 80, 0.25 of the
    // width's range of 2 is 0.5, and half of 9999 is 4999.5, shown as the whole number 5000.
    EXPECT_EQ (preset["feedback"].toString(), "80");
    EXPECT_EQ (preset["width"].toString(), "0.5");
    EXPECT_EQ (preset["fate"].toString(), "5000") << "a preset sets FATE without rolling";
    // Without a roll there is no seed to record, and the sheet holds null.
    EXPECT_TRUE (preset["seed"].isVoid());

    const auto set = sheetOf ("set", { "--set", "feedback=50" });
    EXPECT_EQ (set["feedback"].toString(), "50");
    // The mix still comes from the preset, so --set replaces only the parameter it names.
    EXPECT_EQ (set["mix"].toString(), "50");

    const auto rolled = sheetOf ("rolled", { "--set", "feedback=50", "--fate", "12" });
    EXPECT_EQ (rolled["seed"].toString(), "12");
    // The roll also stores its seed as FATE, in place of the preset's 5000.
    EXPECT_EQ (rolled["fate"].toString(), "12");
    EXPECT_NE (rolled["feedback"].toString(), "50") << "the roll decides the feedback";
    EXPECT_EQ (rolled["mix"].toString(), "50") << "a roll leaves the mix alone";
}
} // namespace
