#pragma once

#include <array>
#include <cstddef>

// The delay's fixed facts that the signal path, the FATE roll and the host's parameter
// set all read: FATE's range, the default times and the tempo divisions.
namespace quenmara
{
//==============================================================================
// FATE is a four-digit seed; stepping past the largest wraps to 0.
inline constexpr int maxFate = 9999;

// The free times start offset between the channels, so the first echoes are already
// spread; the engine's read heads also start here after a prepare.
inline constexpr float defaultTimeLMs = 250.0f;
inline constexpr float defaultTimeRMs = 375.0f;

//==============================================================================
// A tempo division: its name, its length in quarter notes, and whether it is one of
// the plain note values that FATE keeps to while CHAOS is low.
struct Division
{
    const char* name;
    double quarterNotes;
    bool plain;
};

// Triplet, plain, dotted per note value after the two 1/32s, so the list is
// deliberately not sorted by length. The fractions are the nearest doubles.
inline constexpr std::array<Division, 15> divisions { {
    { "1/32", 0.125, false },
    { "1/32 D", 0.1875, false },
    { "1/16 T", 1.0 / 6.0, false },
    { "1/16", 0.25, true },
    { "1/16 D", 0.375, false },
    { "1/8 T", 1.0 / 3.0, false },
    { "1/8", 0.5, true },
    { "1/8 D", 0.75, false },
    { "1/4 T", 2.0 / 3.0, false },
    { "1/4", 1.0, true },
    { "1/4 D", 1.5, false },
    { "1/2 T", 4.0 / 3.0, false },
    { "1/2", 2.0, true },
    { "1/2 D", 3.0, false },
    { "1 BAR", 4.0, false },
} };

inline constexpr int numDivisions = static_cast<int> (divisions.size());
inline constexpr int defaultDivisionL = 6; // "1/8"
inline constexpr int defaultDivisionR = 9; // "1/4"

// The plain divisions, in list order: the choices FATE draws from at low CHAOS.
inline constexpr auto plainDivisions = []
{
    std::array<int, 4> plain {};
    std::size_t found = 0;
    for (int i = 0; i < numDivisions; ++i)
        if (divisions[static_cast<std::size_t> (i)].plain)
            plain[found++] = i;
    return plain;
}();

inline constexpr auto quarterNoteLengths = []
{
    std::array<double, divisions.size()> lengths {};
    for (std::size_t i = 0; i < divisions.size(); ++i)
        lengths[i] = divisions[i].quarterNotes;
    return lengths;
}();
} // namespace quenmara
