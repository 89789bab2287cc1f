#include "SortilDeck.h"

#include <algorithm>
#include <cmath>

#include "BinaryData.h"
#include "persistence/DataFolder.h"
#include "persistence/SafeJson.h"

namespace
{
// JUCE counts arrays as objects too; a JSON object is what carries a DynamicObject.
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// White space as the Deck Builder page knows it (JavaScript's trim), so that the page
// and the plug-in read a card's id and text alike. JUCE's trim asks the C library,
// whose answer beyond ASCII depends on the locale a host happens to set.
bool isDeckWhitespace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a)
           || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

juce::String trimmed (const juce::String& text)
{
    auto start = text.getCharPointer();
    while (! start.isEmpty() && isDeckWhitespace (*start))
        ++start;

    auto end = start.findTerminatingNull();
    auto last = end;
    while (last != start && isDeckWhitespace (*(--last)))
        end = last;

    return juce::String (start, end);
}

juce::String trimmedText (const juce::var& value)
{
    return trimmed (value.toString());
}

juce::int64 modificationTimeOf (const juce::File& file)
{
    // JUCE leaves the time at 0 when the file's status cannot be read.
    return file.getLastModificationTime().toMilliseconds();
}

// JUCE's JSON writer escapes characters outside the basic plane as UTF-16 surrogate
// pairs, but its reader decodes each half on its own. A deck that went through the
// factory merge would otherwise show broken text for every emoji the user wrote.
juce::String joinSurrogatePairs (const juce::String& text)
{
    auto isHigh = [] (juce::juce_wchar c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [] (juce::juce_wchar c) { return c >= 0xDC00 && c <= 0xDFFF; };

    auto t = text.getCharPointer();
    while (! t.isEmpty() && ! isHigh (*t))
        ++t;

    if (t.isEmpty())
        return text;

    juce::String joined;
    for (t = text.getCharPointer(); ! t.isEmpty();)
    {
        auto c = t.getAndAdvance();
        if (isHigh (c) && isLow (*t))
            c = 0x10000 + ((c - 0xD800) << 10) + (t.getAndAdvance() - 0xDC00);
        joined += c;
    }
    return joined;
}

// The trimmed id of one element of "ideas", read the same way by the loader and the merge.
juce::String ideaId (const juce::var& idea)
{
    return trimmed (SortilDeck::idText (idea.getProperty ("id", {})));
}
} // namespace

//==============================================================================
bool SortilDeck::loadJsonText (const juce::String& jsonText, juce::String& error, bool keepHistory)
{
    // Parse and validate without the lock; it is held only to swap the result in.
    const auto parsed = quenmara::parseJsonWithinDepth (jsonText);
    if (! parsed.has_value())
    {
        error = "The deck is nested too deeply.";
        return false;
    }

    const auto& root = *parsed;
    if (! isJsonObject (root))
    {
        error = "The JSON root must be an object.";
        return false;
    }

    const auto ideaList = root.getProperty ("ideas", {});
    if (! ideaList.isArray())
    {
        error = "The JSON file must contain an 'ideas' array.";
        return false;
    }

    juce::Array<Idea> newIdeas;
    std::unordered_map<juce::String, int, StringHash> newIndex;
    const auto& elements = *ideaList.getArray();
    newIdeas.ensureStorageAllocated (elements.size());
    newIndex.reserve (static_cast<size_t> (elements.size()));

    for (int i = 0; i < elements.size(); ++i)
    {
        const auto& element = elements.getReference (i);
        if (! isJsonObject (element))
        {
            error = "Idea " + juce::String (i + 1) + " must be a JSON object.";
            return false;
        }

        const auto id = joinSurrogatePairs (ideaId (element));
        const auto text = joinSurrogatePairs (trimmedText (element.getProperty ("text", {})));

        if (id.isEmpty())
        {
            error = "Idea " + juce::String (i + 1) + " has no 'id'.";
            return false;
        }

        if (text.isEmpty())
        {
            error = "Idea '" + id + "' has no non-empty 'text'.";
            return false;
        }

        if (! newIndex.emplace (id, newIdeas.size()).second)
        {
            error = "The idea id '" + id + "' is duplicated.";
            return false;
        }

        newIdeas.add ({ id, text });
    }

    if (newIdeas.isEmpty())
    {
        error = "No valid ideas were found. Each idea needs a unique 'id' and non-empty 'text'.";
        return false;
    }

    {
        const juce::ScopedLock sl (lock);
        ideas.swapWith (newIdeas);
        idToIndex.swap (newIndex);
        editableDeckProblem.clear();
        chooseBaseSeedIfUnset();

        if (keepHistory)
        {
            for (int i = historyIds.size(); --i >= 0;)
                if (idToIndex.find (historyIds[i]) == idToIndex.end())
                    historyIds.remove (i);

            historyIndex = historyIndex < -1 ? -1 : juce::jmin (historyIndex, historyIds.size() - 1);
            reshuffleLocked();

            // Cards already seen wait for the next reshuffle.
            if (! historyIds.isEmpty())
            {
                const IdSet seen (historyIds.begin(), historyIds.end());
                for (int i = deckIds.size(); --i >= 0;)
                    if (seen.count (deckIds[i]) != 0)
                        deckIds.remove (i);
                deckPosition = 0;
            }
        }
        else
        {
            historyIds.clear();
            historyIndex = -1;
            shuffleGeneration = 0;
            reshuffleLocked();
        }
    }

    error = {};
    return true;
}

