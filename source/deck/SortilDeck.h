#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <juce_core/juce_core.h>

#include "persistence/FileLock.h"

// The card deck: the cards in use, their seeded order and the history of drawn cards.
// The message thread draws and loads; a host may save or restore the plug-in state on
// another thread. Every operation therefore takes the deck's own lock for its whole
// length, and nothing outside this class ever holds it, so no caller can read a file,
// roll FATE or repaint while the deck is locked.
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
    using IdSet = std::unordered_set<juce::String, StringHash>;

    // Where a deck stands: its seeded order and its history. The plug-in state saves
    // exactly this, so that a restored instance shows the same card and continues the
    // same order.
    struct Position
    {
        juce::int64 baseSeed = 0;
        int shuffleGeneration = 0;
        juce::StringArray deckIds;
        int deckPosition = 0;
        juce::StringArray historyIds;
        int historyIndex = -1;

        bool operator== (const Position&) const = default;
    };

    // The file the cards in use came from, as last seen.
    struct Source
    {
        juce::File file;
        juce::int64 modifiedTime = 0; // milliseconds since 1970; 0 when unreadable
        bool isCustom = false;

        bool operator== (const Source&) const = default;
    };

    // The card on show within the history, for the recall dots.
    struct HistoryPlace
    {
        int index = -1; // -1: no card on show
        int size = 0;

        bool operator== (const HistoryPlace&) const = default;
    };

    SortilDeck() = default;

    //==============================================================================
    // Validates a deck text and makes it the deck in use. A refused text leaves the
    // deck exactly as it was and explains why in `error`.
    bool loadJsonText (const juce::String& jsonText, juce::String& error, bool keepHistory);
    bool loadFromFile (const juce::File& file, juce::String& error, bool keepHistory, bool isCustom);

    // The editable deck shared by every instance; only builds the path.
    static juce::File getUserIdeasFile();

    // A turn at reading and rewriting the editable deck (or another deck file), shared by
    // every instance in every program that uses the data folder, so that none writes over
    // a change another made after it read the file. Waits a few seconds at most: a holder
    // that hangs must not hang every host that starts meanwhile.
    class FileTurn : public quenmara::ScopedFileLock
    {
    public:
        explicit FileTurn (const juce::File& deckFile = getUserIdeasFile(), int timeoutMs = 3000);
    };

    // Loads the factory deck, creates or updates the user's editable deck from it, loads
    // that, and shows a first card. A user file that cannot be read leaves the factory deck
    // in use and is never touched; getEditableDeckProblem() then says why.
    void loadAtStartup (const juce::String& factoryText);

    // Empty when the editable deck was read at start-up (or a deck loaded since replaced
    // the factory deck that stood in for it, or the user dismissed it); else a message for the user that says why
    // it could not be read, with the file's full path on a line of its own.
    juce::String getEditableDeckProblem() const;

    // The user has seen the problem and moved on (drawn a card, acted on the deck): it is
    // not told again. The file stays as it is.
    void dismissEditableDeckProblem();

    // The factory deck compiled into the program, as text.
    static juce::String getFactoryDeckText();

    // Appends factory cards that the user's file has never seen, in a turn of the file's
    // own. Returns true when the file was rewritten.
    static bool mergeFactoryUpdates (const juce::String& factoryText, const juce::File& userFile);

    // The text of a card's "id": a string as written, an integral number (up to 2^53 in
    // size) as its decimal digits, anything else empty. The Deck Builder page reads ids
    // by the same rule, so both always name a card alike.
    static juce::String idText (const juce::var& value);

    //==============================================================================
    void reshuffleDeck();
    void drawNext();
    void stepBack();
    void stepForward();
    bool canStepBack() const;
    bool canStepForward() const;
    // The card on show, or empty when there is none.
    juce::String getCurrentId() const;
    juce::String getCurrentText() const;
    HistoryPlace getHistoryPlace() const;

    int getNumIdeas() const;
    juce::Array<Idea> getIdeas() const;

    //==============================================================================
    Position getPosition() const;

    // Takes over a saved position, repaired to fit the cards in use, which may have
    // gained or lost cards since it was saved: unknown ids are dropped, new cards come
    // after the saved order, positions are clamped, and a card is on show whenever the
    // deck has any.
    void restorePosition (Position saved);

    Source getSource() const;

    // For the watch on the deck file: when the source file exists and its modification
    // time differs from the one last seen, records the new time and returns the file to
    // read again; otherwise returns no file. Recording the time first means a file that
    // fails to load is not tried again until it changes once more.
    juce::File takeChangedSource();

    // Makes `file` the source of the cards already in use (after an import wrote them
    // to the editable deck file).
    void adoptSource (const juce::File& file, bool isCustom);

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
    static bool mergeDuringTurn (const juce::String& factoryText, const juce::File& userFile);

    // All private members below are guarded by `lock`; the helpers expect it held.
    void reshuffleLocked();
    void chooseBaseSeedIfUnset();
    void repairPositionLocked();
    bool historyIndexIsValid() const { return juce::isPositiveAndBelow (historyIndex, historyIds.size()); }

    mutable juce::CriticalSection lock;

    juce::Array<Idea> ideas;
    std::unordered_map<juce::String, int, StringHash> idToIndex;

    juce::StringArray deckIds;
    juce::StringArray historyIds;
    int deckPosition = 0;
    int historyIndex = -1;

    juce::int64 baseSeed = 0;
    int shuffleGeneration = 0;

    Source source;
    juce::String editableDeckProblem;

    // States that no public operation can produce (a deck that never loaded, an id the
    // deck does not know on show) are reached through this in tests only.
    friend struct SortilDeckTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SortilDeck)
};
