#pragma once

#include <juce_graphics/juce_graphics.h>

// How a card's text is set into the card display's text area.
namespace quenmara::cardtext
{
// Up to five lines, each squeezed no narrower than 72 % of its natural width:
// beyond that capitals stop reading as letters.
inline constexpr int maxLines = 5;
inline constexpr float minHorizontalScale = 0.72f;
// Where squeezing is not enough the font gets smaller, in steps of 5 %, to no
// less than 70 % of its size, which keeps a card readable from a step back.
inline constexpr float fontStep = 0.05f;
inline constexpr float smallestFontFraction = 0.7f;

struct Fit
{
    juce::StringArray lines;
    // At the height and horizontal scale the lines are set in; lines are one font
    // height apart.
    juce::Font font;
    // The text did not fit even at the smallest size: the last line ends with an
    // ellipsis.
    bool cut = false;
};

// Breaks only between words; a word wider than a whole line at the smallest size is
// the one thing ever cut short, with the ellipsis at its end.
Fit fit (const juce::String& text, const juce::Font& font, float width, float height);

// The character that ends a cut card.
juce::String ellipsis();
} // namespace quenmara::cardtext
