#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "SmallStack.h"
#include "persistence/NestingLimit.h"
#include "plugin/QuenmaraAudioProcessor.h"

namespace
{
using namespace quenmara::test;

juce::MemoryBlock saveState (QuenmaraAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> stateXml (QuenmaraAudioProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

void restore (QuenmaraAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock blobFromXmlText (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    jassert (xml != nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// The blob layout with any bytes in it: magic number, length, text, terminating zero.
juce::MemoryBlock blobWithBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (bytes.size()) + 1);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blobWithText (const juce::String& text) { return blobWithBytes (text.toStdString()); }



SortilDeck::Position snapshot (QuenmaraAudioProcessor& processor)
{
    return processor.deck.getPosition();
}

juce::StringArray drawMany (QuenmaraAudioProcessor& processor, int count)
{
    juce::StringArray drawn;
    for (int i = 0; i < count; ++i)
    {
        processor.deck.drawNext();
        drawn.add (processor.getCurrentSortilId());
    }
    return drawn;
}

// A small deck makes the repair cases readable.
void useDeckOfFiveCards (QuenmaraAudioProcessor& processor)
{
    juce::String error;
    ASSERT_TRUE (processor.deck.loadJsonText (
        R"({"ideas":[{"id":"a","text":"A"},{"id":"b","text":"B"},{"id":"c","text":"C"},{"id":"d","text":"D"},{"id":"e","text":"E"}]})",
        error, false))
        << error;
}
} // namespace

TEST (PluginState, RestoreIntoFreshInstanceContinuesWhereTheSavedOneWas)
{
    TemporaryHome home;
    QuenmaraAudioProcessor saved;

    setNormalised (saved, "fate", 0.4242f);
    saved.applyPendingFate(); // let the FATE roll land before saving
    setNormalised (saved, "mix", 0.31f);
    setNormalised (saved, "mode", 1.0f);
    saved.apvts.state.setProperty ("presetName", "Dub Space", nullptr);
    saved.setSavedEditorSize (1300, 1002);
    drawMany (saved, 6);
    saved.deck.stepBack();
    saved.deck.stepBack();

    const auto block = saveState (saved);

    QuenmaraAudioProcessor restored;
    restore (restored, block);
    restored.applyPendingFate(); // a restored FATE must not re-roll

    EXPECT_EQ (parameterValues (restored), parameterValues (saved));
    EXPECT_EQ (restored.getCurrentPresetName(), "Dub Space");
    EXPECT_EQ (restored.apvts.state.getProperty ("editorWidth"), juce::var (1300));
    EXPECT_EQ (restored.getCurrentSortilId(), saved.getCurrentSortilId());
    EXPECT_EQ (snapshot (restored), snapshot (saved));
    EXPECT_FALSE (restored.restoringState.load());

    // Far enough to use up the order and continue into the next generation.
    EXPECT_EQ (drawMany (restored, 900), drawMany (saved, 900));
}

TEST (PluginState, SavedDocumentHoldsOneDeckPositionLastWithItsAttributesInOrder)
{
    TemporaryHome home;
    QuenmaraAudioProcessor first;
    first.apvts.state.setProperty ("presetName", "Tape", nullptr);
    first.setSavedEditorSize (1200, 925);

    // A restore leaves a deck position in the live tree; saving twice after it must
    // still produce exactly one.
    QuenmaraAudioProcessor second;
    restore (second, saveState (first));
    second.deck.drawNext();
    saveState (second);

    const auto xml = stateXml (second);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Tape");
    EXPECT_EQ (xml->getIntAttribute ("editorWidth"), 1200);
    EXPECT_EQ (xml->getIntAttribute ("editorHeight"), 925);

    int sortilStates = 0;
    for (auto* child : xml->getChildIterator())
        sortilStates += child->hasTagName ("SortilState") ? 1 : 0;
    EXPECT_EQ (sortilStates, 1);
    EXPECT_EQ (xml->getNumChildElements(), 23);

    const auto* sortil = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_TRUE (sortil->hasTagName ("SortilState"));
    const juce::StringArray expectedOrder { "baseSeed", "shuffleGeneration", "deckPosition",
                                            "historyIndex", "deckIds", "historyIds" };
    ASSERT_EQ (sortil->getNumAttributes(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (sortil->getAttributeName (i), expectedOrder[i]);

    const auto deck = snapshot (second);
    EXPECT_EQ (sortil->getStringAttribute ("baseSeed"), juce::String (deck.baseSeed));
    EXPECT_EQ (sortil->getStringAttribute ("historyIds"), deck.historyIds.joinIntoString ("|"));
    EXPECT_FALSE (sortil->getStringAttribute ("deckIds").startsWith ("|"));
    EXPECT_FALSE (sortil->getStringAttribute ("deckIds").endsWith ("|"));
}

TEST (PluginState, RestoreFitsASavedPositionToTheDeckInUse)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        juce::StringArray deckIds, historyIds;
        int deckPosition, historyIndex;
    };

    const Case cases[] {
        { "unknown ids dropped, new cards appended", R"(deckIds="x|c|a|y" historyIds="a|x" deckPosition="2" historyIndex="1")",
          { "c", "a", "b", "d", "e" }, { "a" }, 2, 0 },
        { "positions clamped to the lengths", R"(deckIds="e|d|c|b|a" historyIds="e|d" deckPosition="99" historyIndex="99")",
          { "e", "d", "c", "b", "a" }, { "e", "d" }, 5, 1 },
        { "used-up order with no history shows the first card", R"(deckIds="b|c|d|e|a" historyIds="" deckPosition="5" historyIndex="-1")",
          { "b", "c", "d", "e", "a" }, { "b" }, 5, 0 },
        // A history without a card on show would leave the display empty: the newest is shown.
        { "negative positions", R"(deckIds="b|c|d|e|a" historyIds="|c| |" deckPosition="-4" historyIndex="-9")",
          { "b", "c", "d", "e", "a" }, { "c" }, 0, 0 },
        { "only the seed saved", "",
          { "a", "b", "c", "d", "e" }, { "a" }, 1, 0 },
        { "unreadable numbers read as zero", R"(deckIds="a|b|c|d|e" historyIds="c" deckPosition="many" historyIndex="zero")",
          { "a", "b", "c", "d", "e" }, { "c" }, 0, 0 },
        // With more than one card in the history, the newest and the oldest are not the same.
        { "no card on show in a longer history", R"(deckIds="b|c|d" historyIds="a|e" deckPosition="1" historyIndex="-1")",
          { "b", "c", "d" }, { "a", "e" }, 1, 1 },
    };

    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    useDeckOfFiveCards (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restore (processor, blobFromXmlText (juce::String ("<PARAMETERS><SortilState baseSeed=\"-77\" ")
                                              + c.attributes + "/></PARAMETERS>"));
        const auto deck = snapshot (processor);
        EXPECT_EQ (deck.deckIds, c.deckIds);
        EXPECT_EQ (deck.historyIds, c.historyIds);
        EXPECT_EQ (deck.deckPosition, c.deckPosition);
        EXPECT_EQ (deck.historyIndex, c.historyIndex);
        EXPECT_EQ (deck.baseSeed, -77);
    }
}

TEST (PluginState, UsedUpRestoredOrderStartsANewGenerationOnTheNextDraw)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    useDeckOfFiveCards (processor);

    restore (processor, blobFromXmlText (R"(<PARAMETERS><SortilState baseSeed="1" shuffleGeneration="0"
        deckPosition="5" historyIndex="-1" deckIds="e|b|a|c|d" historyIds=""/></PARAMETERS>)"));
    EXPECT_EQ (processor.getCurrentSortilId(), "e");

    // Generation 1 of seed 1 is a, c, b, e, d.
    processor.deck.drawNext();
    EXPECT_EQ (snapshot (processor).shuffleGeneration, 1);
    EXPECT_EQ (processor.getCurrentSortilId(), "a");
}

TEST (PluginState, AnythingButAStateOfOursChangesNothing)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    setNormalised (processor, "mix", 0.77f);
    drawMany (processor, 3);

    const auto valid = saveState (processor);
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic number", wrongMagic },
        { "another type", blobFromXmlText (R"(<OTHERPLUGIN><PARAM id="mix" value="0.1"/></OTHERPLUGIN>)") },
        { "not XML", blobWithText ("this is <not xml") },
        // What JUCE's XML parser cannot survive: it reads past the end after a byte that
        // is not UTF-8, and never returns from an instruction inside an element before text.
        { "not UTF-8", blobWithBytes ("<PARAMETERS><PARAM id=\"mix\" value=\"0.1\"/></PARAMETERS>\xff") },
        { "instruction before text", blobWithText (R"(<PARAMETERS><?x?>y<PARAM id="mix" value="0.1"/></PARAMETERS>)") },
        // Not well-formed either; the parameter would take one value and the next save the other.
        { "attribute given twice", blobWithText (R"(<PARAMETERS><PARAM id="mix" value="0.1" value="0.2"/></PARAMETERS>)") },
        // JUCE's parser expands the entities of a DOCTYPE; one that names itself recurses
        // until the stack is gone. About 80 bytes, as a project file could hold them.
        { "entity that names itself",
          blobWithText (R"(<!DOCTYPE P [<!ENTITY e "x&e;">]><PARAMETERS><PARAM id="mix" value="&e;"/></PARAMETERS>)") },
        { "entities that name each other",
          blobWithText (R"(<!DOCTYPE P [<!ENTITY a "x&b;"><!ENTITY b "xxxx&a;">]><PARAMETERS>&a;</PARAMETERS>)") },
        { "harmless DOCTYPE", blobWithText (R"(<!DOCTYPE PARAMETERS><PARAMETERS><PARAM id="mix" value="0.1"/></PARAMETERS>)") },
        { "entity the parser looks up", blobWithText (R"(<PARAMETERS><PARAM id="mix" value="&e;0.1"/></PARAMETERS>)") },
        // The parser recurses once per element: about 14 KB overflow a host thread's stack.
        { "2,000 nested elements",
          blobWithText ("<PARAMETERS>" + juce::String::repeatedString ("<x>", 2000) + juce::String::repeatedString ("</x>", 2000)
                        + R"(<PARAM id="mix" value="0.1"/></PARAMETERS>)") },
        { "one element deeper than read",
          blobWithText ("<PARAMETERS>" + juce::String::repeatedString ("<x>", quenmara::maxNestingDepth) + juce::String::repeatedString ("</x>", quenmara::maxNestingDepth)
                        + R"(<PARAM id="mix" value="0.1"/></PARAMETERS>)") },
    };

    const auto before = parameterValues (processor);
    const auto deckBefore = snapshot (processor);

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        // Hosts restore sessions on worker threads with small stacks.
        ASSERT_TRUE (runOnHostThreadStack ([&] { restore (processor, block); }));
        EXPECT_EQ (parameterValues (processor), before);
        EXPECT_EQ (snapshot (processor), deckBefore);
        EXPECT_FALSE (processor.restoringState.load());
    }
}

TEST (PluginState, RestoreDropsAFateRollStillPendingFromBefore)
{
    TemporaryHome home;
    QuenmaraAudioProcessor source;
    setNormalised (source, "feedback", 0.12f);
    const auto block = saveState (source);

    QuenmaraAudioProcessor processor;
    setNormalised (processor, "fate", 0.9f); // queues a roll, not yet delivered
    restore (processor, block);
    processor.applyPendingFate();

    EXPECT_EQ (parameterValues (processor), parameterValues (source));
}

TEST (PluginState, StateWithoutDeckPositionRestoresParametersAndKeepsTheDeck)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    drawMany (processor, 2);
    const auto deckBefore = snapshot (processor);

