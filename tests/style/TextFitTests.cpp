/*
 * Tests how text is broken into lines and fitted to an area, from bare arithmetic up to real
 * fonts. The TextWrap tests run the line breakers on invented widths, then messageLines on a
 * measured serif font. The CardTextFit tests first hold every card on every panel size to the same
 * rules, then check which step, squeezing, shrinking or cutting, a given length of text reaches.
 * Those last outcomes depend on the font's metrics, so a change of font, kerning or area can move
 * a text to another step.
 */
#include <gtest/gtest.h>

#include "style/CardTextFit.h"
#include "style/QuenmaraLookAndFeel.h"
#include "style/TextWrap.h"

namespace textwrap = quenmara::textwrap;
namespace cardtext = quenmara::cardtext;

namespace
{
// Pieces of made-up widths joined by spaces, so that line breaking can be followed
// by hand.
std::vector<textwrap::Piece> pieces (std::initializer_list<float> widths)
{
    // The third field is read before the piece is added, so it is false for the first piece only:
    // widths 3, 3 give { "0", 3, false } and { "1", 3, true }.
    std::vector<textwrap::Piece> result;
    for (auto w : widths)
        result.push_back ({ juce::String ((int) result.size()), w, ! result.empty() });
    return result;
}

// Reduces each line to its piece indices, `end` excluded, so that results compare as plain pairs:
// { 0, 2 } holds pieces 0 and 1.
std::vector<std::pair<size_t, size_t>> ranges (const textwrap::Lines& lines)
{
    std::vector<std::pair<size_t, size_t>> result;
    for (const auto& line : lines)
        result.emplace_back (line.begin, line.end);
    return result;
}

// Splits at spaces only, so punctuation stays attached to its word, which the cut-word check below
// relies on.
juce::StringArray wordsOf (const juce::String& text)
{
    return juce::StringArray::fromTokens (text, " ", {});
}

const juce::String longCard ("Bounce the whole arrangement to one track, then print a second version with only the echoes left in; "
                             "let that version choose the next verse, the drum fill and whoever is allowed to sing the last chorus "
                             "alone tonight");
} // namespace

