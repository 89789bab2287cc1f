#pragma once

#include <memory>

#include <juce_core/juce_core.h>

namespace quenmara
{
// JUCE's XML parser, kept away from the texts it cannot survive. States and presets come
// from outside (a host's session, a file anyone may have edited), and JUCE 7.0.5's parser
// reads past the end of a text that is not valid UTF-8 and never returns from a processing
// instruction inside an element that is followed by text ("<a><?x?>b"). Neither occurs in
// anything we write, so such texts are refused like any other text that does not parse.

// The document element of an XML text, or null.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// The same for the XML inside JUCE's plug-in state framing (what
// AudioProcessor::copyXmlToBinary writes and getXmlFromBinary reads), read as that does.
std::unique_ptr<juce::XmlElement> parseXmlBlob (const void* data, int sizeInBytes);
} // namespace quenmara
