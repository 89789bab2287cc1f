// A deck file that another program replaces while the plug-in reads it. Whatever the
// read catches, the deck in use is a whole deck, never a mixture; the newest version
// on disk is picked up in the end; a start never writes its merge over a deck that was
// imported while it was reading; and instances that rewrite the editable deck take turns.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DeckTestHelpers.h"
#include "TestSupport.h"
#include "persistence/DataFolder.h"
#include "persistence/FileLock.h"

using namespace quenmara::test;

namespace
{
// Stands at `path` as a named pipe, so that a reader of the path waits inside its read
// for what the test hands it, and the test can change the file on disk meanwhile.
class PausedRead
{
public:
    explicit PausedRead (const juce::File& pathToUse, juce::Time pipeTime) : path (pathToUse)
    {
        const auto pipe = path.getSiblingFile (path.getFileName() + ".pipe");
        created = ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) == 0 && pipe.setLastModificationTime (pipeTime)
                  && pipe.moveFileTo (path);
    }

    ~PausedRead()
    {
        if (writer.joinable())
            writer.join();
    }

    bool isReady() const noexcept { return created; }

    // In the background: waits for a reader to open the path, hands it `first`, runs
    // `whileReading` with the reader still inside its read, hands it `rest` and ends the read.
    void start (std::string first, std::function<void()> whileReading, std::string rest)
    {
        writer = std::thread ([this, first = std::move (first), whileReading = std::move (whileReading), rest = std::move (rest)]
        {
            int fd = -1;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (fd < 0 && std::chrono::steady_clock::now() < giveUp)
            {
                // Without a reader this fails at once instead of waiting.
                fd = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            if (fd < 0)
            {
                // No reader came: take the pipe away, so that no later read waits on it forever.
                struct stat info {};
                if (::lstat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode))
                    ::unlink (path.getFullPathName().toRawUTF8());
                return;
            }

            readerCame = true;
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
            writeAll (fd, first);
            whileReading();
            writeAll (fd, rest);
            ::close (fd);
        });
    }

    // Whether a reader came; the writer has finished once this returns.
    bool finish()
    {
        if (writer.joinable())
            writer.join();
        return readerCame;
    }

private:
    static void writeAll (int fd, const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();)
        {
            const auto written = ::write (fd, bytes.data() + done, bytes.size() - done);
            if (written <= 0)
                return;
            done += static_cast<size_t> (written);
        }
    }

    juce::File path;
    bool created = false;
    std::thread writer;
    std::atomic<bool> readerCame { false };
};

// Puts a complete file at `path` the way careful programs save: written beside it and
// renamed over it in one step.
void replaceByRename (const juce::File& path, const juce::String& text, juce::Time modified)
{
    const auto next = path.getSiblingFile (path.getFileName() + ".next");
    next.replaceWithText (text, false, false, "\n");
    next.setLastModificationTime (modified);
    next.moveFileTo (path);
}

// What the editor's watch does about once a second.
bool watchTick (SortilDeck& deck)
{
    const auto changed = deck.takeChangedSource();
    if (changed == juce::File())
        return false;

    juce::String error;
    deck.loadJsonText (changed.loadFileAsString(), error, true);
    return true;
}

const juce::Time pipeTime (2021, 5, 1, 9, 0);
const juce::Time replacedTime (2022, 5, 1, 9, 0);
const juce::Time firstTime (2020, 5, 1, 9, 0);

const juce::String deckA = deckJson (lettered ("ABCDEF"));
const juce::String deckB = deckJson (lettered ("GHIJKL"));
const juce::String deckC = deckJson (lettered ("MNOPQR"));
} // namespace

