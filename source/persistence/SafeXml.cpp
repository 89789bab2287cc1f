#include "SafeXml.h"

#include <cstring>

#include "NestingLimit.h"

namespace quenmara
{
namespace
{
    using Text = juce::String::CharPointerType;

    // JUCE's own rule for a character of a tag or attribute name (juce_XmlDocument.cpp),
    // so that every name here ends where the parser's ends.
    bool isNameCharacter (juce::juce_wchar c) noexcept
    {
        static constexpr juce::uint32 belowCode160[] { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
        const auto code = static_cast<juce::uint32> (c);
        if (code < 160)
            return (belowCode160[code >> 5] & (1u << (code & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Walks a text the way JUCE's parser walks it (the same decoding, the same white space,
    // the same ends of names, comments and sections) and keeps count of open elements, without
    // recursing itself. Wherever the parser would carry on in a way of its own (its recovery
    // from a malformed tag, a declaration, an entity it looks up until the next ";"), the
    // count could part from the parser's, so the text is given up instead.
    class XmlWalk
    {
    public:
        explicit XmlWalk (const juce::String& text) : at (text.getCharPointer()) {}

        std::optional<int> depthOfDocumentElement()
        {
            if (! skipPrologue())
                return std::nullopt;

            // The parser reads nothing after the document element.
            do
            {
                if (! readStartTag() || (depth > 0 && ! readContentUpToNextStartTag()))
                    return std::nullopt;
            } while (depth > 0);

            return deepest;
        }

    private:
        bool startsWith (const char* ascii) const noexcept
        {
            return at.compareUpTo (juce::CharPointer_ASCII (ascii), static_cast<int> (std::strlen (ascii))) == 0;
        }

        bool skipPast (const char* ascii) noexcept
        {
            const auto found = at.indexOf (juce::CharPointer_ASCII (ascii));
            if (found < 0)
                return false;

            at += found + static_cast<int> (std::strlen (ascii));
            return true;
        }

        bool isAtStartTag() const noexcept { return *at == '<' && isNameCharacter (at[1]); }

        // White space, comments and instructions (the XML declaration among them) may come
        // first; a DOCTYPE is refused, and with it every entity it could declare.
        bool skipPrologue() noexcept
        {
            for (;;)
            {
                at.incrementToEndOfWhitespace();

                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else
                {
                    return isAtStartTag();
                }
            }
        }

        // The predefined entities (in any letter case, as the parser takes them) and
        // character references. The parser looks any other name up in the DOCTYPE, reading
        // up to the next ";" wherever that is.
        bool readReference() noexcept
        {
            ++at;
            for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = static_cast<int> (std::strlen (name));
                if (at.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
                {
                    at += length;
                    return true;
                }
            }

            if (*at != '#')
                return false;

            ++at;
            const bool hex = *at == 'x' || *at == 'X';
            if (hex)
                ++at;

            // The parser's own limits on the number of digits.
            const int maxDigits = hex ? 8 : 12;
            int digits = 0;
            while (hex ? juce::CharacterFunctions::getHexDigitValue (*at) >= 0 : (*at >= '0' && *at <= '9'))
            {
                ++at;
                ++digits;
            }

            if (digits == 0 || digits > maxDigits || *at != ';')
                return false;

            ++at;
            return true;
        }

        // At "<" and a name: the name, then attributes each written name="value" (or with
        // single quotes), then ">" or "/>".
        bool readStartTag() noexcept
        {
            ++at;
            deepest = juce::jmax (deepest, ++depth);
            while (isNameCharacter (*at))
                ++at;

            for (;;)
            {
                at.incrementToEndOfWhitespace();

                if (startsWith ("/>"))
                {
                    at += 2;
                    --depth;
                    return true;
                }

                if (*at == '>')
                {
                    ++at;
                    return true;
                }

                if (! isNameCharacter (*at))
                    return false;

                while (isNameCharacter (*at))
                    ++at;

                at.incrementToEndOfWhitespace();
                if (*at != '=')
                    return false;

                ++at;
                at.incrementToEndOfWhitespace();
                const auto quote = *at;
                if (quote != '"' && quote != '\'')
                    return false;

                for (++at; *at != quote;)
                {
                    if (*at == 0)
                        return false;

                    if (*at != '&')
                        ++at;
                    else if (! readReference())
                        return false;
                }
                ++at;
            }
        }

        // Text, references, comments, CDATA sections and end tags, up to the next start tag
        // or the end of the document element.
        bool readContentUpToNextStartTag() noexcept
        {
            for (;;)
            {
                if (*at == 0)
                    return false;

                if (*at == '&')
                {
                    if (! readReference())
                        return false;
                }
                else if (*at != '<')
                {
                    ++at;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (at[1] == '/')
                {
                    // The parser takes any end tag as the end of the element it is in.
                    if (! skipPast (">"))
                        return false;
                    if (--depth == 0)
                        return true;
                }
                else
                {
                    // An instruction here would never let the parser return, and anything
                    // else that is no start tag it reads in ways of its own.
                    return isAtStartTag();
                }
            }
        }

        Text at;
        int depth = 0, deepest = 0;
    };
} // namespace

std::optional<int> xmlNestingDepth (const juce::String& text)
{
    return XmlWalk (text).depthOfDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    const auto depth = xmlNestingDepth (text);
    if (! depth.has_value() || *depth > maxNestingDepth)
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