    // Another tool's children, nested as deeply as outside text may nest, are no reason to refuse.
    const auto levels = quenmara::maxNestingDepth - 1;
    restore (processor, blobWithText (R"(<PARAMETERS presetName="Elsewhere">)" + juce::String::repeatedString ("<x>", levels)
                                      + juce::String::repeatedString ("</x>", levels) + R"(<PARAM id="mix" value="0.25"/></PARAMETERS>)"));

    EXPECT_FLOAT_EQ (quenmara::test::getParameter (processor, "mix"), 0.25f);
    EXPECT_EQ (processor.getCurrentPresetName(), "Elsewhere");
    EXPECT_EQ (snapshot (processor), deckBefore);
}

TEST (PluginState, SavedEditorSizeIsClamped)
{
    struct Case { int width, height, expectedWidth, expectedHeight; };
    const Case cases[] { { 3000, 100, 1680, 740 }, { 10, 5000, 960, 1300 }, { 1200, 925, 1200, 925 } };

    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    for (const auto& c : cases)
    {
        processor.setSavedEditorSize (c.width, c.height);
        EXPECT_EQ (processor.apvts.state.getProperty ("editorWidth"), juce::var (c.expectedWidth));
        EXPECT_EQ (processor.apvts.state.getProperty ("editorHeight"), juce::var (c.expectedHeight));
    }
}

