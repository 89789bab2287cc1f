#pragma once

#include <optional>

#include <juce_core/juce_core.h>

#include "NestingLimit.h"

namespace quenmara
{
// The deepest nesting of arrays and objects in a JSON text, counted outside strings as
// JUCE's reader reads them: between double or single quotes, a backslash taking the next
// character with it, every character decoded as that reader decodes it.
int jsonNestingDepth (const juce::String& text);

// JUCE's JSON reader, kept away from what it cannot survive: nothing for a text nested
// deeper than maxNestingDepth, else what the reader makes of it (void when it is no JSON).
std::optional<juce::var> parseJsonWithinDepth (const juce::String& text);
} // namespace quenmara
