#pragma once

namespace quenmara
{
// How deeply outside text (deck and settings files, a host's state, presets) may nest
// arrays and objects, or elements. JUCE's JSON and XML readers recurse once per level and
// set no limit of their own, so a few kilobytes of brackets overflow the 512 KB stack a
// host gives its worker threads, and a few hundred kilobytes the main thread's. Our own
// files nest three levels deep (a deck: root, "ideas", card); the rest leaves room for keys
// a user adds. A text at the limit takes a small part of a 512 KB stack even in the
// sanitizer builds, whose frames are the largest (the fuzzers parse on such a stack).
// The Deck Builder page refuses decks beyond the same depth; a test holds the two equal.
inline constexpr int maxNestingDepth = 100;
} // namespace quenmara
