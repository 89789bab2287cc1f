#pragma once

#include <array>

namespace quenmara
{
enum class RecallDot
{
    empty, // no history entry behind it
    entry, // a card in the history, not the one on show
    shown  // the card on show
};

// The four dots under the history buttons show a window onto the history: it starts
// at the card on show, except near the end, where it shows the last four entries.
// `historyIndex` is -1 and `historySize` 0 (or -1 before anything was read) when
// there is no history.
inline std::array<RecallDot, 4> recallDots (int historyIndex, int historySize)
{
    constexpr int numDots = 4;
    const auto index = historyIndex < 0 ? 0 : historyIndex;
    const auto size = historySize < 0 ? 0 : historySize;
    const auto lastWindowStart = size - numDots;
    const auto start = lastWindowStart < index ? (lastWindowStart < 0 ? 0 : lastWindowStart) : index;
    const auto active = index - start;
    const auto count = historySize - start; // negative, so nothing lit, without a history

    std::array<RecallDot, numDots> dots {};
    for (int i = 0; i < numDots; ++i)
        dots[static_cast<size_t> (i)] = i >= count ? RecallDot::empty : (i == active ? RecallDot::shown : RecallDot::entry);
    return dots;
}
} // namespace quenmara