TEST (DeckFileReplaced, WhateverAReadCatchesTheNewestDeckWinsInTheEnd)
{
    struct Case
    {
        const char* name;
        bool byWatch;     // the editor's watch reads, rather than RELOAD DECK
        bool halfWritten; // the read catches B half-written, rather than whole
    };
    const Case cases[] {
        { "reload catches the old version whole", false, false },
        { "reload catches half a file", false, true },
        { "watch catches the old version whole", true, false },
        { "watch catches half a file", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        const auto path = home.getHome().getChildFile ("deck.json");

        SortilDeck deck;
        path.replaceWithText (deckA, false, false, "\n");
        path.setLastModificationTime (firstTime);
        juce::String error;
        ASSERT_TRUE (deck.loadFromFile (path, error, false, true)) << error;
        deck.drawNext();
        const auto positionBefore = deck.getPosition();

        // B stands at the path, then C replaces it while B is still being read.
        PausedRead read (path, pipeTime);
        ASSERT_TRUE (read.isReady());
        const auto textB = deckB.toStdString();
        const auto caught = c.halfWritten ? textB.substr (0, textB.size() / 2) : textB;
        read.start (caught.substr (0, caught.size() / 2), [&] { replaceByRename (path, deckC, replacedTime); },
                    caught.substr (caught.size() / 2));

        bool loaded = false;
        if (c.byWatch)
        {
            EXPECT_TRUE (watchTick (deck));
        }
        else
        {
            loaded = deck.loadFromFile (path, error, true, true);
        }
        ASSERT_TRUE (read.finish());

        if (c.halfWritten)
        {
            // Refused, and nothing about the deck changed.
            EXPECT_EQ (ideaIds (deck), toVector (juce::StringArray { "A", "B", "C", "D", "E", "F" }));
            EXPECT_EQ (deck.getPosition(), positionBefore);
            if (! c.byWatch)
            {
                EXPECT_FALSE (loaded);
                EXPECT_EQ (error, "The JSON root must be an object.");
                EXPECT_EQ (deck.getSource().modifiedTime, firstTime.toMilliseconds());
            }
        }
        else
        {
            EXPECT_EQ (ideaIds (deck), toVector (juce::StringArray { "G", "H", "I", "J", "K", "L" }));
            if (! c.byWatch)
            {
                EXPECT_TRUE (loaded) << error;
            }
        }

        // The version that replaced the one being read is noticed and loaded, once.
        EXPECT_TRUE (watchTick (deck));
        EXPECT_EQ (ideaIds (deck), toVector (juce::StringArray { "M", "N", "O", "P", "Q", "R" }));
        EXPECT_EQ (deck.getSource().file, path);
        EXPECT_TRUE (deck.getSource().isCustom);
        EXPECT_EQ (deck.getSource().modifiedTime, replacedTime.toMilliseconds());
        EXPECT_FALSE (watchTick (deck));
    }
}

TEST (DeckFileReplaced, AStartNeverWritesItsMergeOverADeckImportedWhileItRead)
{
    TemporaryHome home;
    const auto userFile = SortilDeck::getUserIdeasFile();
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory().wasOk());

    // The user's deck lacks factory cards, so the start means to merge them in; while it
    // reads, another instance imports a deck of the user's own into the same file.
    const juce::String factoryText = deckJson ({ { "QM-000001", "One." }, { "QM-000002", "Two." } });
    const juce::String oldUserText = deckJson ({ { "QM-000001", "One, mine." }, { "MINE-1", "Mine." } });
    const juce::String importedText = deckJson ({ { "IMPORTED-1", "Imported." }, { "IMPORTED-2", "Also imported." } });

    PausedRead read (userFile, pipeTime);
    ASSERT_TRUE (read.isReady());
    read.start (oldUserText.toStdString(), [&] { replaceByRename (userFile, importedText, replacedTime); }, {});

    SortilDeck deck;
    deck.loadAtStartup (factoryText);
    ASSERT_TRUE (read.finish());

    EXPECT_EQ (userFile.loadFileAsString(), importedText);
    EXPECT_EQ (ideaIds (deck), toVector (juce::StringArray { "IMPORTED-1", "IMPORTED-2" }));
    EXPECT_EQ (deck.getSource().file, userFile);
    EXPECT_EQ (deck.getSource().modifiedTime, replacedTime.toMilliseconds());
    EXPECT_NE (deck.getCurrentId(), "");
}

namespace
{
// Whether a program other than this one could take the turn at `lockFile` right now:
// util-linux's flock, told not to wait. Nothing when it could not be run at all.
std::optional<bool> anotherProcessGetsTheTurn (const juce::File& lockFile)
{
    juce::ChildProcess flock;
    if (! flock.start (juce::StringArray { "flock", "--nonblock", lockFile.getFullPathName(), "true" })
        || ! flock.waitForProcessToFinish (10000))
        return std::nullopt;
    return flock.getExitCode() == 0;
}
} // namespace

// The start reads the editable deck and later writes its merge back; an import by another
// instance (in this host or in another program) that lands in between would be lost.
// While the start is inside its read, nobody else gets the turn; the import waits for it,
// finds the merge written, and is what stays.
TEST (DeckFileReplaced, AStartAndAnImportTakeTurnsAtTheEditableDeck)
{
    TemporaryHome home;
    const auto userFile = SortilDeck::getUserIdeasFile();
    const auto lockFile = quenmara::lockFileFor (userFile);
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory().wasOk());

    const juce::String factoryText = deckJson ({ { "QM-000001", "One." }, { "QM-000002", "Two." } });
    const juce::String oldUserText = deckJson ({ { "QM-000001", "One, mine." }, { "MINE-1", "Mine." } });
    const juce::String importedText = deckJson ({ { "IMPORTED-1", "Imported." } });

    bool anotherInstanceGotTheTurn = true;
    std::optional<bool> anotherProcessGotTheTurn;
    juce::String whatTheImportReplaced;
    std::thread importer;

    PausedRead read (userFile, pipeTime);
    ASSERT_TRUE (read.isReady());
    read.start (oldUserText.toStdString(), [&]
    {
        anotherInstanceGotTheTurn = SortilDeck::FileTurn (userFile, 0).isHeld();
        anotherProcessGotTheTurn = anotherProcessGetsTheTurn (lockFile);

        // The start reads the file again before it writes: let it find the same deck.
        replaceByRename (userFile, oldUserText, replacedTime);
        importer = std::thread ([&]
        {
            const SortilDeck::FileTurn turn (userFile);
            whatTheImportReplaced = userFile.loadFileAsString();
            quenmara::replaceFileWithText (userFile, importedText);
        });
    }, {});

    SortilDeck deck;
    deck.loadAtStartup (factoryText);
    ASSERT_TRUE (read.finish());
    importer.join();

    EXPECT_FALSE (anotherInstanceGotTheTurn);
    ASSERT_TRUE (anotherProcessGotTheTurn.has_value()) << "flock could not be run";
    EXPECT_FALSE (*anotherProcessGotTheTurn);
    EXPECT_TRUE (whatTheImportReplaced.contains ("\"MINE-1\"") && whatTheImportReplaced.contains ("\"QM-000002\""))
        << whatTheImportReplaced;
    EXPECT_EQ (userFile.loadFileAsString(), importedText);

    // Once both are done, the turn is free for others again.
    EXPECT_TRUE (SortilDeck::FileTurn (userFile, 0).isHeld());
    EXPECT_EQ (anotherProcessGetsTheTurn (lockFile), std::optional<bool> (true));
}
