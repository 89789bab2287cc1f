#pragma once

namespace quenmara
{
// How deeply outside text (deck and settings files, a host's state, presets) may nest
// arrays and objects, or elements. JUCE's JSON and XML readers recurse once per level and
// set no limit of their own, so a few kilobytes of brackets overflow the 512 KB stack a
// host gives its worker threads, and a few hundred kilobytes the main thread's. Our own
// files nest three levels deep (a deck: root, "ideas", card); the rest leaves room for keys
// a user adds. The sanitizer builds have the largest frames: there a text at the limit
// took at most 28 KB of stack as JSON and 68 KB as XML, the XML reader giving out at about
// 260 levels on 512 KB (the fuzzers read every input on such a stack).
// The Deck Builder page refuses decks beyond the same depth; a test holds the two equal.
inline constexpr int maxNestingDepth = 32;
} // namespace quenmara
