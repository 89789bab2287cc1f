#include <gtest/gtest.h>

#include "editor/RecallDots.h"

namespace
{
using quenmara::RecallDot;

std::string pattern (int index, int size)
{
    std::string s;
    for (auto dot : quenmara::recallDots (index, size))
        s += dot == RecallDot::shown ? '*' : dot == RecallDot::entry ? 'o' : '.';
    return s;
}

// '*' the card on show, 'o' another history entry, '.' no entry.
TEST (RecallDots, WindowFollowsTheShownCardAndKeepsToTheLastFourAtTheEnd)
{
    struct Case { int index, size; const char* dots; };
    const Case cases[] {
        { -1, -1, "...." }, // nothing read yet
        { -1, 0, "...." },  // empty history
        { 0, 1, "*..." },
        { 0, 3, "*oo." },
        { 1, 3, "o*o." },
        { 2, 3, "oo*." },
        { 0, 4, "*ooo" },
        { 3, 4, "ooo*" },
        { 0, 10, "*ooo" },
        { 5, 10, "*ooo" }, // window starts at the shown card
        { 6, 10, "*ooo" },
        { 7, 10, "o*oo" }, // near the end it shows the last four
        { 8, 10, "oo*o" },
        { 9, 10, "ooo*" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pattern (c.index, c.size), c.dots) << "index " << c.index << " of " << c.size;
}
} // namespace
