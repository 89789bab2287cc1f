#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include <juce_core/juce_core.h>

// The card deck: the cards in use, their seeded order and the history of drawn cards.
// Every member is guarded by `lock`; the processor, the editor and the plug-in state
// read and change them directly while holding it.
class SortilDeck
{
public:
    struct Idea
    {
        juce::String id;
        juce::String text;
    };

    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return static_cast<size_t> (s.hash()); }
    };

    //==============================================================================
    juce::CriticalSection lock;

    juce::Array<Idea> ideas;
    std::unordered_map<juce::String, int, StringHash> idToIndex;

    juce::StringArray deckIds;
    juce::StringArray historyIds;
    int deckPosition = 0;
    int historyIndex = -1;

    juce::int64 baseSeed = 0;
    int shuffleGeneration = 0;

    juce::File sourceFile;
    juce::int64 sourceModifiedTime = 0;
    bool isCustomDeck = false;

    //==============================================================================
    // Validates a deck text and makes it the deck in use. A refused text leaves the
    // deck exactly as it was and explains why in `error`.
    bool loadJsonText (const juce::String& jsonText, juce::String& error, bool keepHistory);
    bool loadFromFile (const juce::File& file, juce::String& error, bool keepHistory, bool isCustom);

    // The editable deck shared by every instance; only builds the path.
    juce::File getUserIdeasFile() const;

    // Loads the factory deck, creates or updates the user's editable deck from it, loads
    // that, and shows a first card. A broken user file silently leaves the factory deck
    // in use and is never touched.
    void loadAtStartup (const juce::String& factoryText);

    // The factory deck compiled into the program, as text.
    static juce::String getFactoryDeckText();

    // Appends factory cards that the user's file has never seen. Returns true when the
    // file was rewritten.
    static bool mergeFactoryUpdates (const juce::String& factoryText, const juce::File& userFile);

    //==============================================================================
    // Caller holds `lock`.
    void reshuffleDeck();

    void drawNext();
    void stepBack();
    void stepForward();
    bool canStepBack() const;
    bool canStepForward() const;
    juce::String getCurrentText() const;

    static juce::StringArray splitIds (const juce::String& joined);

    //==============================================================================
    // The pieces of the shuffle. The order must be identical on every platform and
    // library, so nothing here uses std::shuffle or std::uniform_int_distribution.
    static std::uint64_t shuffleSeed (juce::int64 baseSeed, int generation) noexcept;

    // Uniform in [0, range) by masked rejection; each try consumes one engine output.
    static int nextIndexBelow (std::mt19937_64& engine, int range);

    // The permutation of 0..size-1 for one seed, shuffled front to back.
    static std::vector<int> shuffledOrder (int size, std::uint64_t seed);

private:
    void chooseBaseSeedIfUnset();

    JUCE_LEAK_DETECTOR (SortilDeck)
};
