/*
 * Checks the conversion between a knob's value and its text in both directions, and the choice of
 * a Kind from a unit. Tables of rows drive toText and fromText separately; a further set sends
 * values through both, so the two have to agree on units and scale.
 */
#include <gtest/gtest.h>

#include "editor/KnobText.h"

using quenmara::knobtext::Kind;

namespace
{
// One value and the text expected for it. The round trips below reuse the type and leave its text
// unread.
struct Shown
{
    Kind kind;
    double value;
    const char* text;
};

// Thresholds compare the value itself: 1000 Hz is already kHz, 10 ms has no
// decimal, 1000 ms is seconds, exactly 10 % has no decimal.
const Shown shownCases[] {
    { Kind::percent, 0.35f, "35 %" }, // the stored float is 34.99999940 %
    { Kind::percent, 0.357, "35.7 %" },
    { Kind::percent, 0.05, "5.0 %" },
    { Kind::percent, 0.0, "0.0 %" },
    { Kind::percent, 0.1, "10 %" },
    { Kind::percent, 1.0, "100 %" },
    { Kind::multiplier, 1.0, "1.00 x" },
    { Kind::multiplier, 0.126, "0.13 x" },
    { Kind::frequency, 25.0, "25 Hz" },
    { Kind::frequency, 999.4, "999 Hz" },
    { Kind::frequency, 1000.0, "1.00 kHz" },
    { Kind::frequency, 1500.0, "1.50 kHz" },
    { Kind::frequency, 14000.0, "14.0 kHz" },
    { Kind::frequency, 20000.0, "20.0 kHz" },
    { Kind::time, 250.0, "250 ms" },
    { Kind::time, 3.5, "3.5 ms" },
    { Kind::time, 10.0, "10 ms" },
    { Kind::time, 375.3f, "375.3 ms" },
    { Kind::time, 1000.0, "1.00 s" },
    { Kind::time, 1234.5, "1.23 s" },
    { Kind::fate, 42.0, "FATE 0042" },
    { Kind::fate, 0.0, "FATE 0000" },
    { Kind::fate, 9999.0, "FATE 9999" },
};

TEST (KnobText, ShowsEachKindInItsUnits)
{
    for (const auto& c : shownCases)
        EXPECT_EQ (quenmara::knobtext::toText (c.kind, c.value), juce::String (c.text)) << "value " << c.value;
}

struct Typed
{
    Kind kind;
    const char* text;
    double value;
};

// A number without a unit counts in the knob's own unit, and letter case is ignored. The s of
// seconds must not be found in ms: "1.2 s" gives 1200 but "1.2 ms" stays 1.2. Text without a
// number gives 0, not an error.
const Typed typedCases[] {
    { Kind::percent, "12.5%", 0.125 },
    { Kind::percent, "35 %", 0.35 },
    { Kind::percent, "", 0.0 },
    { Kind::percent, "loud", 0.0 },
    { Kind::multiplier, "1.5 x", 1.5 },
    { Kind::multiplier, "2", 2.0 },
    { Kind::frequency, "1.5k", 1500.0 },
    { Kind::frequency, "1.5 kHz", 1500.0 },
    { Kind::frequency, "1.5K", 1500.0 },
    { Kind::frequency, "1500", 1500.0 },
    { Kind::frequency, "250 Hz", 250.0 },
    { Kind::frequency, "-200", 200.0 }, // a typed minus is dropped
    { Kind::time, "1.2 s", 1200.0 },
    { Kind::time, "2S ", 2000.0 },
    { Kind::time, "1.2 ms", 1.2 },
    { Kind::time, "5 MS", 5.0 },
    { Kind::time, "1.2", 1.2 },
    { Kind::time, "300ms", 300.0 },
    { Kind::fate, "12.7", 127.0 }, // the point goes before parsing
    { Kind::fate, "FATE 0042", 42.0 },
    { Kind::fate, "9999", 9999.0 },
};

TEST (KnobText, ReadsWhatIsTypedInEachKind)
{
    for (const auto& c : typedCases)
        EXPECT_DOUBLE_EQ (quenmara::knobtext::fromText (c.kind, c.text), c.value) << "typed \"" << c.text << "\"";
}

TEST (KnobText, ShownTextsReadBackAsTheirValue)
{
    // These values survive the rounding of the shown text: 1500 ms becomes "1.50 s" and reads back
    // as 1500, whereas a multiplier of 0.126 would come back as 0.13.
    const Shown roundTrips[] {
        { Kind::percent, 0.25, "" }, { Kind::multiplier, 1.25, "" }, { Kind::frequency, 440.0, "" },
        { Kind::frequency, 2500.0, "" }, { Kind::time, 250.0, "" }, { Kind::time, 1500.0, "" },
        { Kind::fate, 42.0, "" },
    };
    for (const auto& c : roundTrips)
        EXPECT_NEAR (quenmara::knobtext::fromText (c.kind, quenmara::knobtext::toText (c.kind, c.value)), c.value, 1.0e-9)
            << quenmara::knobtext::toText (c.kind, c.value);
}

// The flag decides when there is no unit and is ignored for "%", which stays percent even with it
// set. A unit that matches nothing gives an empty optional.
TEST (KnobText, UnitChoosesTheKindAndOnlyTheFateKnobGetsFate)
{
    EXPECT_EQ (quenmara::knobtext::kindForUnit ("%", false), Kind::percent);
    EXPECT_EQ (quenmara::knobtext::kindForUnit ("x", false), Kind::multiplier);
    EXPECT_EQ (quenmara::knobtext::kindForUnit (" Hz", false), Kind::frequency);
    EXPECT_EQ (quenmara::knobtext::kindForUnit (" ms", false), Kind::time);
    EXPECT_EQ (quenmara::knobtext::kindForUnit ({}, true), Kind::fate);
    EXPECT_EQ (quenmara::knobtext::kindForUnit ("%", true), Kind::percent);
    EXPECT_FALSE (quenmara::knobtext::kindForUnit ({}, false).has_value());
    EXPECT_FALSE (quenmara::knobtext::kindForUnit ("Hz", false).has_value()); // compared exactly
}
} // namespace