bool SortilDeck::loadFromFile (const juce::File& file, juce::String& error, bool keepHistory, bool isCustom)
{
    // The time is taken first, so that a write racing with the read shows up as a change later.
    const auto modified = modificationTimeOf (file);
    const auto text = file.loadFileAsString();

    if (! loadJsonText (text, error, keepHistory))
        return false;

    const juce::ScopedLock sl (lock);
    source = { file, modified, isCustom };
    return true;
}

juce::File SortilDeck::getUserIdeasFile()
{
    return quenmara::getQuenmaraDataFolder().getChildFile ("QuenmaraIdeas.json");
}

juce::String SortilDeck::idText (const juce::var& value)
{
    if (value.isString())
        return value.toString();

    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return {};

    // The page sees every number as the nearest double; beyond 2^53 a double no longer
    // holds every integer, and fractions have no agreed text at all.
    constexpr double largestExactInteger = 9007199254740992.0;
    const auto number = static_cast<double> (value);
    if (! std::isfinite (number) || std::trunc (number) != number || std::abs (number) > largestExactInteger)
        return {};

    return juce::String (static_cast<juce::int64> (number));
}

void SortilDeck::chooseBaseSeedIfUnset()
{
    if (baseSeed != 0)
        return;

    baseSeed = juce::Random::getSystemRandom().nextInt64();
    if (baseSeed == 0)
        baseSeed = juce::Time::currentTimeMillis();
}

//==============================================================================
juce::String SortilDeck::getFactoryDeckText()
{
    return juce::String::fromUTF8 (BinaryData::QuenmaraFactoryIdeas_json, BinaryData::QuenmaraFactoryIdeas_jsonSize);
}

SortilDeck::FileTurn::FileTurn (const juce::File& deckFile, int timeoutMs)
    : quenmara::ScopedFileLock (quenmara::lockFileFor (deckFile), timeoutMs)
{
}

bool SortilDeck::mergeFactoryUpdates (const juce::String& factoryText, const juce::File& userFile)
{
    const FileTurn turn (userFile);
    return turn.isHeld() && mergeDuringTurn (factoryText, userFile);
}

