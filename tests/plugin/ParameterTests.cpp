/*
 * Pins the plugin's parameter layout, so that a change hosts or saved sessions could notice fails
 * here. One table holds the expected order, names, ranges and defaults, and the first test walks
 * it in step with the processor's own list. The other two check the choice texts against their
 * lengths in quarter notes, and how written values are rounded and limited. Each test builds a
 * fresh processor, so none depends on what another wrote.
 */
#include <gtest/gtest.h>

#include "ProcessorHarness.h"

namespace
{
// Selects the JUCE class the first test expects; interval and skew are compared for real alone.
enum class Kind { boolean, integer, real, choice };

// One row per parameter, matched by position, so the row order is itself under test. Values are in
// real units, not normalised: a choice's default is its index, so 6 for divisionL means "1/8" and
// 9 for divisionR means "1/4".
struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval, skew, defaultValue;
};

// start/end/interval/skew are left at 0 for booleans and choices, whose ranges JUCE fixes.
const Expected expectedParameters[] {
    { "delayEnabled", "Delay Active", Kind::boolean, 0, 1, 0, 0, 0 },
    { "invoke", "Invoke Delay With Sortil", Kind::boolean, 0, 1, 0, 0, 0 },
    { "fate", "Fate", Kind::integer, 0, 9999, 1, 1, 0 },
    { "chaos", "Chaos", Kind::real, 0, 1, 0.001f, 1, 0.35f },
    { "mix", "Mix", Kind::real, 0, 1, 0.001f, 1, 0.35f },
    { "mode", "Delay Mode", Kind::choice, 0, 1, 0, 0, 0 },
    { "sync", "Sync", Kind::boolean, 0, 1, 0, 0, 1 },
    { "link", "Link L/R", Kind::boolean, 0, 1, 0, 0, 0 },
    { "divisionL", "Division L", Kind::choice, 0, 14, 0, 0, 6 },
    { "divisionR", "Division R", Kind::choice, 0, 14, 0, 0, 9 },
    { "timeL", "Free Time L", Kind::real, 1, 4000, 0.1f, 0.35f, 250 },
    { "timeR", "Free Time R", Kind::real, 1, 4000, 0.1f, 0.35f, 375 },
    { "feedback", "Feedback", Kind::real, 0, 0.92f, 0.001f, 1, 0.35f },
    { "width", "Width", Kind::real, 0, 2, 0.001f, 1, 1 },
    { "highPass", "High Pass", Kind::real, 20, 4000, 1, 0.35f, 25 },
    { "lowPass", "Low Pass", Kind::real, 300, 20000, 1, 0.35f, 14000 },
    { "pingPong", "Ping Pong", Kind::boolean, 0, 1, 0, 0, 0 },
    { "bbdAge", "BBD Age", Kind::real, 0, 1, 0.001f, 1, 0.25f },
    { "bbdDrive", "BBD Drive", Kind::real, 0, 1, 0.001f, 1, 0.25f },
    { "bbdNoise", "BBD Noise", Kind::real, 0, 1, 0.001f, 1, 0.08f },
    { "bbdMod", "BBD Mod", Kind::real, 0, 1, 0.001f, 1, 0.12f },
    { "bbdTone", "BBD Tone", Kind::real, 0, 1, 0.001f, 1, 0.65f },
};
} // namespace

TEST (Parameters, TwentyTwoInHostOrderWithTheirRangesAndDefaults)
{
    QuenmaraAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on a mismatch, because the loop indexes the table by parameter position
    // and a longer list would read past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), juce::String());
        // JUCE keeps the default normalised to 0..1, so it goes back through the range first; the
        // next check confirms a new processor really starts there.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (quenmara::test::getParameter (processor, expected.id), expected.defaultValue);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);

        switch (expected.kind)
        {
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr); break;
            case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr); break;
            case Kind::integer: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr); break;
            case Kind::real:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                EXPECT_FLOAT_EQ (range.interval, expected.interval);
                EXPECT_FLOAT_EQ (range.skew, expected.skew);
                EXPECT_FALSE (range.symmetricSkew);
                break;
        }
    }

    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMETERS");
}

TEST (Parameters, ChoiceItemsAndQuarterNoteLengths)
{
    QuenmaraAudioProcessor processor;
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&quenmara::test::parameter (processor, "mode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->choices, juce::StringArray ({ "Digital", "BBD" }));

    const juce::StringArray divisions { "1/32", "1/32 D", "1/16 T", "1/16", "1/16 D", "1/8 T", "1/8", "1/8 D",
                                        "1/4 T", "1/4", "1/4 D", "1/2 T", "1/2", "1/2 D", "1 BAR" };
    // Same order as the texts above. A dotted note is 1.5 times the plain one and a triplet two
    // thirds of it: 1/8 is 0.5, 1/8 D is 0.75, 1/8 T is 1/3. A bar counts as four quarters.
    const double quarters[] { 0.125, 0.1875, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
                              2.0 / 3.0, 1.0, 1.5, 4.0 / 3.0, 2.0, 3.0, 4.0 };

    for (auto* id : { "divisionL", "divisionR" })
    {
        auto* division = dynamic_cast<juce::AudioParameterChoice*> (&quenmara::test::parameter (processor, id));
        ASSERT_NE (division, nullptr);
        EXPECT_EQ (division->choices, divisions);
    }

    ASSERT_EQ (QuenmaraAudioProcessor::quarterMultipliers.size(), std::size (quarters));
    for (size_t i = 0; i < std::size (quarters); ++i)
        EXPECT_EQ (QuenmaraAudioProcessor::quarterMultipliers[i], quarters[i]) << divisions[(int) i];
}

TEST (Parameters, ValuesSnapToTheirSteps)
{
    QuenmaraAudioProcessor processor;
    struct Case { const char* id; float written; float expected; };
    // Steps count from the start of the range: timeL 123.456 lies 1224.56 steps of 0.1 above 1,
    // rounds to 1225 and reads 123.5. Values beyond the range stop at its end, as with fate 12000
    // reading 9999.
    const Case cases[] {
        { "timeL", 123.456f, 123.5f },
        { "highPass", 100.4f, 100.0f },
        { "fate", 41.7f, 42.0f },
        { "fate", 12000.0f, 9999.0f },
        { "feedback", 5.0f, 0.92f },
        { "mode", 0.7f, 1.0f },
        { "divisionL", 20.0f, 14.0f },
    };

    for (const auto& c : cases)
    {
        // Writing fate queues a roll that would rewrite feedback and divisionL once messages are
        // dispatched, so each value is read straight after its write.
        quenmara::test::setParameter (processor, c.id, c.written);
        EXPECT_NEAR (quenmara::test::getParameter (processor, c.id), c.expected, 1e-3f) << c.id << " <- " << c.written;
    }
}
