#include "EditorBehaviourSupport.h"

#include "editor/EditorDialogs.h"

using Access = EditorTestAccess;
using quenmara::test::click;
using quenmara::test::EditorRig;
using quenmara::test::getParameter;
using quenmara::test::setParameter;
using quenmara::test::tick;

namespace
{
// Both enabled states in one value, so that a single comparison covers the pair and a failure
// shows both at once.
struct HistoryButtons
{
    bool back, forward;
    bool operator== (const HistoryButtons&) const = default;
};

// The test framework finds this operator when a comparison fails and prints, for example, {back
// on, forward off} in place of raw bytes.
std::ostream& operator<< (std::ostream& os, const HistoryButtons& b)
{
    return os << "{back " << (b.back ? "on" : "off") << ", forward " << (b.forward ? "on" : "off") << "}";
}

HistoryButtons historyButtons (QuenmaraAudioProcessorEditor& editor)
{
    return { Access::previousCardButton (editor).isEnabled(), Access::nextCardButton (editor).isEnabled() };
}

TEST (EditorCards, ClickingTheDisplayDrawsTheNextCardWithACrossFade)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    quenmara::test::OnRecordingDesktop desktop (editor);
    auto& display = Access::cardDisplay (editor);
    quenmara::test::paintEditor (editor, 1.0f); // the card on show has been seen
    // A precondition for the last check: only if the display is at its resting rate here can the
    // faster rate at the end be put down to the click.
    ASSERT_EQ (display.getTimerInterval(), SortilDisplay::restingIntervalMs);

    const auto before = p.deck.getPosition();
    quenmara::test::leftClick (display);

    const auto after = p.deck.getPosition();
    // A draw appends to the history and moves onto the new entry. With one card in the history
    // before, the size goes from 1 to 2 and the index to 1.
    ASSERT_EQ (after.historyIds.size(), before.historyIds.size() + 1);
    EXPECT_EQ (after.historyIndex, after.historyIds.size() - 1);
    EXPECT_NE (p.getCurrentSortilId(), before.historyIds[before.historyIndex]);
    EXPECT_EQ (display.getDescription(), p.deck.getCurrentText());
    EXPECT_EQ (display.getTimerInterval(), SortilDisplay::transitionIntervalMs);
}

TEST (EditorCards, WithInvokeEachDrawStepsFateAndRerollsTheDelay)
{
    struct Case { bool invoke; float fate; float expectedFate; };
    // The first case is the wrap at the top of the range, 9999 to 0, the second a plain step from
    // 41 to 42. In the third INVOKE is off, so the draw must leave fate at 9999.
    for (const auto& c : { Case { true, 9999, 0 }, Case { true, 41, 42 }, Case { false, 9999, 9999 } })
    {
        EditorRig rig;
        auto& p = *rig.processor;
        setParameter (p, "invoke", c.invoke ? 1.0f : 0.0f);
        setParameter (p, "fate", c.fate);
        // Must come before the snapshot of the settings, so that a change made by the seed just
        // set is already in it and cannot be taken for an effect of the draw.
        p.applyPendingFate();
        auto& editor = rig.open();
        const auto settingsBefore = quenmara::test::parameterValues (p);

        Access::cardDisplay (editor).onClick();
        EXPECT_EQ (getParameter (p, "fate"), c.expectedFate) << c.fate;
        EXPECT_EQ (p.pendingFateSeed.load(), -1) << "the step is a roll of its own, not one more to come";

        // Exactly the settings that seed rolls to, or untouched without INVOKE.
        QuenmaraAudioProcessor reference;
        // A second processor gets the same INVOKE setting and then the expected seed directly, so
        // the draw is held to the same result as a roll made without the editor. With INVOKE off
        // it goes unused and the snapshot is the yardstick.
        setParameter (reference, "invoke", c.invoke ? 1.0f : 0.0f);
        if (c.invoke)
            reference.applyFateToParameters ((int) c.expectedFate);
        EXPECT_EQ (quenmara::test::parameterValues (p),
                   c.invoke ? quenmara::test::parameterValues (reference) : settingsBefore) << c.fate;
    }
}

TEST (EditorCards, HistoryButtonsFollowThePlaceInTheHistoryAndNeverMoveFate)
{
    EditorRig rig;
    auto& p = *rig.processor;
    setParameter (p, "invoke", 1.0f);
    auto& editor = rig.open();
    auto& back = Access::previousCardButton (editor);
    auto& forward = Access::nextCardButton (editor);
    // A place is the index of the card on show and then the number of cards in the history, so {
    // 0, 1 } is the first of one.
    ASSERT_EQ (p.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { 0, 1 }));

    struct Step { const char* what; std::function<void()> act; SortilDeck::HistoryPlace place; HistoryButtons buttons; };
    // The steps share one editor and build on each other, so they can't be reordered: two draws
    // lead to { 2, 3 }, and going back moves the index to 1 while the count stays 3. The two steps
    // at the ends call the handler directly, because the button is disabled there and the handler
    // itself has to hold the limit.
    const Step steps[] {
        { "opened", [] {}, { 0, 1 }, { false, false } },
        { "drawn", [&] { Access::cardDisplay (editor).onClick(); }, { 1, 2 }, { true, false } },
        { "drawn again", [&] { Access::cardDisplay (editor).onClick(); }, { 2, 3 }, { true, false } },
        { "back", [&] { click (back); }, { 1, 3 }, { true, true } },
        { "back to the first", [&] { click (back); }, { 0, 3 }, { false, true } },
        { "back at the first does nothing", [&] { back.onClick(); }, { 0, 3 }, { false, true } },
        { "forward", [&] { click (forward); }, { 1, 3 }, { true, true } },
        { "forward to the last", [&] { click (forward); }, { 2, 3 }, { true, false } },
        { "forward at the last does nothing", [&] { forward.onClick(); }, { 2, 3 }, { true, false } },
    };

    for (const auto& step : steps)
    {
        const auto fate = getParameter (p, "fate");
        // The step's name decides whether fate is compared: INVOKE is on, so a draw moves fate. A
        // new drawing step needs a name that starts with "drawn".
        const auto drawing = juce::String (step.what).startsWith ("drawn");
        step.act();
        EXPECT_EQ (p.deck.getHistoryPlace(), step.place) << step.what;
        EXPECT_EQ (historyButtons (editor), step.buttons) << step.what;
        EXPECT_EQ (Access::cardDisplay (editor).getDescription(), p.deck.getCurrentText()) << step.what;
        if (! drawing)
        {
            EXPECT_EQ (getParameter (p, "fate"), fate) << step.what;
        }
    }
}

