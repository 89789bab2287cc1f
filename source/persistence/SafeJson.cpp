/*
 * Measures bracket nesting in one flat loop, so that a text nested too deeply is turned away
 * before JUCE's recursive parser starts on it.
 */
#include "SafeJson.h"

namespace quenmara
{
int jsonNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\' && ! p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }

    return deepest;
}

std::optional<juce::var> parseJsonWithinDepth (const juce::String& text)
{
    if (jsonNestingDepth (text) > maxNestingDepth)
        return std::nullopt;

    return juce::JSON::parse (text);
}
} // namespace quenmara