TEST (TextWrap, GreedyAndNarrowestLines)
{
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    constexpr float space = 1.0f;

    // `maxLines` goes to narrowest() alone; greedy() uses as many lines as it needs. An empty
    // `narrowest` means no layout is expected, because the lines run out, a piece is too wide or
    // there are no pieces.
    struct Case { const char* what; std::vector<textwrap::Piece> pieces; float capacity; int maxLines; Ranges greedy, narrowest; };
    // The capacity is inclusive: 3 + 1 + 3 = 7 fits in 7 but not in 6.5. In "no lone word" greedy
    // fills 4 + 1 + 4 + 1 + 4 = 14 and leaves the 1 alone, while narrowest gets by with lines of 9
    // and 6.
    const Case cases[] {
        { "all on one line", pieces ({ 3, 3 }), 7, 1, { { 0, 2 } }, { { 0, 2 } } },
        { "the space counts", pieces ({ 3, 3 }), 6.5f, 2, { { 0, 1 }, { 1, 2 } }, { { 0, 1 }, { 1, 2 } } },
        // Greedy leaves the short word alone under a full line; narrowest evens them out.
        { "no lone word", pieces ({ 4, 4, 4, 1 }), 14, 2, { { 0, 3 }, { 3, 4 } }, { { 0, 2 }, { 2, 4 } } },
        { "more lines than allowed", pieces ({ 5, 5, 5 }), 6, 2, { { 0, 1 }, { 1, 2 }, { 2, 3 } }, {} },
        { "a piece wider than a line", pieces ({ 2, 9, 2 }), 8, 5, { { 0, 1 }, { 1, 2 }, { 2, 3 } }, {} },
        { "nothing to set", {}, 10, 5, {}, {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ranges (textwrap::greedy (c.pieces, space, c.capacity)), c.greedy) << c.what;
        EXPECT_EQ (ranges (textwrap::narrowest (c.pieces, space, c.capacity, c.maxLines)), c.narrowest) << c.what;
    }
}

TEST (TextWrap, MessagesBreakWhereAReaderWould)
{
    const auto font = QuenmaraLookAndFeel::serif (15.0f, false);
    const juce::String path ("/home/producer/.local/share/Corvanthe Audio/Quenmara/QuenmaraIdeas.json");
    const juce::String deepPath ("/home/producer/Music/Sessions/2026/Spring/Long Project Names Are Common/Backups/"
                                 "Decks/Imported/QuenmaraIdeas-2026-03-14.json");
    const auto width = [&] (const juce::String& s) { return font.getStringWidthFloat (s); };
    // Derived from the path's own width, so the path fits with 10 to spare whatever the font
    // measures, and the longer deepPath does not.
    const auto maxWidth = width (path) + 10.0f;

    // Lines of their own that fit stay as they are, the shortest ("to:") included.
    const auto warning = "Could not import the deck:\nThe deck was loaded but could not be written to:\n" + path;
    EXPECT_EQ (textwrap::messageLines (warning, font, maxWidth), juce::StringArray::fromLines (warning));

    // A path too long for a line breaks after its separators, and only there.
    const auto pathLines = textwrap::messageLines ("Could not read:\n" + deepPath, font, maxWidth);
    // One line for the message and at least two for the path; otherwise the loop below would have
    // no break to check.
    ASSERT_GT (pathLines.size(), 2);
    EXPECT_EQ (pathLines[0], "Could not read:");
    juce::String rejoined;
    for (int i = 1; i < pathLines.size(); ++i)
    {
        EXPECT_LE (width (pathLines[i]), maxWidth) << pathLines[i];
        // The last piece is exempt, since it ends with the file name and not a separator.
        if (i + 1 < pathLines.size())
            EXPECT_TRUE (pathLines[i].endsWithChar ('/')) << pathLines[i];
        rejoined << pathLines[i];
    }
    // Joined without any filler, so a break may neither add a hyphen or space nor drop a
    // character.
    EXPECT_EQ (rejoined, deepPath);

    // Prose too long for a line goes into even lines: no lone word at the end.
    const juce::String prose ("The deck could not be loaded because one of its cards has an id that another card already uses, "
                              "so nothing was changed");
    const auto proseLines = textwrap::messageLines (prose, font, 300.0f);
    ASSERT_GT (proseLines.size(), 1);
    // A break in prose replaces exactly one space, unlike a break in a path.
    EXPECT_EQ (proseLines.joinIntoString (" "), prose);
    for (const auto& line : proseLines)
    {
        EXPECT_LE (width (line), 300.0f) << line;
        // If the first line is 280 wide, each line must be wider than 168, so a short last word on
        // its own fails.
        EXPECT_GT (width (line), 0.6f * width (proseLines[0])) << line;
    }

    // An endless word, as a broken or hostile file may hold, is cut to the width
    // rather than widening the box past the screen.
    const auto endless = juce::String::repeatedString ("X", 3000);
    const auto endlessLines = textwrap::messageLines ("Bad id: " + endless, font, maxWidth);
    // Spaces are removed on both sides because a break may swallow the one after "id:"; each other
    // character must survive in order.
    EXPECT_EQ (endlessLines.joinIntoString ("").removeCharacters (" "), ("Bad id: " + endless).removeCharacters (" "));
    for (const auto& line : endlessLines)
        EXPECT_LE (width (line), maxWidth);
}

TEST (CardTextFit, NeverBreaksInsideAWordAndStaysInsideTheTextArea)
{
    // The card display's text area and card font at the editor's smallest, default
    // and largest size.
    struct Panel { const char* name; float width, height, fontHeight; };
    // The first font height comes to about 40.1. The name only labels failures.
    const Panel panels[] {
        { "960", 422, 209, 0.102f * 393 },
        { "1200", 556, 307, 46 },
        { "1680", 823, 504, 46 },
    };

    // A new card must not end in an ellipsis of its own, or the check that ties `cut` to the last
    // line would fail for it uncut.
    const char* cards[] {
        "Mute it",
        "Print a second version of the chorus",
        "VERSIONING VERSIONING VERSIONING VERSIONING VERSIONING VERSIONING VERSIONING",
        "Take the loudest sound in the mix, reverse its echo, then let the repeats decide where the next verse begins and who sings it",
        longCard.toRawUTF8(),
        "Supercalifragilisticexpialidociouslyunrepeatablereverberationsofthedistantpast",
    };

    for (const auto& panel : panels)
    {
        auto font = QuenmaraLookAndFeel::serif (panel.fontHeight, false);
        // Kerning widens every line, so it has to be set before fitting.
        font.setExtraKerningFactor (0.01f);

        for (const auto* card : cards)
        {
            const auto text = juce::String (card).toUpperCase();
            const auto fit = cardtext::fit (text, font, panel.width, panel.height);
            const auto where = juce::String (panel.name) + ": " + card;

            // Fatal, because the last line is indexed below.
            ASSERT_FALSE (fit.lines.isEmpty()) << where;
            EXPECT_LE (fit.lines.size(), cardtext::maxLines) << where;
            // Lines stack at the full font height: at 46, six lines take 276 of the 307 available,
            // and seven would need 322.
            EXPECT_LE ((float) fit.lines.size() * fit.font.getHeight(), panel.height + 0.01f) << where;
            EXPECT_GE (fit.font.getHeight(), cardtext::smallestFontFraction * panel.fontHeight - 0.01f) << where;
            EXPECT_GE (fit.font.getHorizontalScale(), cardtext::minHorizontalScale - 0.01f) << where;
            for (const auto& line : fit.lines)
                EXPECT_LE (fit.font.getStringWidthFloat (line), panel.width + 0.5f) << where << " / " << line;

            EXPECT_EQ (fit.cut, fit.lines[fit.lines.size() - 1].endsWith (cardtext::ellipsis())) << where;

            // Whole words, in order; only a cut card may end early, and only a word too
            // long for a line of its own is ever shortened.
            const auto words = wordsOf (text);
            auto shown = wordsOf (fit.lines.joinIntoString (" "));
            if (fit.cut)
            {
                // Takes off the ellipsis, counted as one character. "VERSE…" becomes "VERSE"; an
                // ellipsis standing alone becomes empty and is removed, so that it isn't compared
                // with a real word.
                auto last = shown[shown.size() - 1].dropLastCharacters (1);
                shown.set (shown.size() - 1, last);
                if (last.isEmpty())
                    shown.remove (shown.size() - 1);
            }
            // Fatal, because `words` is indexed by positions in `shown` below.
            ASSERT_LE (shown.size(), words.size()) << where;
            for (int i = 0; i < shown.size(); ++i)
            {
                // Also true when only punctuation was dropped: "ECHO" shown for "ECHO," differs
                // from its source and passes as a prefix. If the last word of a cut card still has
                // its comma, it equals its source, goes to the other branch and fails against the
                // trimmed word, so an ellipsis may not follow a comma, semicolon or colon.
                const auto isCutWord = fit.cut && i == shown.size() - 1 && shown[i] != words[i];
                if (isCutWord)
                    EXPECT_TRUE (words[i].startsWith (shown[i].trimCharactersAtEnd (",;:"))) << where;
                else
                    EXPECT_EQ (shown[i], words[i].trimCharactersAtEnd (fit.cut && i == shown.size() - 1 ? ",;:" : "")) << where;
            }
            // The loop compares only the words shown, so without this a missing tail would pass
            // unnoticed.
            if (! fit.cut)
                EXPECT_EQ (shown, words) << where;
        }
    }
}

TEST (CardTextFit, SqueezesThenShrinksThenCuts)
{
    // The default size's text area; each card longer than the one before.
    auto font = QuenmaraLookAndFeel::serif (46.0f, false);
    font.setExtraKerningFactor (0.01f);
    // Captures `font` by reference, so it measures with the kerning set above.
    const auto fitOf = [&] (const juce::String& text) { return cardtext::fit (text.toUpperCase(), font, 556, 307); };

    const auto shortCard = fitOf ("Mute it");
    EXPECT_EQ (shortCard.lines, juce::StringArray ("MUTE IT"));
    EXPECT_FLOAT_EQ (shortCard.font.getHeight(), 46.0f);
    EXPECT_FLOAT_EQ (shortCard.font.getHorizontalScale(), 1.0f);

    // Each step only where the one before is not enough.
    struct Case { const char* what; juce::String text; bool squeezed, smaller, cut; };
    // The flags add up: a text that needs a smaller font is expected to be squeezed as well, and a
    // cut one to be both.
    const Case cases[] {
        { "fits as it is", "Print a second version of the chorus", false, false, false },
        { "squeezed", "Take the loudest sound in the mix, reverse its echo, then let the repeats decide where the next verse begins and who sings it", true, false, false },
        { "smaller", "Take the loudest sound in the mix, reverse its echo, then let the repeats decide where the next verse begins, who sings it "
                     "and which of the old takes comes back", true, true, false },
        { "cut", longCard, true, true, true },
        { "one endless word", juce::String::repeatedString ("ECHO", 40), true, true, true },
    };

    for (const auto& c : cases)
    {
        const auto fit = fitOf (c.text);
        EXPECT_EQ (fit.font.getHorizontalScale() < 1.0f, c.squeezed) << c.what;
        EXPECT_EQ (fit.font.getHeight() < 46.0f, c.smaller) << c.what;
        EXPECT_EQ (fit.cut, c.cut) << c.what;
        // Cutting is the last resort, so a cut text must already be at the smallest height
        // allowed.
        if (c.cut)
            EXPECT_FLOAT_EQ (fit.font.getHeight(), 46.0f * cardtext::smallestFontFraction) << c.what;
    }
}
