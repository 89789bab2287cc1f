// The deck loader and the start-up merge, fed any text as a deck file.
//
// A refused deck must leave the deck in use exactly as it was (cards, order, history,
// source) with one of the loader's messages; an accepted one must be a deck the rest of
// the plug-in can rely on. The merge may only ever append factory cards to a file that
// it leaves otherwise as it was, and must not touch a file it does not extend.

#include <set>
#include <unordered_set>

#include "DeckTestHelpers.h"
#include "FuzzSupport.h"
#include "persistence/DataFolder.h"

namespace
{
using namespace quenmara::fuzz;
using IdSet = SortilDeck::IdSet;

// The deck in use before each input: small, with a history that a kept-history load
// can thin out and an order part drawn.
const juce::String startingDeck = R"({"ideas":[{"id":"a","text":"Card a."},{"id":"b","text":"Card b."},
    {"id":"c","text":"Card c."},{"id":"QM-000001","text":"A factory id."},{"id":"7","text":"A number id."}]})";

juce::String firstFactoryCards (int count)
{
    const auto factory = SortilDeck::getFactoryDeckText();
    const auto next = factory.indexOf ("\"QM-" + juce::String (count + 1).paddedLeft ('0', 6) + "\"");
    return factory.substring (0, factory.substring (0, next).lastIndexOf ("},") + 1) + "\n  ]\n}\n";
}

struct Fixture
{
    juce::File folder = home().getHome().getChildFile ("decks");
    juce::File customFile = folder.getChildFile ("custom.json");
    juce::File startingFile = folder.getChildFile ("starting.json");
    juce::File userFile = SortilDeck::getUserIdeasFile();
    // The merge reads the factory deck on every input; its first forty cards, in its own
    // layout, merge by the same rules and keep the harness fast.
    juce::String factoryText = firstFactoryCards (40);
    juce::var factoryRoot = juce::JSON::parse (factoryText);

    Fixture()
    {
        folder.createDirectory();
        userFile.getParentDirectory().createDirectory();
        // The first turn at the editable deck leaves its lock file for good: made here, it
        // is not taken for a change the first input made.
        QUENMARA_FUZZ_CHECK (SortilDeck::FileTurn (userFile).isHeld(), "");
        QUENMARA_FUZZ_CHECK (startingFile.replaceWithText (startingDeck, false, false, "\n"), "");
        QUENMARA_FUZZ_CHECK (factoryRoot["ideas"].size() == 40, "");
    }

