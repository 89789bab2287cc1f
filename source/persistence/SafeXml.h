#pragma once

#include <memory>
#include <optional>

#include <juce_core/juce_core.h>

namespace quenmara
{
// JUCE's XML parser, kept away from the texts it cannot survive. States and presets come
// from outside (a host's session, a file anyone may have edited), and JUCE 7.0.5's parser
// reads past the end of a text that is not valid UTF-8, never returns from a processing
// instruction inside an element that is followed by text ("<a><?x?>b"), expands the
// entities of a DOCTYPE until an entity that names itself has used up the stack, and
// recurses once per level of nesting. Nothing we write holds any of these, so such texts
// are refused like any other text that does not parse.

// How deeply the document element of an XML text nests, read the way JUCE's parser reads
// it; nothing for a text that holds more than we write and JUCE reads safely: a DOCTYPE
// or other declaration, an entity reference other than the predefined and numeric ones,
// an instruction inside the document element, or markup that parser would read some
// other way than a well-formed document.
std::optional<int> xmlNestingDepth (const juce::String& text);

// The document element of an XML text, or null.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// The same for the XML inside JUCE's plug-in state framing (what
// AudioProcessor::copyXmlToBinary writes and getXmlFromBinary reads), read as that does.
std::unique_ptr<juce::XmlElement> parseXmlBlob (const void* data, int sizeInBytes);
} // namespace quenmara