TEST (EditorCards, WithoutAHistoryNothingShowsAndTheHistoryButtonsAreOff)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    // A deck loaded afresh has drawn nothing yet.
    juce::String error;
    ASSERT_TRUE (p.deck.loadJsonText (quenmara::test::deckText ({ { "a", "Alpha" }, { "b", "Beta" } }), error, false)) << error;
    // The deck was changed directly and not through the editor, so a timer tick is what brings the
    // panel and the buttons up to date.
    tick (editor);

    EXPECT_EQ (p.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { -1, 0 }));
    EXPECT_EQ (historyButtons (editor), (HistoryButtons { false, false }));
    // Not a blank panel: which deck a click draws from.
    EXPECT_TRUE (Access::cardDisplay (editor).isShowingMessage());
    EXPECT_TRUE (Access::cardDisplay (editor).getDescription().contains ("2 cards"));

    // Both buttons are disabled, so their handlers are called directly. With an index of -1 and no
    // entries, neither may step to a card that isn't there.
    Access::previousCardButton (editor).onClick();
    Access::nextCardButton (editor).onClick();
    EXPECT_EQ (p.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { -1, 0 }));

    Access::cardDisplay (editor).onClick();
    EXPECT_EQ (p.deck.getHistoryPlace(), (SortilDeck::HistoryPlace { 0, 1 }));
    EXPECT_TRUE (p.getCurrentSortilId() == "a" || p.getCurrentSortilId() == "b");
}

TEST (EditorAbout, OpensAtItsOwnSizeOverTheEditorAndClosesWithEscape)
{
    EditorRig rig;
    quenmara::test::DesktopStandIn desktop;
    auto& editor = rig.open();

    for (const auto& [w, h] : { std::pair { 960, 740 }, std::pair { 1200, 925 }, std::pair { 1680, 1294 } })
    {
        editor.setSize (w, h);
        quenmara::test::rightClick (Access::logo (editor));
        ASSERT_EQ (desktop.dialogs.size(), 1u) << w;
        // The dialog is taken out of the list and the list emptied, so that the next pass finds
        // exactly one again. The local keeps the box alive until the end of this pass.
        auto dialog = std::move (desktop.dialogs.back());
        desktop.dialogs.clear();
        auto& box = *dialog.window;

        EXPECT_EQ (box.getName(), "About Quenmara");
        EXPECT_EQ (box.getWidth(), 620) << w;
        EXPECT_EQ (box.getHeight(), 520) << w;
        // One pixel of slack for rounding: in an editor 925 high, a box 520 high would have to
        // start at 202.5 to be exactly centred.
        EXPECT_LE (box.getBounds().getCentre().getDistanceFrom (editor.getScreenBounds().getCentre()), 1) << w;

        // The fixed opening, then the maker's own paragraphs, the last one its name.
        const auto message = AboutBox::message();
        EXPECT_TRUE (message.startsWith (
            "Quenmara v0.4.0 - A small machine for deliberate uncertainty.\n\nQuenmara was built on a suspicion: chaos is "
            "not the opposite of order, but one of its raw materials. Love is a valid signal, life is an improvisation and "
            "the universe is stranger than we can possibly suppose.\n\nFATE is repeatable. CHAOS is bounded. The card is "
            "not a command. It is a door.\n\nAsk nothing of the Sortil you are unwilling to hear.\n\n"));
        const auto paragraphs = juce::StringArray::fromTokens (message, "\n", {});
        EXPECT_TRUE (paragraphs[paragraphs.size() - 1].startsWith ("Corvanthe Audio")) << message;
        EXPECT_TRUE (box.getDescription().contains (message));

        std::vector<juce::TextButton*> buttons;
        for (auto* child : box.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (b);
        ASSERT_EQ (buttons.size(), 1u);
        EXPECT_EQ (buttons[0]->getButtonText(), "Close");
        EXPECT_TRUE (box.getLocalBounds().contains (buttons[0]->getBounds()));
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    }

    // Shown for real: Escape closes it, and it deletes itself.
    quenmara::test::rightClick (Access::logo (editor));
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    auto dialog = std::move (desktop.dialogs.back());
    // Turns null when the box is deleted, which is how the test sees the deletion without touching
    // freed memory.
    juce::Component::SafePointer<juce::AlertWindow> box (dialog.window.get());
    dialog.window.release()->enterModalState (true, juce::ModalCallbackFunction::create (dialog.onResult), true);
    ASSERT_TRUE (box->isCurrentlyModal());

    // Called through the base class, where the method is public. The call is virtual, so the box's
    // own key handling still runs.
    EXPECT_TRUE (static_cast<juce::Component&> (*box).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Dismissal and deletion come by way of the message loop, so messages are dispatched until the
    // pointer is null, for two seconds at most.
    EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return box == nullptr; }, 2000));
}
} // namespace
