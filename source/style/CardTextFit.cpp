#include "CardTextFit.h"

#include <cmath>

#include "TextWrap.h"

namespace quenmara::cardtext
{
namespace
{
using textwrap::Piece;

int linesThatFit (float height, float lineHeight)
{
    return juce::jlimit (1, maxLines, (int) std::floor (height / lineHeight));
}

// The lines in `font`, squeezed together just enough for the widest to fit.
Fit setIn (juce::StringArray lines, const juce::Font& font, float width, bool cut)
{
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidthFloat (line));

    // Half a unit over is the difference between words measured one by one and the
    // line measured whole; squeezing every letter of the line for it would show.
    const auto scale = widest > width + 0.5f ? width / widest : 1.0f;
    return { std::move (lines), font.withHorizontalScale (scale), cut };
}

// The longest start of `word` that leaves room for the ellipsis within `capacity`.
juce::String cutWord (const juce::String& word, const juce::Font& font, float capacity)
{
    const auto room = capacity - font.getStringWidthFloat (ellipsis());
    auto length = word.length();
    while (length > 0 && font.getStringWidthFloat (word.substring (0, length)) > room)
        --length;
    return word.substring (0, length);
}

// The words of `line` that fit before an ellipsis, or the cut-down first word when
// not even that one does.
juce::String lastLineBeforeEllipsis (const std::vector<Piece>& pieces, const textwrap::Line& line,
                                     const juce::Font& font, float spaceWidth, float capacity)
{
    const auto room = capacity - font.getStringWidthFloat (ellipsis());
    juce::String text;
    auto width = 0.0f;

    for (auto i = line.begin; i < line.end; ++i)
    {
        const auto gap = i > line.begin && pieces[i].spaceBefore ? spaceWidth : 0.0f;
        if (width + gap + pieces[i].width > room)
            break;

        if (gap > 0.0f)
            text << ' ';
        text << pieces[i].text;
        width += gap + pieces[i].width;
    }

    if (text.isEmpty())
        text = cutWord (pieces[line.begin].text, font, capacity);

    // "VERSE,..." reads as a stumble; the ellipsis says enough on its own.
    return text.trimCharactersAtEnd (",;:") + ellipsis();
}
} // namespace

juce::String ellipsis()
{
    return juce::String::charToString ((juce::juce_wchar) 0x2026);
}

Fit fit (const juce::String& text, const juce::Font& font, float width, float height)
{
    const auto pieces = textwrap::words (text, font);
    if (pieces.empty() || ! (width > 0.0f) || ! (height > 0.0f))
        return { {}, font, false };

    // Every width is measured once in the full-size font: glyph advances grow in
    // proportion to the height, so a smaller font simply has proportionally more room.
    const auto spaceWidth = font.getStringWidthFloat (" ");
    const auto steps = juce::roundToInt ((1.0f - smallestFontFraction) / fontStep);

    for (int step = 0; step <= steps; ++step)
    {
        const auto fraction = 1.0f - (float) step * fontStep;
        const auto sized = font.withHeight (font.getHeight() * fraction);
        const auto allowed = linesThatFit (height, sized.getHeight());
        const auto natural = width / fraction;

        // Unsqueezed where the text goes into the lines there are, then squeezed only as
        // far as it has to be; either way with lines as even as they come.
        auto lines = textwrap::greedy (pieces, spaceWidth, natural);
        if (textwrap::widestPiece (pieces) <= natural && (int) lines.size() <= allowed)
            lines = textwrap::narrowest (pieces, spaceWidth, natural, (int) lines.size());
        else
            lines = textwrap::narrowest (pieces, spaceWidth, natural / minHorizontalScale, allowed);

        if (lines.empty())
            continue;

        juce::StringArray texts;
        for (const auto& line : lines)
            texts.add (textwrap::textOf (pieces, line));
        return setIn (texts, sized, width, false);
    }

    // Too long even in the smallest font: as much as fits, and the ellipsis.
    const auto sized = font.withHeight (font.getHeight() * smallestFontFraction);
    const auto allowed = linesThatFit (height, sized.getHeight());
    const auto capacity = width / (smallestFontFraction * minHorizontalScale);
    const auto lines = textwrap::greedy (pieces, spaceWidth, capacity);

    juce::StringArray texts;
    for (const auto& line : lines)
    {
        if (texts.size() == allowed - 1 || line.width > capacity)
        {
            texts.add (lastLineBeforeEllipsis (pieces, line, font, spaceWidth, capacity));
            break;
        }
        texts.add (textwrap::textOf (pieces, line));
    }

    return setIn (texts, sized, width, true);
}
} // namespace quenmara::cardtext