// A host state is outside data: a value that is not a number must not reach the
// signal path (a NaN free time once became a read index outside the line), the FATE
// roll (a NaN chaos rolled NaNs) or the next saved state.
TEST (PluginState, ValuesThatAreNotNumbersNeverReachTheEngineTheRollOrTheSavedState)
{
    TemporaryHome home;
    const char* parameterIds[] { "timeL", "timeR", "mix", "feedback", "width", "highPass", "lowPass", "chaos",
                                 "bbdAge", "bbdDrive", "bbdNoise", "bbdMod", "bbdTone", "fate", "divisionL" };

    for (const auto* notANumber : { "nan", "-nan", "inf", "-inf", "NaN" })
        for (const auto* id : parameterIds)
        {
            SCOPED_TRACE (juce::String (id) + " = " + notANumber);
            QuenmaraAudioProcessor processor;
            restore (processor, blobFromXmlText (juce::String (R"(<PARAMETERS><PARAM id="delayEnabled" value="1"/>)")
                                                 + R"(<PARAM id="sync" value="0"/><PARAM id="mode" value="1"/>)"
                                                 + R"(<PARAM id="mix" value="1"/><PARAM id=")" + id + R"(" value=")"
                                                 + notANumber + R"("/></PARAMETERS>)"));
            for (auto* parameter : processor.getParameters())
                ASSERT_TRUE (std::isfinite (parameter->getValue()));

            processor.prepareToPlay (48000.0, 512);
            const auto output = processInBlocks (processor, noise (2, 48000, 3), 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (ch, i)) && std::abs (output.getSample (ch, i)) < 8.0f) << i;

            processor.applyFateToParameters (5);
            for (auto* parameter : processor.getParameters())
                ASSERT_TRUE (std::isfinite (parameter->getValue()));

            const auto saved = juce::String::fromUTF8 (static_cast<const char*> (saveState (processor).getData()) + 8);
            EXPECT_FALSE (saved.containsIgnoreCase ("nan") || saved.containsIgnoreCase ("inf")) << saved;
        }
}

