/*
 * Changes a deck file, a processor's state or its presets behind an open editor and checks that
 * the editor's periodic tick catches up with the change. Each test opens the editor of an
 * EditorRig, makes the change without touching a control, then calls tick a counted number of
 * times and compares what the controls show with what the processor holds. The counts matter,
 * since the disk is looked at once in many ticks and the processor's state on the next one.
 */
#include "EditorBehaviourSupport.h"

using Access = EditorTestAccess;
using quenmara::test::deckText;
using quenmara::test::EditorRig;
using quenmara::test::saveOver;
using quenmara::test::tick;

namespace
{
using Cards = std::vector<std::pair<juce::String, juce::String>>;

// Both versions share their ids and differ in their texts, so the word "revised" tells which one
// was read last, whichever card is on show, and a history of ids stays valid across a reload.
const Cards firstVersion { { "a", "Alpha" }, { "b", "Beta" }, { "c", "Gamma" }, { "d", "Delta" } };
const Cards secondVersion { { "a", "Alpha, revised" }, { "b", "Beta, revised" }, { "c", "Gamma, revised" }, { "d", "Delta, revised" } };

TEST (EditorTimer, DeckFileSavedOverOnDiskIsReloadedWithinASecondKeepingTheHistory)
{
    for (const bool custom : { false, true })
    {
        EditorRig rig;
        quenmara::test::DesktopStandIn desktop;
        auto& p = *rig.processor;
        const auto file = custom ? rig.home.getHome().getChildFile ("my deck.json") : SortilDeck::getUserIdeasFile();
        saveOver (file, deckText (firstVersion));
        juce::String error;
        ASSERT_TRUE (p.deck.loadFromFile (file, error, false, custom)) << error;
        // Three draws and a step back leave the position away from the newest entry, so a reload
        // that jumped to the end of the history would be caught by historyIndex.
        for (int i = 0; i < 3; ++i)
            p.deck.drawNext();
        p.deck.stepBack();

        auto& editor = rig.open();
        auto& display = Access::cardDisplay (editor);
        const auto position = p.deck.getPosition();
        auto shownText = [&] { return display.getDescription(); };
        ASSERT_FALSE (shownText().contains ("revised"));

        // A save is noticed on the tenth tick, about a second after the last look.
        saveOver (file, deckText (secondVersion));
        // Stops one tick short of the poll; revised text at this point would mean that the disk is
        // read too often.
        tick (editor, CardPanel::deckPollEveryTicks - 1);
        EXPECT_FALSE (shownText().contains ("revised")) << custom;
        tick (editor);
        EXPECT_TRUE (shownText().contains ("revised")) << custom;
        EXPECT_EQ (p.deck.getPosition().historyIds, position.historyIds) << custom;
        EXPECT_EQ (p.deck.getPosition().historyIndex, position.historyIndex) << custom;
        EXPECT_EQ (p.deck.getSource().file, file);
        EXPECT_EQ (p.deck.getSource().isCustom, custom);

        // A broken save changes nothing and says nothing ...
        const auto cardsBefore = p.deck.getIdeas();
        saveOver (file, "{ \"ideas\": [ { \"id\": \"a\", ");
        tick (editor, CardPanel::deckPollEveryTicks);
        EXPECT_EQ (p.deck.getIdeas().size(), cardsBefore.size());
        EXPECT_TRUE (shownText().contains ("revised"));
        EXPECT_TRUE (desktop.messageBoxes.empty());

        // ... and is not read again until it changes once more.
        const auto brokenTime = file.getLastModificationTime();
        // Readable text again, but with the broken save's time put back. The poll goes by the
        // modification time, so two whole periods pass with the revised cards still on show.
        ASSERT_TRUE (file.replaceWithText (deckText (firstVersion), false, false, "\n"));
        ASSERT_TRUE (file.setLastModificationTime (brokenTime));
        tick (editor, 2 * CardPanel::deckPollEveryTicks);
        EXPECT_TRUE (shownText().contains ("revised")) << custom;

        saveOver (file, deckText (firstVersion));
        tick (editor, CardPanel::deckPollEveryTicks);
        EXPECT_FALSE (shownText().contains ("revised")) << custom;
        EXPECT_EQ (p.deck.getPosition().historyIds, position.historyIds) << custom;
        EXPECT_TRUE (desktop.messageBoxes.empty());
    }
}

TEST (EditorTimer, ACardRestoredElsewhereIsShownOnTheNextTick)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    // Another instance's saved state, showing another card.
    QuenmaraAudioProcessor other;
    // Both processors may start on the same card. The draws are capped so that a deck yielding
    // nothing else fails the assertion below and does not hang.
    for (int i = 0; i < 20 && other.getCurrentSortilId() == p.getCurrentSortilId(); ++i)
        other.deck.drawNext();
    ASSERT_NE (other.getCurrentSortilId(), p.getCurrentSortilId());
    juce::MemoryBlock state;
    other.getStateInformation (state);

    p.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (p.getCurrentSortilId(), other.getCurrentSortilId());
    tick (editor);
    EXPECT_EQ (Access::cardDisplay (editor).getDescription(), other.deck.getCurrentText());
    EXPECT_EQ (Access::previousCardButton (editor).isEnabled(), other.deck.canStepBack());
}

TEST (EditorTimer, APresetChangeWaitsUntilThePresetMenuHasClosed)
{
    EditorRig rig;
    quenmara::test::DesktopStandIn desktop;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    auto& box = Access::presetBox (editor);

    box.showPopup();
    ASSERT_TRUE (box.isPopupActive());
    ASSERT_NE (quenmara::test::findMenuWindow(), nullptr);

    // Saved from elsewhere (another view of this instance, say) while the menu is open.
    juce::String error;
    ASSERT_TRUE (p.saveUserPreset ("Later", error)) << error;
    // The save has already made "Later" current in the processor, yet the box keeps its two items
    // and its selection while the menu is open.
    tick (editor, 3);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getNumItems(), 2);

    juce::PopupMenu::dismissAllActiveMenus();
    // Menus close through posted messages, so the queue has to run before the popup counts as
    // inactive.
    quenmara::test::dispatchPendingMessages();
    ASSERT_FALSE (box.isPopupActive());
    EXPECT_EQ (p.getCurrentPresetName(), "Later") << "a dismissed menu chooses nothing";

    tick (editor);
    EXPECT_EQ (box.getText(), "Later");
    EXPECT_EQ (box.getNumItems(), 3);
}
} // namespace