    // A deck that came from a file, in its second order with two cards of it drawn and
    // one step taken back; the same every time.
    std::unique_ptr<SortilDeck> makeStartingDeck() const
    {
        auto deck = std::make_unique<SortilDeck>();
        juce::String error;
        QUENMARA_FUZZ_CHECK (deck->loadFromFile (startingFile, error, false, false), error);

        SortilDeck::Position position;
        position.baseSeed = 0x5eed;
        position.shuffleGeneration = 1;
        position.deckIds = { "7", "a", "c", "b", "QM-000001" };
        position.deckPosition = 2;
        position.historyIds = { "b", "QM-000001", "7", "a" };
        position.historyIndex = 2;
        deck->restorePosition (position);
        QUENMARA_FUZZ_CHECK (deck->getPosition() == position, "the starting position was repaired");
        return deck;
    }
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

bool isLoaderMessage (const juce::String& error)
{
    static const juce::StringArray fixed { "The deck is nested too deeply.",
                                           "The JSON root must be an object.",
                                           "The JSON file must contain an 'ideas' array.",
                                           "No valid ideas were found. Each idea needs a unique 'id' and non-empty 'text'." };
    if (fixed.contains (error))
        return true;

    auto numbered = [&] (const char* end)
    {
        if (! error.startsWith ("Idea ") || ! error.endsWith (end))
            return false;
        const auto number = error.fromFirstOccurrenceOf ("Idea ", false, false).upToFirstOccurrenceOf (" ", false, false);
        return number.containsOnly ("0123456789") && number.getIntValue() >= 1;
    };
    return numbered (" must be a JSON object.") || numbered (" has no 'id'.")
           || (error.startsWith ("Idea '") && error.endsWith ("' has no non-empty 'text'."))
           || (error.startsWith ("The idea id '") && error.endsWith ("' is duplicated."));
}

// What a loaded deck must be, whatever text it came from.
void checkLoadedDeck (SortilDeck& deck, const SortilDeck::Position& before, bool keptHistory)
{
    const auto ideas = deck.getIdeas();
    QUENMARA_FUZZ_CHECK (! ideas.isEmpty(), "");
    QUENMARA_FUZZ_CHECK (deck.getNumIdeas() == ideas.size(), "");

    IdSet ids;
    for (int i = 0; i < ideas.size(); ++i)
    {
        const auto& idea = ideas.getReference (i);
        QUENMARA_FUZZ_CHECK (idea.id.isNotEmpty() && idea.id == idea.id.trim(), "id " << idea.id.quoted());
        QUENMARA_FUZZ_CHECK (idea.text.isNotEmpty() && idea.text == idea.text.trim(), "text " << idea.text.quoted());
        QUENMARA_FUZZ_CHECK (ids.insert (idea.id).second, "duplicated id " << idea.id.quoted());
        QUENMARA_FUZZ_CHECK (SortilDeckTestAccess::indexOf (deck, idea.id) == i, "id map wrong for " << idea.id.quoted());
    }

    const auto position = deck.getPosition();
    QUENMARA_FUZZ_CHECK (position.baseSeed == before.baseSeed, "a load replaced the seed");

    const IdSet history (position.historyIds.begin(), position.historyIds.end());
    for (const auto& id : position.historyIds)
        QUENMARA_FUZZ_CHECK (ids.count (id) != 0, "unknown id in the history: " << id.quoted());
    QUENMARA_FUZZ_CHECK (position.historyIndex >= (position.historyIds.isEmpty() ? -1 : 0)
                             && position.historyIndex < position.historyIds.size(),
                         "history index " << position.historyIndex << " of " << position.historyIds.size());

    // The order holds every card not yet seen, once.
    IdSet order;
    for (const auto& id : position.deckIds)
    {
        QUENMARA_FUZZ_CHECK (ids.count (id) != 0 && history.count (id) == 0, "misplaced id in the order: " << id.quoted());
        QUENMARA_FUZZ_CHECK (order.insert (id).second, "id twice in the order: " << id.quoted());
    }
    QUENMARA_FUZZ_CHECK (order.size() + history.size() == ids.size(), "cards missing from order and history");
    QUENMARA_FUZZ_CHECK (juce::isPositiveAndNotGreaterThan (position.deckPosition, position.deckIds.size()), "");

    if (keptHistory)
    {
        juce::StringArray survivors;
        for (const auto& id : before.historyIds)
            if (ids.count (id) != 0)
                survivors.add (id);
        QUENMARA_FUZZ_CHECK (position.historyIds == survivors, "the kept history is not the old one minus deleted cards");
        QUENMARA_FUZZ_CHECK (position.shuffleGeneration == before.shuffleGeneration, "");
    }
    else
    {
        QUENMARA_FUZZ_CHECK (position.historyIds.isEmpty() && position.historyIndex == -1, "");
        QUENMARA_FUZZ_CHECK (position.shuffleGeneration == 0 && position.deckPosition == 0, "");
    }

    // Drawing through more than a whole order, across a reshuffle, always shows a card.
    for (int i = 0; i <= juce::jmin (ideas.size(), 64) + 1; ++i)
    {
        deck.drawNext();
        QUENMARA_FUZZ_CHECK (ids.count (deck.getCurrentId()) != 0, "drew " << deck.getCurrentId().quoted());
        QUENMARA_FUZZ_CHECK (deck.getCurrentText().isNotEmpty(), "");
    }
}

void fuzzLoader (const std::uint8_t* data, size_t size)
{
    const auto& f = fixture();
    const auto text = textOf (data, size);
    writeInput (f.customFile, data, size);
    const auto filesBefore = pictureOf (home().getHome());

    // A reload of the deck being edited keeps the history; a custom deck starts afresh.
    auto editing = f.makeStartingDeck();
    auto custom = f.makeStartingDeck();
    const auto before = quenmara::test::describe (*editing);
    const auto positionBefore = editing->getPosition();
    QUENMARA_FUZZ_CHECK (before == quenmara::test::describe (*custom), "the starting deck is not repeatable");

    juce::String error, fileError = "not set";
    const bool loaded = editing->loadJsonText (text, error, true);
    const bool loadedFromFile = custom->loadFromFile (f.customFile, fileError, false, true);

    QUENMARA_FUZZ_CHECK (loaded == loadedFromFile && error == fileError,
                         "the text and the same file read differently: " << error.quoted() << " / " << fileError.quoted());
    QUENMARA_FUZZ_CHECK (differences (filesBefore, pictureOf (home().getHome())).isEmpty(), "loading wrote to disk");

    if (! loaded)
    {
        QUENMARA_FUZZ_CHECK (isLoaderMessage (error), "unexpected message " << error.quoted());
        QUENMARA_FUZZ_CHECK (quenmara::test::describe (*editing) == before, "a refused deck changed the deck in use");
        QUENMARA_FUZZ_CHECK (quenmara::test::describe (*custom) == before, "a refused file changed the deck in use");
        return;
    }

    QUENMARA_FUZZ_CHECK (error.isEmpty(), "");
    QUENMARA_FUZZ_CHECK (editing->getSource() == SortilDeck::Source ({ f.startingFile, f.startingFile.getLastModificationTime().toMilliseconds(), false }),
                         "a text load changed the source");
    QUENMARA_FUZZ_CHECK (custom->getSource().file == f.customFile && custom->getSource().isCustom, "");

    const auto cards = editing->getIdeas();
    const auto cardsFromFile = custom->getIdeas();
    QUENMARA_FUZZ_CHECK (cards.size() == cardsFromFile.size(), "");
    for (int i = 0; i < cards.size(); ++i)
        QUENMARA_FUZZ_CHECK (cards[i].id == cardsFromFile[i].id && cards[i].text == cardsFromFile[i].text, "");

    checkLoadedDeck (*editing, positionBefore, true);
    checkLoadedDeck (*custom, positionBefore, false);
}

//==============================================================================
// The user's editable deck holds the input when a new instance starts.
void fuzzMerge (const std::uint8_t* data, size_t size)
{
    const auto& f = fixture();
    writeInput (f.userFile, data, size);
    const auto folder = f.userFile.getParentDirectory();
    const auto userName = f.userFile.getRelativePathFrom (folder);
    const auto filesBefore = pictureOf (folder);
    const auto originalText = f.userFile.loadFileAsString();
    const auto original = jsonOf (originalText);

    const bool merged = SortilDeck::mergeFactoryUpdates (f.factoryText, f.userFile);
    const auto filesAfter = pictureOf (folder);

    if (! merged)
    {
        QUENMARA_FUZZ_CHECK (differences (filesBefore, filesAfter).isEmpty(),
                             "a merge that added nothing changed files:\n" << differences (filesBefore, filesAfter));
        return;
    }

    QUENMARA_FUZZ_CHECK (differences (filesBefore, filesAfter, userName).isEmpty(),
                         "the merge touched other files:\n" << differences (filesBefore, filesAfter, userName));

    const auto result = jsonOf (f.userFile.loadFileAsString());
    QUENMARA_FUZZ_CHECK (isJsonObject (original) && isJsonObject (result), "the merged file is no JSON object");

    // Every key of the user's root other than the two the merge owns is kept as it was.
    const auto& before = original.getDynamicObject()->getProperties();
    const auto& after = result.getDynamicObject()->getProperties();
    for (const auto& property : before)
        if (property.name.toString() != "ideas" && property.name.toString() != "version")
            QUENMARA_FUZZ_CHECK (after.contains (property.name) && jsonText (after[property.name]) == jsonText (property.value),
                                 "root key " << property.name.toString().quoted() << " changed");
    QUENMARA_FUZZ_CHECK (jsonText (after["version"]) == jsonText (f.factoryRoot["version"]), "");

    // The user's cards first, untouched and in order, then factory cards the user never had.
    const auto* oldIdeas = before["ideas"].getArray();
    const auto* newIdeas = after["ideas"].getArray();
    QUENMARA_FUZZ_CHECK (oldIdeas != nullptr && newIdeas != nullptr && newIdeas->size() > oldIdeas->size(), "");
    for (int i = 0; i < oldIdeas->size(); ++i)
        QUENMARA_FUZZ_CHECK (jsonText (newIdeas->getReference (i)) == jsonText (oldIdeas->getReference (i)),
                             "the user's idea " << (i + 1) << " changed");

    std::set<juce::String> factoryTexts, usersIds;
    for (const auto& idea : *f.factoryRoot["ideas"].getArray())
        factoryTexts.insert (jsonText (idea));
    for (const auto& idea : *oldIdeas)
        usersIds.insert (jsonText (idea["id"]));
    if (const auto* removed = before["removedIds"].getArray())
        for (const auto& id : *removed)
            usersIds.insert (jsonText (id));

    for (int i = oldIdeas->size(); i < newIdeas->size(); ++i)
    {
        const auto& added = newIdeas->getReference (i);
        QUENMARA_FUZZ_CHECK (factoryTexts.count (jsonText (added)) != 0, "appended a card that is no factory card");
        QUENMARA_FUZZ_CHECK (usersIds.insert (jsonText (added["id"])).second,
                             "appended a card the user has, removed, or that came twice: " << jsonText (added["id"]));
    }

    // A deck the plug-in could load before the merge still loads after it, with all its cards.
    SortilDeck plain, extended;
    juce::String error;
    if (plain.loadJsonText (originalText, error, false))
    {
        QUENMARA_FUZZ_CHECK (extended.loadJsonText (f.userFile.loadFileAsString(), error, false), "merged deck refused: " << error);
        const auto oldCards = plain.getIdeas();
        const auto newCards = extended.getIdeas();
        for (int i = 0; i < oldCards.size(); ++i)
            QUENMARA_FUZZ_CHECK (oldCards[i].id == newCards[i].id && oldCards[i].text == newCards[i].text, "card " << (i + 1));
    }

    // Nothing is left to add: the next start does not rewrite the file.
    QUENMARA_FUZZ_CHECK (! SortilDeck::mergeFactoryUpdates (f.factoryText, f.userFile), "a second merge added more");
    QUENMARA_FUZZ_CHECK (differences (filesAfter, pictureOf (folder)).isEmpty(), "a second merge changed files");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home();
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    onHostThreadStack ([&]
    {
        fuzzLoader (data, size);
        fuzzMerge (data, size);
    });
    return 0;
}
