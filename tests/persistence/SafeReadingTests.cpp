// How outside text is measured and refused before JUCE's JSON and XML readers see it.
// The plug-in-level consequences (a refused deck, state, preset or settings file) are
// tested beside each of those; here the rules themselves, case by case.

#include <optional>

#include <gtest/gtest.h>

#include "SmallStack.h"
#include "persistence/NestingLimit.h"
#include "persistence/SafeJson.h"
#include "persistence/SafeXml.h"

namespace
{
// Text as a file reader hands it over: raw bytes, decoded (or not) the way JUCE decodes them.
juce::String fromBytes (const std::string& bytes)
{
    return juce::String::createStringFromData (bytes.data(), static_cast<int> (bytes.size()));
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// `levels` elements, each inside the one before.
juce::String nestedElements (int levels, const juce::String& innermost = {})
{
    return juce::String::repeatedString ("<a>", levels) + innermost + juce::String::repeatedString ("</a>", levels);
}
} // namespace

TEST (SafeJson, NestingIsCountedOutsideStringsAsJuceReadsThem)
{
    const std::pair<std::string, int> cases[] {
        { "", 0 },
        { "7", 0 },
        { "{}", 1 },
        { R"({"ideas":[{"id":"a","text":"b"}]})", 3 },
        { R"({"a":[1,{"b":[]}],"c":{}})", 4 },
        { R"(["[[[", "{{{"])", 1 },
        // JUCE's reader takes single-quoted strings too.
        { R"(['[[[', "]"])", 1 },
        // An escaped quote does not end a string; an escaped backslash does not escape it.
        { R"(["\"[[[", [[]]])", 3 },
        { R"(["\\", [[]]])", 3 },
        // Closers before openers never count below nothing; what is never closed still counts.
        { "]]]][[", 2 },
        { "[[[", 3 },
        { "[\"[[[", 1 },
        // JUCE decodes an overlong two-byte sequence into the ASCII character it spells:
        // 0xC1 0x9B is a "[" to its reader, so it is one here too, and 0xC0 0xA2 a quote.
        { repeated ("\xc1\x9b", 5) + repeated ("\xc1\x9d", 5), 5 },
        { "[\xc0\xa2[[[\"]", 1 },
    };

    for (const auto& [bytes, depth] : cases)
        EXPECT_EQ (quenmara::jsonNestingDepth (fromBytes (bytes)), depth) << bytes;
}

TEST (SafeJson, ATextNestedPastTheLimitNeverReachesTheReader)
{
    using quenmara::maxNestingDepth;
    const auto arrays = [] (int levels) { return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels); };

    const auto atLimit = quenmara::parseJsonWithinDepth (arrays (maxNestingDepth));
    ASSERT_TRUE (atLimit.has_value());
    EXPECT_TRUE (atLimit->isArray());

    // Deeper than the limit, and far deeper than a host thread's stack takes: refused, on
    // such a stack, before the reader could recurse.
    for (const auto levels : { maxNestingDepth + 1, 6000, 100000 })
    {
        std::optional<juce::var> parsed = juce::var ("not run");
        ASSERT_TRUE (quenmara::test::runOnHostThreadStack ([&] { parsed = quenmara::parseJsonWithinDepth (arrays (levels)); }));
        EXPECT_FALSE (parsed.has_value()) << levels;
    }

    const auto notJson = quenmara::parseJsonWithinDepth ("{not json");
    ASSERT_TRUE (notJson.has_value());
    EXPECT_TRUE (notJson->isVoid());
}

TEST (SafeXml, NestingIsCountedAsJuceReadsTheDocumentElement)
{
    const std::pair<juce::String, std::optional<int>> cases[] {
        { "<a/>", 1 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuenmaraPreset name=\"x\">\r\n  <PARAM id=\"mix\" value=\"0.5\"/>\r\n</QuenmaraPreset>\r\n", 2 },
        { "<!-- before --><a><b><c/></b><b></b></a>", 3 },
        // Markup inside attribute values, comments and CDATA is no element.
        { R"(<a x="<b><b>" y='<b/>'><!-- <b><b> --><![CDATA[<b><b>]]></a>)", 1 },
        { "<a><b/>text &amp; &LT; &#60; &#x3C;<b>&quot;</b></a>", 2 },
        // Any end tag ends the element the parser is in; the parser reads nothing after the
        // document element.
        { "<a><b></x></a><c><c><c></c></c></c>", 2 },
        { nestedElements (1000), 1000 },
        // What the parser reads in ways of its own is given up on.
        { "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", std::nullopt },
        { "<a><!DOCTYPE b></a>", std::nullopt },
        { "<a><!ENTITY e \"x\"></a>", std::nullopt },
        { "<a>&e;</a>", std::nullopt },
        { "<a x=\"&e;\"/>", std::nullopt },
        { "<a>&<a><a><a>;</a>", std::nullopt },   // the parser would read the entity's name as elements
        { "<a>&#;</a>", std::nullopt },
        { "<a>&#1234567890123;</a>", std::nullopt },
        { "<a><?x?>b</a>", std::nullopt },
        { "<a x=\"1\" \"y\"><a><a></a>", std::nullopt },
        { "<a x=1/>", std::nullopt },
        { "< a/>", std::nullopt },
        { "<a>", std::nullopt },
        { "<a x=\"1/>", std::nullopt },
        { "<a><!-- unclosed</a>", std::nullopt },
        { "text only", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ (quenmara::xmlNestingDepth (text), depth) << text;
}

// JUCE 7.0.5 expands the entities of a DOCTYPE, and one that names itself (or a chain that
// comes back round) recurses until the stack is gone, whatever its size. (Its reader finds
// the name inside an entity's text at an offset given by the entity's place among the
// DTD's words, hence the padding in front of each "&".) A few dozen bytes must come back
// refused.
TEST (SafeXml, DeclarationsAndDeepTextsAreRefusedLikeTextThatDoesNotParse)
{
    using quenmara::maxNestingDepth;
    const juce::String refused[] {
        "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e \"x&f;\"><!ENTITY f \"xxxx&e;\">]><a x=\"&e;\"/>",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x&e;\">]><a><b>&e;</b></a>",
        "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a>&e;</a>",
        nestedElements (maxNestingDepth + 1),
        nestedElements (2000),
        nestedElements (30000),
    };

    for (const auto& text : refused)
    {
        bool parsed = true;
        ASSERT_TRUE (quenmara::test::runOnHostThreadStack ([&] { parsed = quenmara::parseXmlText (text) != nullptr; }));
        EXPECT_FALSE (parsed) << text.substring (0, 80);
    }

    const auto atLimit = quenmara::parseXmlText (nestedElements (maxNestingDepth - 1, "<PARAM/>"));
    ASSERT_NE (atLimit, nullptr);
    EXPECT_EQ (atLimit->getTagName(), "a");
}
