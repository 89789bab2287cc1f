#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

// Line breaking for the texts the editor sets itself (cards, dialog messages).
// JUCE's fitted text splits a line wherever the width runs out, inside a word too;
// these helpers only ever break between pieces that may stand on lines of their own.
namespace quenmara::textwrap
{
// A stretch of text that is never broken: a word, or a part of a file path up to
// and including its separator.
struct Piece
{
    juce::String text;
    float width = 0.0f;
    // Whether a space joins it to the piece before, when both share a line.
    bool spaceBefore = false;
};

struct Line
{
    size_t begin = 0, end = 0; // pieces [begin, end)
    float width = 0.0f;
};

using Lines = std::vector<Line>;

// The words of a line of prose, measured in `font`; runs of spaces count as one.
std::vector<Piece> words (const juce::String& text, const juce::Font& font);

// A file path in parts that end just after each '/' or '\', so that a break keeps
// the separator at the end of the line it leaves.
std::vector<Piece> pathParts (const juce::String& path, const juce::Font& font);

// Pieces wider than `capacity` cut into runs of characters that fit, for texts where
// a break inside an endless word beats a box wider than the screen.
std::vector<Piece> splitOverwide (const std::vector<Piece>&, const juce::Font& font, float capacity);

float widestPiece (const std::vector<Piece>&);
float widestLine (const Lines&);
juce::String textOf (const std::vector<Piece>&, const Line&);

// As many pieces on each line as `capacity` holds. A piece wider than that gets a
// line of its own, and sticks out.
Lines greedy (const std::vector<Piece>&, float spaceWidth, float capacity);

// The wrap of at most `maxLines` lines with the narrowest lines, no wider than
// `capacity`: the lines come out evenly long, never one word under a long line.
// Empty when the pieces do not go into that many lines of that width.
Lines narrowest (const std::vector<Piece>&, float spaceWidth, float capacity, int maxLines);

// A message for a box at most `maxWidth` wide: each of its own lines stays whole
// where it fits; longer prose goes into lines of even length, and a file path is
// broken after a separator.
juce::StringArray messageLines (const juce::String& message, const juce::Font& font, float maxWidth);
} // namespace quenmara::textwrap
