#include "SafeXml.h"

namespace quenmara
{
namespace
{
    // Instructions ("<?...?>") before the document element are skipped safely; the
    // parser's trouble starts inside it, where its skip of an instruction and its
    // reading of text disagree and hand the same place back and forth. The document
    // element opens with the first "<" that starts a name.
    bool hasInstructionInsideElements (const juce::String& text)
    {
        for (auto open = text.indexOfChar ('<'); open >= 0; open = text.indexOfChar (open + 1, '<'))
        {
            const auto next = text[open + 1];
            if (juce::CharacterFunctions::isLetter (next) || next == '_' || next == ':')
                return text.indexOf (open, "<?") >= 0;
        }
        return false;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (hasInstructionInsideElements (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlBlob (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // JUCE's, as copyXmlToBinary writes it

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    // As getXmlFromBinary does: the declared length, or as much as is there.
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    const auto length = juce::jmin (sizeInBytes - 8, declared);
    const auto* text = static_cast<const char*> (data) + 8;

    // The parser steps over a byte that is not UTF-8 by its lead bits alone: a stray
    // 0xFF at the end walks it past the end of the text into whatever memory follows.
    if (length <= 0 || ! juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    return parseXmlText (juce::String::fromUTF8 (text, length));
}
} // namespace quenmara
