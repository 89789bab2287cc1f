// The settings quenmara-render puts together: values typed as the editor shows them, a
// preset read by the plug-in's own reader, and FATE rolled exactly as the plug-in rolls.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "render/ParameterStore.h"
#include "render/ParameterText.h"

namespace
{
using quenmara::render::ParameterStore;

// One row of the table below. A null error means the text must be accepted and hostValue is then
// compared; with an error given, hostValue is not looked at, and the 0 in those rows only fills
// the place.
struct TypedValue
{
    const char* id;
    const char* text;
    float hostValue;     // what the parameter holds afterwards
    const char* error;   // or a part of the message, when the text is refused
};

// The expected values are in the parameter's own units, not the typed ones: a percentage is a
// fraction (60 becomes 0.6), a time is in milliseconds, a choice is its index in the list and a
// switch is 0 or 1.
const TypedValue typedValues[] {
    { "feedback", "60", 0.6f, nullptr },
    { "feedback", "60 %", 0.6f, nullptr },
    { "feedback", "92", 0.92f, nullptr },        // the top of its range, not a hair above
    { "feedback", "92.1", 0, "out of range (0 to 92 %)" },
    { "feedback", "abc", 0, "expected a number in %" },
    { "feedback", "nan", 0, "expected a number" },
    { "feedback", "60 ms", 0, "expected a number in %" },
    { "mix", "-1", 0, "out of range" },
    { "chaos", "100", 1.0f, nullptr },
    { "bbdNoise", "12.34", 0.123f, nullptr },    // snapped to the parameter's 0.1 % step
    { "timeL", "250", 250.0f, nullptr },
    { "timeL", "250ms", 250.0f, nullptr },
    { "timeL", "1.2 s", 1200.0f, nullptr },      // the editor shows a second and more in s
    { "timeL", "0.5", 0, "out of range (1 to 4000 ms)" },
    { "timeR", "4001", 0, "out of range" },
    { "highPass", "200Hz", 200.0f, nullptr },
    { "highPass", "1.5 kHz", 1500.0f, nullptr },
    { "highPass", "1.5k", 1500.0f, nullptr },
    { "highPass", "10", 0, "out of range (20 to 4000 Hz)" },
    { "lowPass", "8000.4", 8000.0f, nullptr },   // whole hertz
    { "width", "1.5x", 1.5f, nullptr },
    { "width", "3", 0, "out of range (0 to 2 x)" },
    { "mode", "bbd", 1.0f, nullptr },
    { "mode", "Digital", 0.0f, nullptr },
    { "mode", "tape", 0, "expected one of Digital, BBD" },
    { "divisionL", "1/8 D", 7.0f, nullptr },
    { "divisionL", "1/8d", 7.0f, nullptr },
    { "divisionR", "1 bar", 14.0f, nullptr },
    { "divisionR", "1/3", 0, "expected one of 1/32, 1/32 D" },
    { "sync", "off", 0.0f, nullptr },
    { "pingPong", "ON", 1.0f, nullptr },
    { "link", "maybe", 0, "expected on or off" },
    { "fate", "0042", 42.0f, nullptr },
    { "fate", "42.5", 0, "expected a whole number" },
    { "fate", "10000", 0, "out of range (0 to 9999)" },
};

TEST (RenderSettings, ValuesAreReadInTheUnitsTheEditorShowsAndRefusedOutsideTheRange)
{
    for (const auto& typed : typedValues)
    {
        SCOPED_TRACE (juce::String (typed.id) + "=" + typed.text);
        // Each row gets a store of its own, so a value accepted in one row cannot affect the next.
        ParameterStore store;
        // The normalised value is kept from before the call, because a refusal has to leave it
        // exactly as it was.
        const auto before = store.find (typed.id)->getValue();
        juce::String error;
        // The third argument is the label that opens an error message. A made-up one is passed
        // here, to be found again at the start of the message below.
        const auto accepted = store.set (typed.id, typed.text, "--set X", error);

        if (typed.error == nullptr)
        {
            ASSERT_TRUE (accepted) << error;
            // The parameter stores 0 to 1, so it is converted back before the comparison. The
            // tolerance scales with the value: 250 may be off by 0.00025, while an expected 0,
            // such as Digital or off, has to match exactly.
            EXPECT_NEAR (store.find (typed.id)->convertFrom0to1 (store.find (typed.id)->getValue()), typed.hostValue,
                         std::abs (typed.hostValue) * 1.0e-6f);
        }
        else
        {
            EXPECT_FALSE (accepted);
            EXPECT_TRUE (error.startsWith ("--set X: ")) << error;
            EXPECT_TRUE (error.contains (typed.error)) << error;
            // The tool reports a refusal as a single line, so the message itself must not bring a
            // line break along.
            EXPECT_FALSE (error.containsChar ('\n'));
            EXPECT_EQ (store.find (typed.id)->getValue(), before) << "a refused value changed the parameter";
        }
    }
}

TEST (RenderSettings, UnknownIdsAreRefusedAndIdsIgnoreLetterCase)
{
    ParameterStore store;
    juce::String error;
    EXPECT_FALSE (store.set ("feedbak", "50", "--set feedbak=50", error));
    EXPECT_TRUE (error.contains ("no parameter is called \"feedbak\"")) << error;
    EXPECT_TRUE (error.contains ("bbdTone")) << "the message lists the IDs";

    // The same store is used again after the refusal, which must not keep it from taking a valid
    // value.
    ASSERT_TRUE (store.set ("HighPass", "300", "--set HighPass=300", error)) << error;
    EXPECT_EQ (store.values().highPass, 300.0f);
}

// What the sheet shows of every parameter reads back as the very same value: a row of the
// sheet can be rendered again with --set.
TEST (RenderSettings, EveryValueAsShownReadsBackToTheSameParameterValue)
{
    struct Case
    {
        const char* mode;
        const char* sync;
        const char* chaos;
    };
    // The roll depends on mode, sync and chaos, so they are set before it: BBD with free times at
    // full chaos, Digital in sync at 35 %, and BBD in sync at 70 %.
    for (const auto& c : { Case { "bbd", "off", "100" }, Case { "digital", "on", "35" }, Case { "bbd", "on", "70" } })
    {
        ParameterStore rolled;
        juce::String error;
        ASSERT_TRUE (rolled.set ("mode", c.mode, {}, error) && rolled.set ("sync", c.sync, {}, error)
                     && rolled.set ("chaos", c.chaos, {}, error));

        for (int seed = 0; seed < 40; ++seed)
        {
            // The 40 seeds are spread over the range of FATE: 7, 257, 507 and so on up to 39 * 250
            // + 7 = 9757, which stays below the limit of 9999.
            rolled.roll (seed * 250 + 7);
            // The second store starts from the defaults, so only the shown texts carry the rolled
            // values over to it.
            ParameterStore again;
            for (const auto& shown : rolled.describe())
                ASSERT_TRUE (again.set (shown.id, shown.text, shown.id + "=" + shown.text, error)) << error;

            // The comparison waits until every text has been set, so a set that disturbed a
            // parameter set earlier would show here. It is exact: a text rounded more coarsely
            // than the parameter's step would fail.
            for (const auto& shown : rolled.describe())
                ASSERT_EQ (again.find (shown.id)->getValue(), rolled.find (shown.id)->getValue())
                    << shown.id << " shown as " << shown.text << ", seed " << seed * 250 + 7;
        }
    }
}

// The tool's roll against the plug-in's own: every parameter the same, to the bit, in
// every branch of the roll.
TEST (RenderSettings, FateRollsGiveExactlyWhatThePluginRolls)
{
    struct Case
    {
        float chaos;
        bool sync, link, bbd;
    };
    // The columns are chaos, sync, link and BBD. Chaos runs from 0 to 1 here, as the parameter
    // holds it, and not in per cent.
    const Case cases[] { { 0.0f, true, false, false }, { 0.18f, true, false, true },  { 0.55f, true, true, true },
                         { 1.0f, true, false, true },  { 0.1f, false, false, true },  { 0.2f, false, true, false },
                         { 0.9f, false, false, true }, { 0.35f, false, false, false } };

    // One plug-in serves all the rolls and carries its state from one to the next, while the store
    // is new each time. A result that depended on an earlier roll could therefore differ from the
    // store's.
    QuenmaraAudioProcessor plugin;
    for (const auto& c : cases)
    {
        for (const auto seed : { 0, 1, 42, 4321, 9999 })
        {
            SCOPED_TRACE ("chaos " + juce::String (c.chaos) + (c.sync ? " sync" : " free") + (c.link ? " link" : "")
                          + (c.bbd ? " BBD" : " Digital") + " seed " + juce::String (seed));
            ParameterStore store;
            juce::String error;
            // The store reads chaos in per cent, so 0.18 is handed over as 18.
            ASSERT_TRUE (store.set ("chaos", juce::String (c.chaos * 100.0f), {}, error)) << error;
            ASSERT_TRUE (store.set ("sync", c.sync ? "on" : "off", {}, error) && store.set ("link", c.link ? "on" : "off", {}, error)
                         && store.set ("mode", c.bbd ? "bbd" : "digital", {}, error));
            store.roll (seed);

            // The four settings are copied as normalised values, so both sides start from the same
            // bits and not from two separate conversions. This has to come before the roll, which
            // reads them.
            for (const auto* id : { "chaos", "sync", "link", "mode" })
                plugin.apvts.getParameter (id)->setValueNotifyingHost (store.find (id)->getValue());
            plugin.applyFateToParameters (seed);

            // All the parameters are compared, those the roll leaves alone included, and without
            // any tolerance.
            for (const auto* id : quenmara::parameterIdsInOrder)
                EXPECT_EQ (store.find (id)->getValue(), plugin.apvts.getParameter (id)->getValue()) << id;
        }
    }
}

TEST (RenderSettings, APresetIsReadByThePluginsReaderAndDoesNotRoll)
{
    QuenmaraAudioProcessor plugin;
    // The host interface takes 0 to 1, so the value in the parameter's own units is converted
    // first.
    auto setHost = [&] (const char* id, float value)
    { plugin.apvts.getParameter (id)->setValueNotifyingHost (plugin.apvts.getParameter (id)->convertTo0to1 (value)); };
    // FATE is only a stored number here. A load that rolled 77 would put its own results over the
    // feedback and the other values set below.
    setHost ("fate", 77.0f);
    setHost ("feedback", 0.123f);
    setHost ("mode", 1.0f);
    setHost ("timeL", 1234.5f);
    setHost ("divisionR", 13.0f);
    juce::String error;
    ASSERT_TRUE (plugin.saveUserPreset ("Dub Space", error)) << error;
    // The plug-in saves into its own preset folder, under the preset's name with the extension
    // added.
    const auto preset = quenmara::UserPresets::getDirectory().getChildFile ("Dub Space.qmpreset");
    ASSERT_TRUE (preset.existsAsFile());

    ParameterStore store;
    ASSERT_TRUE (store.loadPreset (preset, error)) << error;
    for (const auto* id : quenmara::parameterIdsInOrder)
        EXPECT_EQ (store.find (id)->getValue(), plugin.apvts.getParameter (id)->getValue()) << id;

    // The preset lies outside any scratch folder, so the test removes it itself.
    preset.deleteFile();
}

TEST (RenderSettings, PresetsThatCannotBeReadAreRefusedWithTheirPath)
{
    quenmara::test::ScratchFolder scratch;
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        const char* error;
    };
    // Each make function prepares the file it is given. The first creates nothing, which is the
    // missing preset; the third writes well-formed XML whose root element is another one.
    const Case cases[] {
        { "missing.qmpreset", [] (const juce::File&) {}, "preset not found: " },
        { "text.qmpreset", [] (const juce::File& f) { f.replaceWithText ("just words"); }, "This is not a Quenmara preset: " },
        { "other.qmpreset", [] (const juce::File& f) { f.replaceWithText ("<OtherPreset/>"); }, "This is not a Quenmara preset: " },
        { "huge.qmpreset",
          [] (const juce::File& f)
          {
              // The root element has the right name, so a check of the name alone would let this
              // through. The padding is 16 characters 80000 times over, 1,280,000 in all.
              juce::String text ("<QuenmaraPreset>");
              text << juce::String::repeatedString ("<!-- padding -->", 80000) << "</QuenmaraPreset>";
              f.replaceWithText (text);
          },
          "This is not a Quenmara preset: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = scratch / c.name;
        c.make (file);
        ParameterStore store;
        juce::String error;
        EXPECT_FALSE (store.loadPreset (file, error));
        // The whole message is compared: the reason, then the full path, and nothing after it.
        EXPECT_EQ (error, c.error + file.getFullPathName());
    }
}
} // namespace