// Whatever spells a value that is no finite number keeps the value the parameter had, as
// "nan" does: "inf" is no way of saying the range's end, nor "-inf" its start. 1e39 is a
// finite double but no finite float, which is what a parameter holds. JUCE ties any child
// that carries a parameter's id to that parameter, whatever the child's tag.
TEST (PluginState, ValuesThatAreNotFiniteKeepWhatTheParameterHad)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;

    for (const auto* tag : { "PARAM", "ANY" })
        for (const auto* text : { "nan", "inf", "+inf", "-inf", "Infinity", "1e999", "-1e999", "1e39", "-1e39" })
        {
            for (const auto& [id, value] : { std::pair<const char*, float> { "mix", 0.3f }, { "feedback", 0.6f }, { "timeL", 0.4f } })
            {
                SCOPED_TRACE (juce::String (tag) + " " + id + " = " + text);
                setNormalised (processor, id, value);
                const auto before = normalised (processor, id);
                restore (processor, blobWithText (juce::String (R"(<PARAMETERS><)") + tag + R"( id=")" + id + R"(" value=")" + text
                                                  + R"("/></PARAMETERS>)"));
                EXPECT_EQ (normalised (processor, id), before);
            }
        }
}

// Hosts automate with whatever numbers they have; the engine and the roll read a value
// that is not a number as the parameter's default.
TEST (PluginState, AutomationThatIsNotANumberReadsAsTheDefault)
{
    TemporaryHome home;
    QuenmaraAudioProcessor processor;
    setParameter (processor, "delayEnabled", 1.0f);
    setParameter (processor, "sync", 0.0f);
    processor.prepareToPlay (48000.0, 256);
    for (const auto* id : { "timeL", "mix", "feedback", "lowPass", "chaos" })
        parameter (processor, id).setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    const auto output = processInBlocks (processor, noise (2, 24000, 4), 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << i;

    processor.applyFateToParameters (9);
    for (const auto* id : { "feedback", "width", "highPass", "lowPass", "timeR" })
        EXPECT_TRUE (std::isfinite (getParameter (processor, id))) << id;
}