bool SortilDeck::mergeDuringTurn (const juce::String& factoryText, const juce::File& userFile)
{
    const auto userText = userFile.loadFileAsString();
    const auto factoryRoot = quenmara::parseJsonWithinDepth (factoryText).value_or (juce::var());
    auto userRoot = quenmara::parseJsonWithinDepth (userText).value_or (juce::var());
    if (! isJsonObject (factoryRoot) || ! isJsonObject (userRoot))
        return false;

    const auto factoryIdeas = factoryRoot.getProperty ("ideas", {});
    const auto userIdeas = userRoot.getProperty ("ideas", {});
    if (! factoryIdeas.isArray() || ! userIdeas.isArray())
        return false;

    auto* userObject = userRoot.getDynamicObject();
    if (userObject->hasProperty ("factoryUpdates") && ! static_cast<bool> (userObject->getProperty ("factoryUpdates")))
        return false;

    IdSet known;
    if (const auto* removed = userObject->getProperty ("removedIds").getArray())
        for (const auto& id : *removed)
            known.insert (trimmed (idText (id)));

    for (const auto& idea : *userIdeas.getArray())
        if (isJsonObject (idea))
            if (auto id = ideaId (idea); id.isNotEmpty())
                known.insert (id);

    // A deck that shares nothing with the factory deck is the user's own.
    const auto& factoryElements = *factoryIdeas.getArray();
    // Only objects carry ids: a stray value in the factory array reads as the empty id,
    // which a blank "removedIds" entry would otherwise match.
    const bool related = std::any_of (factoryElements.begin(), factoryElements.end(), [&] (const juce::var& idea) {
        return isJsonObject (idea) && known.count (ideaId (idea)) != 0;
    });
    if (! related)
        return false;

    auto extended = *userIdeas.getArray();
    const auto userCount = extended.size();

    for (const auto& idea : factoryElements)
        if (auto id = ideaId (idea); isJsonObject (idea) && id.isNotEmpty() && known.insert (id).second)
            extended.add (idea);

    if (extended.size() == userCount)
        return false;

    userObject->setProperty ("ideas", extended);
    userObject->setProperty ("version", factoryRoot.getProperty ("version", {}));

    // Writers that take turns cannot come between the read and the write, but a program of
    // some other kind (a sync client, an editor) may have replaced the file meanwhile:
    // writing the merge now would put back the deck it brought. That version is left
    // alone; the next start merges into it.
    if (userFile.loadFileAsString() != userText)
        return false;

    // JSON's multi-line layout ends its lines with "\r\n"; deck files use "\n". A write
    // that cannot be completed leaves the user's deck as it was.
    return quenmara::replaceFileWithText (userFile, juce::JSON::toString (userRoot, false).removeCharacters ("\r"));
}

void SortilDeck::loadAtStartup (const juce::String& factoryText)
{
    juce::String error;
    if (! loadJsonText (factoryText, error, false))
        return;

    const auto userFile = getUserIdeasFile();
    userFile.getParentDirectory().createDirectory();

    // Another instance may be importing a deck into the file at this moment. Without a turn
    // the file is left to a later start.
    if (const FileTurn turn (userFile); turn.isHeld())
    {
        // Written whole or not at all: a copy cut short by a full disk would stay behind as
        // a broken deck that later starts refuse and never replace.
        if (! userFile.existsAsFile())
            quenmara::replaceFileWithText (userFile, factoryText);
        else
            mergeDuringTurn (factoryText, userFile);
    }

    if (! userFile.existsAsFile())
    {
        adoptSource (userFile, false);
    }
    else if (! loadFromFile (userFile, error, false, false))
    {
        // Left for the user to repair; this instance plays the factory deck and says why.
        adoptSource (userFile, false);
        const juce::ScopedLock sl (lock);
        editableDeckProblem = "Could not read the editable deck:\n" + userFile.getFullPathName() + "\n" + error
                              + "\nThe factory deck is in use; the file is left as it is.";
    }

    const juce::ScopedLock sl (lock);
    chooseBaseSeedIfUnset();

    if (historyIds.isEmpty())
    {
        reshuffleLocked();
        if (! deckIds.isEmpty())
        {
            historyIds.clear();
            historyIds.add (deckIds[0]);
            deckPosition = 1;
            historyIndex = 0;
        }
    }
}

juce::String SortilDeck::getEditableDeckProblem() const
{
    const juce::ScopedLock sl (lock);
    return editableDeckProblem;
}

void SortilDeck::dismissEditableDeckProblem()
{
    const juce::ScopedLock sl (lock);
    editableDeckProblem.clear();
}

SortilDeck::Source SortilDeck::getSource() const
{
    const juce::ScopedLock sl (lock);
    return source;
}

juce::File SortilDeck::takeChangedSource()
{
    // The file system is asked without the lock; the answer only counts if the deck
    // still comes from the same file by then.
    const auto file = getSource().file;
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    const auto modified = modificationTimeOf (file);
    const juce::ScopedLock sl (lock);
    if (source.file != file || modified == source.modifiedTime)
        return {};

    source.modifiedTime = modified;
    return file;
}

void SortilDeck::adoptSource (const juce::File& file, bool isCustom)
{
    const auto modified = modificationTimeOf (file);
    const juce::ScopedLock sl (lock);
    source = { file, modified, isCustom };
}
