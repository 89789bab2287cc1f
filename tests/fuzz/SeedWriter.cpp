// Writes the fuzzers' seed inputs: files as the plug-in itself writes them, and variants
// one step away from them that each reach a different refusal or repair. Run it through
// `make fuzz-seeds`; it rewrites only the files it names, so inputs added by hand (the
// reproducers of faults found) stay.
//
//     QuenmaraFuzzSeeds <corpus folder>

#include <iostream>

#include "ProcessorFuzzing.h"
#include "persistence/EditorSettings.h"
#include "persistence/NestingLimit.h"

namespace
{
using namespace quenmara::fuzz;

// Seeds that start the search near texts nested too deeply for JUCE's readers: one at the
// deepest nesting the plug-in reads, and one deeper, refused by the plug-in, just short of
// what overflows a host thread's 512 KB stack in this build (JUCE's JSON reader gives out
// between 700 and 800 levels there, its XML reader between 250 and 300). From there, a few
// of the dictionaries' runs of brackets or elements (libFuzzer keeps entries of at most 64
// bytes) reach a depth that would take the host down if nothing measured it first; from
// further away the search took longer than a fuzzing run.
constexpr int jsonDeeperThanRead = 700;
// Counts only the inserted elements. They go inside a root element, so the finished seed is one
// level deeper, 249 levels, which still lies under the 250 given above.
constexpr int xmlDeeperThanRead = 248;

// Opens all the levels and then closes them, so the text is valid JSON nested exactly that deep:
// jsonArrays (3) gives [[[]]]. The innermost array is empty.
juce::String jsonArrays (int levels)
{
    return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
}

// The same shape in XML, well-formed and without any text or attributes, so that depth is the one
// thing it adds to the document around it.
juce::String xmlElements (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

// Any text in JUCE's plug-in state framing, as copyXmlToBinary frames the XML it writes.
juce::MemoryBlock framed (const juce::String& text)
{
    // Two 32-bit integers come first, which JUCE's streams write in little-endian order on every
    // machine, then the UTF-8 text and a zero byte. The length counts that zero byte: a text of
    // 100 bytes is written with the length 101, in a block of 109 bytes.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// One folder of the corpus. Every write goes through the first overload, which replaces a file of
// the same name, leaves the others in the folder alone and prints the path written.
struct SeedFolder
{
    juce::File folder;

    void write (const juce::String& name, const void* data, size_t size) const
    {
        // The result is not looked at here: if the folder can't be made, replacing the file below
        // fails and throws, and main turns that into exit code 1.
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        if (! file.replaceWithData (data, size))
            throw std::runtime_error ("could not write " + file.getFullPathName().toStdString());
        std::cout << file.getFullPathName() << "\n";
    }

    void write (const juce::String& name, const juce::MemoryBlock& block) const { write (name, block.getData(), block.getSize()); }
    void write (const juce::String& name, const juce::String& text) const { write (name, text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // The text as UTF-16 with a byte-order mark, as some editors save.
    void writeUtf16 (const juce::String& name, const juce::String& text) const
    {
        juce::MemoryOutputStream out;
        // The two flags ask for UTF-16 and for the byte-order mark. The null line ending leaves
        // line breaks as they are in the text, so only the encoding differs from the seed it is
        // made from.
        out.writeText (text, true, true, nullptr);
        write (name, out.getMemoryBlock());
    }
};

// Replaces every occurrence, so renaming a root element changes its opening and closing tags
// together. Throws if there is nothing to replace: otherwise, after a change in what the plug-in
// writes, a variant would silently become a copy of the text it came from.
juce::String replaced (const juce::String& text, const juce::String& from, const juce::String& to)
{
    if (! text.contains (from))
        throw std::runtime_error ("seed text lacks " + from.toStdString());
    return text.replace (from, to);
}

//==============================================================================
void writeDeckSeeds (const SeedFolder& seeds)
{
    // The factory file itself, cut after its twelfth card.
    const auto factory = SortilDeck::getFactoryDeckText();
    const auto cut = factory.indexOf ("\"QM-000013\"");
    // Everything before the thirteenth id includes the start of that card, so the text goes back
    // to the last "}," before it. Adding 1 keeps the brace and drops the comma, which would be
    // wrong before the closing bracket added here.
    const auto slice = factory.substring (0, factory.substring (0, cut).lastIndexOf ("},") + 1) + "\n  ]\n}\n";
    seeds.write ("factory-slice.json", slice);

    // A user's deck: own cards, some factory cards, one factory card removed.
    const auto users = replaced (replaced (slice, "\"version\": 2,", "\"version\": 2,\n  \"removedIds\": [ \"QM-000004\", \" QM-000009 \" ],"),
                                 "\"id\": \"QM-000002\"", "\"id\": \"MY-0001\", \"tags\": [ \"mine\" ]");
    // One id in removedIds has spaces around it, so the seed also covers comparing ids that are
    // not trimmed.
    seeds.write ("user-deck.json", users);
    seeds.write ("user-deck-closed.json", replaced (users, "\"version\": 2,", "\"version\": 2,\n  \"factoryUpdates\": false,"));
    seeds.writeUtf16 ("user-deck-utf16.json", users);

    // 7 and 7.0 are the same number written in two ways. 9007199254740993 is 2^53 + 1, the first
    // whole number that a double can't hold: it rounds to 9007199254740992.
    seeds.write ("ids-as-numbers.json", R"({"ideas":[{"id":7,"text":"seven"},{"id":7.0,"text":"again"},{"id":1e3,"text":"a thousand"},
 {"id":9007199254740993,"text":"too large"},{"id":-0,"text":"zero"},{"id":true,"text":"a bool"},{"id":{"x":1},"text":"an object"}]})");
    // The two ids differ until the spaces are taken off; after that the second card is a duplicate
    // of the first.
    seeds.write ("ids-trimmed.json", "{\"ideas\":[{\"id\":\" A \",\"text\":\"\\tfirst \"},{\"id\":\"A\",\"text\":\"second\"}]}");
    seeds.write ("no-text.json", R"({"ideas":[{"id":"A","text":"x"},{"id":"B","text":"   "}]})");
    seeds.write ("no-id.json", R"({"ideas":[{"id":"A","text":"x"},{"text":"y"},{"id":"","text":"z"}]})");
    seeds.write ("not-an-object.json", R"({"ideas":[{"id":"A","text":"x"},5,"text",null,[]]})");
    seeds.write ("empty-ideas.json", R"({"format":"Quenmara Ideas","ideas":[]})");
    seeds.write ("root-array.json", R"([{"ideas":[{"id":"A","text":"x"}]}])");
    seeds.write ("ideas-not-array.json", R"({"ideas":"A, B, C"})");
    // The root object is the first level.
    seeds.write ("nested-at-limit.json", replaced (users, "\"version\": 2,", "\"version\": 2,\n  \"mine\": " + jsonArrays (quenmara::maxNestingDepth - 1) + ","));
    seeds.write ("nested-deeper.json", replaced (users, "\"version\": 2,", "\"version\": 2,\n  \"mine\": " + jsonArrays (jsonDeeperThanRead) + ","));
    // The first id is a proper surrogate pair, standing for one character. The next card has a
    // high half alone in its id and a low half alone in its text, and the last id ends in an
    // escaped null character, which would cut short a zero-terminated string.
    seeds.write ("surrogates.json", "{\"ideas\":[{\"id\":\"\\ud83c\\udf19\",\"text\":\"moon \\ud83c\\udf19 \xf0\x9f\x8c\x99\"},"
                                    "{\"id\":\"lone\\ud800\",\"text\":\"half \\udc00\"},{\"id\":\"nul\\u0000\",\"text\":\"x\"}]}");
}

//==============================================================================
void writePresetSeeds (const SeedFolder& seeds, QuenmaraAudioProcessor& processor)
{
    // No parameter is at its default afterwards, so a value lost on the way can't pass for one
    // that was loaded.
    setStartingValues (processor);
    juce::String error;
    if (! processor.saveUserPreset ("Dub Space", error))
        throw std::runtime_error (error.toStdString());

    // The text is read back from the file just saved, so the variants below start from what the
    // plug-in really writes. They depend on its exact spelling, such as id="mix" directly followed
    // by value=.
    const auto preset = QuenmaraAudioProcessor::getUserPresetDirectory().getChildFile ("Dub Space.qmpreset").loadFileAsString();
    seeds.write ("saved.qmpreset", preset);
    // Both tags are changed, so that the case of the root's name is the only difference from a
    // saved preset.
    seeds.write ("tag-case.qmpreset", replaced (preset, "<QuenmaraPreset", "<quenmarapreset").replace ("</QuenmaraPreset>", "</quenmarapreset>"));
    seeds.write ("no-name.qmpreset", replaced (preset, "name=\"Dub Space\"", ""));
    // The old value is not cut out but moved to an attribute nobody asks for: value="0.4" becomes
    // value="1.7" x="0.4", which works whatever number was saved. For timeL only the name changes,
    // from value to x, so that entry has no value at all.
    seeds.write ("values-out-of-range.qmpreset",
                 replaced (replaced (replaced (preset, "id=\"mix\" value=\"", "id=\"mix\" value=\"1.7\" x=\""),
                                     "id=\"feedback\" value=\"", "id=\"feedback\" value=\"-3\" x=\""),
                           "id=\"timeL\" value=\"", "id=\"timeL\" x=\""));
    seeds.write ("values-not-numbers.qmpreset",
                 replaced (replaced (replaced (preset, "id=\"chaos\" value=\"", "id=\"chaos\" value=\"nan\" x=\""),
                                     "id=\"width\" value=\"", "id=\"width\" value=\"inf\" x=\""),
                           "id=\"fate\" value=\"", "id=\"fate\" value=\"seven\" x=\""));
    // Two separate changes: one entry keeps its tag but has its id in another case, the other
    // keeps its id but has its tag in lower case.
    seeds.write ("unknown-ids.qmpreset", replaced (preset, "id=\"bbdTone\"", "id=\"BBDTONE\"").replace ("<PARAM id=\"mode\"", "<param id=\"mode\""));
    seeds.write ("another-kind.qmpreset", replaced (preset, "QuenmaraPreset", "VitalPreset"));
    // An entity of a DOCTYPE used once: one step from one that names itself ("D&e;ub").
    seeds.write ("doctype.qmpreset", replaced (replaced (preset, "?>", "?>\r\n<!DOCTYPE QuenmaraPreset [<!ENTITY e \"Dub\">]>"),
                                               "name=\"Dub Space\"", "name=\"&e; Space\""));
    // Only the first PARAM gets the elements in front of it; replacing every occurrence would
    // repeat the whole nest for each parameter. They stand beside the entries, inside the root,
    // which is itself the first level, hence the - 1.
    seeds.write ("nested-at-limit.qmpreset", preset.replaceFirstOccurrenceOf ("<PARAM ", xmlElements (quenmara::maxNestingDepth - 1) + "<PARAM "));
    seeds.write ("nested-deeper.qmpreset", preset.replaceFirstOccurrenceOf ("<PARAM ", xmlElements (xmlDeeperThanRead) + "<PARAM "));
    seeds.write ("cut-short.qmpreset", preset.substring (0, preset.length() / 2));
    seeds.writeUtf16 ("utf16.qmpreset", preset);
}

//==============================================================================
void writeStateSeeds (const SeedFolder& blobs, const SeedFolder& texts, QuenmaraAudioProcessor& processor)
{
    setStartingValues (processor);
    juce::String error;
    // The state must carry presetName="Dub Space" for the doctype seed further down, which throws
    // if it doesn't find it.
    if (! processor.saveUserPreset ("Dub Space", error))
        throw std::runtime_error (error.toStdString());
    processor.setSavedEditorSize (1300, 1002);
    // The deck is moved before the state is taken, so that the history and position edited below
    // are not those of an untouched deck.
    for (int i = 0; i < 3; ++i)
        processor.deck.drawNext();
    processor.deck.stepBack();

    const auto blob = savedState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    // Taken from the blob rather than built separately, so the text seeds and the binary ones
    // describe the same state.
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());

    // Writes a variant as text and, if JUCE can parse it, as a blob too. The blob holds JUCE's own
    // rewriting of the parsed XML, not the variant byte for byte, so anything the parser drops is
    // missing from it.
    auto both = [&] (const juce::String& name, const juce::String& variant)
    {
        texts.write (name + ".xml", variant);
        const auto parsed = juce::parseXML (variant);
        juce::MemoryBlock packed;
        if (parsed != nullptr)
        {
            juce::AudioProcessor::copyXmlToBinary (*parsed, packed);
            blobs.write (name + ".state", packed);
        }
    };

    blobs.write ("saved.state", blob);
    texts.write ("saved.xml", text);

    // The whole deck element, from its opening bracket to its "/>". This relies on the element
    // having no children; with any, the cut would end at the first child's "/>" or miss the
    // closing tag.
    const auto deckPart = text.fromFirstOccurrenceOf ("<SortilState", true, false).upToFirstOccurrenceOf ("/>", true, false);
    both ("no-deck-position", replaced (text, deckPart, ""));
    both ("deck-position-only", "<PARAMETERS>" + deckPart + "</PARAMETERS>");

    const auto historyIds = deckPart.fromFirstOccurrenceOf ("historyIds=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    const auto deckIds = deckPart.fromFirstOccurrenceOf ("deckIds=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    // The history gets an unknown id at each end. The order gets an unknown id and an empty entry
    // in front and loses its last id: A|B|C becomes QM-999998||A|B.
    both ("unknown-ids", replaced (replaced (text, "historyIds=\"" + historyIds, "historyIds=\"gone|" + historyIds + "|QM-999999"),
                                   "deckIds=\"" + deckIds, "deckIds=\"QM-999998||" + deckIds.upToLastOccurrenceOf ("|", false, false)));
    // The small user deck has eight cards, at positions 0 to 7, so 8 is just past the last one.
    // The history is emptied while historyIndex keeps its saved value.
    both ("used-up-order", replaced (replaced (text, "historyIds=\"" + historyIds, "historyIds=\""),
                                     "deckPosition=\"", "deckPosition=\"8\" x=\""));
    // The lowest 32-bit integer, a number too large for 32 bits, and the lowest 64-bit integer,
    // whose negation doesn't fit in 64 bits either.
    both ("positions-out-of-range", replaced (replaced (replaced (text, "deckPosition=\"", "deckPosition=\"-2147483648\" x=\""),
                                                        "historyIndex=\"", "historyIndex=\"99999999999\" x=\""),
                                              "baseSeed=\"", "baseSeed=\"-9223372036854775808\" x=\""));
    both ("values-out-of-range", replaced (replaced (text, "id=\"mix\" value=\"", "id=\"mix\" value=\"7\" x=\""),
                                           "id=\"fate\" value=\"", "id=\"fate\" value=\"-12\" x=\""));
    // 1e39 is an ordinary finite double, but it is above the largest float, about 3.4e38, so it
    // becomes infinite only when narrowed.
    both ("values-not-finite", replaced (replaced (replaced (text, "id=\"chaos\" value=\"", "id=\"chaos\" value=\"nan\" x=\""),
                                                   "id=\"timeL\" value=\"", "id=\"timeL\" value=\"-inf\" x=\""),
                                         "id=\"feedback\" value=\"", "id=\"feedback\" value=\"1e39\" x=\""));
    both ("another-type", replaced (text, "PARAMETERS", "PARAMETRES"));
    // An entity of a DOCTYPE used once: one step from one that names itself. JUCE's writer
    // leaves the DOCTYPE out, so the blob is framed by hand.
    const auto withDoctype = replaced (replaced (text, "?>", "?><!DOCTYPE PARAMETERS [<!ENTITY e \"Dub\">]>"),
                                       "presetName=\"Dub Space\"", "presetName=\"&e; Space\"");
    texts.write ("doctype.xml", withDoctype);
    blobs.write ("doctype.state", framed (withDoctype));
    both ("nested-at-limit", replaced (text, "<SortilState", xmlElements (quenmara::maxNestingDepth - 1) + "<SortilState"));
    both ("nested-deeper", replaced (text, "<SortilState", xmlElements (xmlDeeperThanRead) + "<SortilState"));
    // Adds an entry with an unknown id, and an unknown element with escaped characters in it that
    // holds a PARAM for mix, one level too deep and without a value.
    both ("foreign-children", replaced (text, "<SortilState", "<PARAM id=\"nothing\" value=\"1\"/><Extra a=\"&amp;&#10;\"><PARAM id=\"mix\"/></Extra><SortilState"));

    // Framing that is not quite JUCE's.
    juce::MemoryBlock wrongMagic (blob);
    // Flips a single bit of the first byte; the length and the text stay intact, so the magic
    // number alone is wrong.
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    blobs.write ("wrong-magic.state", wrongMagic);
    // The length in the header still speaks of the whole text, of which only a part follows.
    blobs.write ("cut-short.state", blob.getData(), blob.getSize() / 2);
    juce::MemoryBlock longer (blob);
    // The second 32-bit word is the length, which now claims 1000 bytes more than the block has.
    static_cast<std::uint32_t*> (longer.getData())[1] += 1000;
    blobs.write ("length-too-large.state", longer);
    // Just the magic number and the length, with no byte of text behind them.
    blobs.write ("header-only.state", blob.getData(), 8);
}

//==============================================================================
void writeSettingsSeeds (const SeedFolder& seeds)
{
    const auto file = quenmara::getSettingsFile();
    // Must come before the file is read on the next line, since this is what writes it.
    quenmara::rememberEditorSize ({ 1200, 925 });
    seeds.write ("saved.json", file.loadFileAsString());
    seeds.write ("too-wide.json", R"({"editorWidth": 5000, "editorHeight": 3900})");
    seeds.write ("narrow-with-own-key.json", "{\n  \"editorWidth\": 900,\n  \"theme\": { \"name\": \"dark\", \"tint\": [ 1, 2.5, null ] }\n}\n");
    // JUCE converts a string to an integer by its leading digits, so "1300px" can pass for 1300,
    // while "tall" gives 0.
    seeds.write ("width-as-text.json", R"({"editorWidth": "1300px", "editorHeight": "tall"})");
    // 4294967796 is 2^32 + 500, so cutting it to 32 bits leaves a harmless-looking 500. -1e999 is
    // beyond the range of a double.
    seeds.write ("width-wraps-as-int.json", R"({"editorWidth": 4294967796, "editorHeight": -1e999})");
    seeds.write ("width-null.json", R"({"editorWidth": null, "editorHeight": false})");
    seeds.write ("array.json", R"([{"editorWidth": 1300}])");
    seeds.write ("not-json.json", "editorWidth = 1300\n");
    seeds.write ("nested-at-limit.json", "{\"editorWidth\": 1300, \"theme\": " + jsonArrays (quenmara::maxNestingDepth - 1) + "}");
    seeds.write ("nested-deeper.json", "{\"editorWidth\": 1300, \"theme\": " + jsonArrays (jsonDeeperThanRead) + "}");
    seeds.writeUtf16 ("utf16.json", R"({"editorWidth": 1400, "note": "é 🌙"})");
}
} // namespace

// Returns 2 for a wrong call, 1 when a seed could not be made or written, and 0 otherwise. Seeds
// written before a failure stay on disk.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: QuenmaraFuzzSeeds <corpus folder>\n";
        return 2;
    }

    // A relative path is taken from the working directory; JUCE uses an absolute one as it is.
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Has to run before the first writer, because the settings, deck and presets saved along the
    // way belong in the temporary home it sets up.
    startJuceOnce();

    try
    {
        writeDeckSeeds ({ corpus.getChildFile ("deck") });
        writeSettingsSeeds ({ corpus.getChildFile ("settings") });

        // Must precede the processor, which loads its deck when it is built. The state seeds count
        // on these eight cards.
        writeSmallUserDeck();
        QuenmaraAudioProcessor processor;
        writePresetSeeds ({ corpus.getChildFile ("preset") }, processor);
        writeStateSeeds ({ corpus.getChildFile ("state-blob") }, { corpus.getChildFile ("state-xml") }, processor);
    }
    catch (const std::exception& e)
    {
        std::cerr << "QuenmaraFuzzSeeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
