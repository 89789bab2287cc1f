/*
 * Breaks text into measured pieces and packs them into lines no wider than a limit. messageLines
 * runs the whole chain: it keeps the lines that fit, cuts paths with pathParts and prose with
 * words, passes both through splitOverwide and lays them out with greedy or narrowest. A Line
 * holds indices and no text, so textOf must get the same pieces the lines were made from. Nothing
 * is stored between calls.
 */
#include "TextWrap.h"

namespace quenmara::textwrap
{
namespace
{
bool isSeparator (juce::juce_wchar c) { return c == '/' || c == '\\'; }

bool looksLikePath (const juce::String& line)
{
    // Judges by the start alone: "/usr/lib", "~/a" and "C:\a" count, "a/b" does not. The length
    // test comes first so that t[2] exists.
    const auto t = line.trim();
    return t.startsWithChar ('/') || t.startsWith ("~/") || t.startsWith ("\\\\")
           || (t.length() > 2 && juce::CharacterFunctions::isLetter (t[0]) && t[1] == ':' && isSeparator (t[2]));
}

// Splits `text` into runs of at most `capacity` in width, each as long as it can be.
std::vector<Piece> characterRuns (const juce::String& text, const juce::Font& font, float capacity, bool spaceBefore)
{
    std::vector<Piece> runs;
    juce::String run;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto longer = run + juce::String::charToString (*p);
        // The run must hold something before it is closed, so a single character wider than the
        // capacity still forms a run of its own. runs.empty() is read before the push, which gives
        // the space to the first run alone.
        if (run.isNotEmpty() && font.getStringWidthFloat (longer) > capacity)
        {
            runs.push_back ({ run, font.getStringWidthFloat (run), runs.empty() && spaceBefore });
            run = juce::String::charToString (*p);
        }
        else
        {
            run = longer;
        }
    }

    if (run.isNotEmpty())
        runs.push_back ({ run, font.getStringWidthFloat (run), runs.empty() && spaceBefore });
    return runs;
}
} // namespace

std::vector<Piece> words (const juce::String& text, const juce::Font& font)
{
    std::vector<Piece> pieces;
    for (const auto& word : juce::StringArray::fromTokens (text, " \t", {}))
        if (word.isNotEmpty())
            pieces.push_back ({ word, font.getStringWidthFloat (word), ! pieces.empty() });
    return pieces;
}

// "/usr/lib/x" becomes "/", "usr/", "lib/", "x"; joined again, the parts give the path unchanged.
// Text without a separator comes back as one part, which splitOverwide relies on for long words.
std::vector<Piece> pathParts (const juce::String& path, const juce::Font& font)
{
    std::vector<Piece> pieces;
    juce::String part;

    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
    {
        part += juce::String::charToString (*p);
        if (isSeparator (*p))
        {
            pieces.push_back ({ part, font.getStringWidthFloat (part), false });
            part.clear();
        }
    }

    if (part.isNotEmpty())
        pieces.push_back ({ part, font.getStringWidthFloat (part), false });
    return pieces;
}

std::vector<Piece> splitOverwide (const std::vector<Piece>& pieces, const juce::Font& font, float capacity)
{
    std::vector<Piece> result;

    for (const auto& piece : pieces)
    {
        if (piece.width <= capacity)
        {
            result.push_back (piece);
            continue;
        }

        // A path inside prose breaks more readably after its separators.
        auto parts = pathParts (piece.text, font);
        if (! parts.empty())
            parts.front().spaceBefore = piece.spaceBefore;

        for (const auto& part : parts)
        {
            if (part.width <= capacity)
            {
                result.push_back (part);
                continue;
            }

            for (auto& run : characterRuns (part.text, font, capacity, part.spaceBefore))
                result.push_back (std::move (run));
        }
    }

    return result;
}

float widestPiece (const std::vector<Piece>& pieces)
{
    float widest = 0.0f;
    for (const auto& p : pieces)
        widest = juce::jmax (widest, p.width);
    return widest;
}

float widestLine (const Lines& lines)
{
    float widest = 0.0f;
    for (const auto& l : lines)
        widest = juce::jmax (widest, l.width);
    return widest;
}

juce::String textOf (const std::vector<Piece>& pieces, const Line& line)
{
    juce::String text;
    for (auto i = line.begin; i < line.end; ++i)
    {
        // The space before a line's first piece is left out, matching greedy, which does not count
        // it in the width either.
        if (i > line.begin && pieces[i].spaceBefore)
            text << ' ';
        text << pieces[i].text;
    }
    return text;
}

Lines greedy (const std::vector<Piece>& pieces, float spaceWidth, float capacity)
{
    Lines lines;

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const auto& piece = pieces[i];

        if (! lines.empty())
        {
            auto& line = lines.back();
            // With a space of 5 and a capacity of 80, widths 30, 40, 50 give 30 + 5 + 40 = 75 on
            // the first line; 5 + 50 more would make 130, so the third piece opens a new line.
            const auto joined = line.width + (piece.spaceBefore ? spaceWidth : 0.0f) + piece.width;
            if (joined <= capacity)
            {
                line.end = i + 1;
                line.width = joined;
                continue;
            }
        }

        lines.push_back ({ i, i + 1, piece.width });
    }

    return lines;
}

Lines narrowest (const std::vector<Piece>& pieces, float spaceWidth, float capacity, int maxLines)
{
    const auto fits = [&] (float c) { return (int) greedy (pieces, spaceWidth, c).size() <= maxLines; };

    auto low = widestPiece (pieces);
    if (pieces.empty() || maxLines < 1 || low > capacity || ! fits (capacity))
        return {};

    if (fits (low))
        return greedy (pieces, spaceWidth, low);

    // The line count only falls as the lines widen, so halving the interval finds the
    // narrowest width that still fits; a hundredth of a unit is far below a pixel.
    auto high = capacity;
    while (high - low > 0.01f)
    {
        // Throughout, high fits and low does not, so high is the one to return. Four words of 30
        // with spaces of 10, in 120 units and two lines, wrap greedily as 110 and 30; the search
        // closes in on 70 and gives two lines of 70.
        const auto middle = 0.5f * (low + high);
        (fits (middle) ? high : low) = middle;
    }

    return greedy (pieces, spaceWidth, high);
}

juce::StringArray messageLines (const juce::String& message, const juce::Font& font, float maxWidth)
{
    juce::StringArray result;
    const auto spaceWidth = font.getStringWidthFloat (" ");

    for (const auto& paragraph : juce::StringArray::fromLines (message))
    {
        // An empty line has no width and is kept here, so blank lines in a message survive.
        if (font.getStringWidthFloat (paragraph) <= maxWidth)
        {
            result.add (paragraph);
            continue;
        }

        if (looksLikePath (paragraph))
        {
            const auto pieces = splitOverwide (pathParts (paragraph.trim(), font), font, maxWidth);
            for (const auto& line : greedy (pieces, 0.0f, maxWidth))
                result.add (textOf (pieces, line));
            continue;
        }

        const auto pieces = splitOverwide (words (paragraph, font), font, maxWidth);
        // Greedy packing finds the fewest lines for this width; narrowest then evens them out
        // without adding one.
        const auto lineCount = (int) greedy (pieces, spaceWidth, maxWidth).size();
        for (const auto& line : narrowest (pieces, spaceWidth, maxWidth, lineCount))
            result.add (textOf (pieces, line));
    }

    return result;
}
} // namespace quenmara::textwrap
