/*
 * Checks where the editor puts its controls, which of them each page shows and how the lettering
 * scales. Each test opens an editor from an EditorRig, then resizes it, switches pages through the
 * page buttons or sets parameters as a host would, and reads bounds, visibility and fonts straight
 * from the components. Clicks made with triggerClick arrive as messages, so they must be
 * dispatched before their effect can be read, whereas size and parameter changes are checked
 * without waiting.
 */
#include "EditorTestSupport.h"

#include "editor/SkinLayout.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::isShownIn;
using quenmara::test::setParameter;
using quenmara::test::userControls;

namespace
{
// The middle size is the one a new editor opens with. The lettering test takes its scale from the
// width, which gives 0.8, 1 and 1.4.
const std::pair<int, int> allowedSizes[] { { 960, 740 }, { 1200, 925 }, { 1680, 1294 } };

void showPage (QuenmaraAudioProcessorEditor&, juce::Button& pageButton)
{
    pageButton.triggerClick(); // delivered as a message, as a real click is
    // Without this the click would still be waiting in the queue when the caller looks at the
    // page.
    quenmara::test::dispatchPendingMessages();
}

bool contains (const std::vector<juce::Component*>& list, const juce::Component* c)
{
    return std::find (list.begin(), list.end(), c) != list.end();
}

// Position and size are rounded separately, not the edges. The left edge is 257.8 and becomes 258,
// and the width 667.6 becomes 668, so the right edge lands on 926. Rounding the right edge itself,
// 925.4, would give 925 and a width of 667.
TEST (EditorLayout, SkinRectanglesRoundEachValueOnItsOwn)
{
    // 307·1200/1429, 268·925/1101, 795·1200/1429, 585·925/1101, each rounded.
    EXPECT_EQ (quenmara::skin::toEditor (quenmara::skin::cardDisplay, 1200, 925), juce::Rectangle<int> (258, 225, 668, 491));

    EditorRig rig;
    auto& editor = rig.open();
    // The rectangles below hold for this size only, so the test stops if the editor opens at
    // another.
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1200, 925));
    EXPECT_EQ (Access::cardDisplay (editor).getBounds(), juce::Rectangle<int> (258, 225, 668, 491));
    EXPECT_EQ (Access::fateKnob (editor).getBounds(), quenmara::skin::toEditor (quenmara::skin::fateKnob, 1200, 925));
}

TEST (EditorLayout, EveryControlLiesInsideTheWindowAndTheDelayPageInsideTheDisplay)
{
    EditorRig rig;
    auto& editor = rig.open();
    // Keeps the loops below from passing on a list that has lost its controls.
    ASSERT_GE (userControls (editor).size(), 36u);

    for (const auto& [w, h] : allowedSizes)
    {
        // setSize lays the children out before it returns, so their bounds can be read at once.
        editor.setSize (w, h);
        for (auto* control : userControls (editor))
        {
            // A control that was never laid out has an empty rectangle at the origin, which lies
            // inside the window and would pass the next check. The card page is up here, so this
            // also requires the hidden delay controls to have been placed.
            EXPECT_FALSE (control->getBounds().isEmpty()) << control->getTitle() << " at " << w;
            EXPECT_TRUE (editor.getLocalBounds().contains (control->getBounds()))
                << control->getTitle() << " " << control->getBounds().toString() << " at " << w;
        }

        // The display's rectangle is the frame for the delay page, although the display itself is
        // hidden while that page is up.
        const auto display = Access::cardDisplay (editor).getBounds();
        for (auto* control : Access::delayPageControls (editor))
            EXPECT_TRUE (display.contains (control->getBounds())) << control->getTitle() << " at " << w;
    }
}

TEST (EditorLayout, PagesShowEitherTheCardOrTheDelayControls)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& display = Access::cardDisplay (editor);

    // Counts what is really on show, not what exists. The test asks only for none or some, because
    // the time knobs and the division boxes are never visible together.
    auto delayControlsShown = [&]
    {
        int shown = 0;
        for (auto* c : Access::delayPageControls (editor))
            shown += isShownIn (editor, *c) ? 1 : 0;
        return shown;
    };

    // A new editor opens on the card page.
    EXPECT_TRUE (display.isVisible());
    EXPECT_EQ (delayControlsShown(), 0);
    EXPECT_TRUE (Access::cardPageButton (editor).getToggleState());
    EXPECT_FALSE (Access::delayPageButton (editor).getToggleState());

    showPage (editor, Access::delayPageButton (editor));
    EXPECT_FALSE (display.isVisible());
    EXPECT_GT (delayControlsShown(), 0);
    EXPECT_FALSE (Access::cardPageButton (editor).getToggleState());
    EXPECT_TRUE (Access::delayPageButton (editor).getToggleState());

    // Clicking the page on show again changes nothing, and never toggles the button off.
    showPage (editor, Access::delayPageButton (editor));
    EXPECT_TRUE (Access::delayPageButton (editor).getToggleState());
    EXPECT_FALSE (display.isVisible());

    showPage (editor, Access::cardPageButton (editor));
    EXPECT_TRUE (display.isVisible());
    EXPECT_EQ (delayControlsShown(), 0);

    // Everything else is on both pages.
    const auto delayPage = Access::delayPageControls (editor);
    // Takes every control that is neither the card display nor part of the delay page, so a
    // control newly added to the editor is covered without being named here.
    for (auto* c : userControls (editor))
    {
        if (c != &display && ! contains (delayPage, c))
        {
            EXPECT_TRUE (isShownIn (editor, *c)) << c->getTitle();
        }
    }
}

TEST (EditorLayout, SyncAndModeDecideWhichDelayControlsShow)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    // Changes made while the card page is up apply when the delay page opens.
    setParameter (p, "sync", 0.0f);
    setParameter (p, "mode", 1.0f);
    showPage (editor, Access::delayPageButton (editor));

    struct Case { float sync, mode; };
    // After the first, each case changes just one of the two settings, and all four combinations
    // occur. Ending with SYNC off lets the click at the end switch it on.
    for (const auto& c : { Case { 0, 1 }, Case { 1, 1 }, Case { 1, 0 }, Case { 0, 0 }, Case { 0, 1 } })
    {
        // As the host, automation or a preset would: the controls follow at once.
        setParameter (p, "sync", c.sync);
        setParameter (p, "mode", c.mode);
        const bool sync = c.sync > 0.5f;
        const bool bbd = c.mode > 0.5f;

        // isVisible reads the control's own flag, so the test needs no window on the desktop.
        EXPECT_EQ (Access::divisionLBox (editor).isVisible(), sync);
        EXPECT_EQ (Access::divisionRBox (editor).isVisible(), sync);
        EXPECT_EQ (Access::timeLKnob (editor).isVisible(), ! sync);
        EXPECT_EQ (Access::timeRKnob (editor).isVisible(), ! sync);
        for (auto* knob : Access::bbdKnobs (editor))
            EXPECT_EQ (knob->isVisible(), bbd) << knob->getTitle();

        // Everything else on the page always shows.
        const std::vector<juce::Component*> switched { &Access::divisionLBox (editor), &Access::divisionRBox (editor),
                                                       &Access::timeLKnob (editor), &Access::timeRKnob (editor) };
        // Kept in a local so that both iterators below come from the same container. The braces
        // build a list of Component pointers from it, as contains expects.
        const auto bbdKnobs = Access::bbdKnobs (editor);
        for (auto* control : Access::delayPageControls (editor))
        {
            if (! contains (switched, control) && ! contains ({ bbdKnobs.begin(), bbdKnobs.end() }, control))
            {
                EXPECT_TRUE (control->isVisible()) << control->getTitle();
            }
        }
    }

    // A click on SYNC goes through its attachment to the parameter, and the page follows.
    Access::syncButton (editor).triggerClick();
    quenmara::test::dispatchPendingMessages();
    EXPECT_EQ (quenmara::test::getParameter (p, "sync"), 1.0f);
    EXPECT_TRUE (Access::divisionLBox (editor).isVisible());
    EXPECT_FALSE (Access::timeLKnob (editor).isVisible());
}

TEST (EditorLayout, ControlsShowTheirParametersAndPassChangesOn)
{
    EditorRig rig;
    auto& p = *rig.processor;
    // Set before the editor exists, so the checks below show that the controls take over the
    // current values when they are attached.
    setParameter (p, "divisionL", 3.0f);
    setParameter (p, "delayEnabled", 1.0f);
    auto& editor = rig.open();

    EXPECT_EQ (Access::divisionLBox (editor).getText(), "1/16");
    EXPECT_EQ (Access::divisionLBox (editor).getNumItems(), 15);
    EXPECT_EQ (Access::divisionLBox (editor).getItemText (0), "1/32");
    EXPECT_EQ (Access::divisionLBox (editor).getItemText (14), "1 BAR");
    // Combo box ids start at 1, because JUCE keeps 0 for no selection. Parameter value n is
    // therefore id n + 1: id 2 below gives mode 1, and id 15 gives division 14.
    EXPECT_EQ (Access::divisionRBox (editor).getSelectedId(), quenmara::defaultDivisionR + 1);
    EXPECT_EQ (Access::modeBox (editor).getText(), "DIGITAL");
    EXPECT_TRUE (Access::delayActiveButton (editor).getToggleState());

    Access::modeBox (editor).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (quenmara::test::getParameter (p, "mode"), 1.0f);
    Access::divisionRBox (editor).setSelectedId (15, juce::sendNotificationSync);
    EXPECT_EQ (quenmara::test::getParameter (p, "divisionR"), 14.0f);
    Access::invokeButton (editor).triggerClick();
    quenmara::test::dispatchPendingMessages();
    EXPECT_EQ (quenmara::test::getParameter (p, "invoke"), 1.0f);
}
} // namespace

TEST (EditorLayout, LetteringGrowsAndShrinksWithTheWindow)
{
    EditorRig rig;
    auto& editor = rig.open();
    showPage (editor, Access::delayPageButton (editor));
    auto* look = dynamic_cast<QuenmaraLookAndFeel*> (&editor.getLookAndFeel());
    ASSERT_NE (look, nullptr);

    auto& modeBox = Access::modeBox (editor);
    auto& linkButton = Access::linkButton (editor);
    // The index depends on the order of the knob list, so the title is checked before the knob is
    // used.
    auto& feedback = *Access::knobs (editor)[5];
    ASSERT_EQ (feedback.getTitle(), "FEEDBACK");

    for (const auto& [w, h] : allowedSizes)
    {
        editor.setSize (w, h);
        // Every height is expected to follow the width alone: the title's 19 becomes 15.2 at 960
        // wide and 26.6 at 1680.
        const auto scale = (float) w / 1200.0f;
        // Looked up again after each resize, because the slider may have replaced its label and a
        // pointer kept from the last size could dangle.
        auto* valueBox = [&]() -> juce::Label*
        {
            for (auto* child : feedback.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label;
            return nullptr;
        }();
        ASSERT_NE (valueBox, nullptr);

        const auto page = Access::delayPageLettering (editor);
        struct Case { const char* what; float height, atOpeningSize; };
        const Case cases[] {
            { "title", page.title.getHeight(), 19.0f },
            { "caption", page.caption.getHeight(), 10.8f },
            { "hint", page.hint.getHeight(), 11.0f },
            { "mode box", look->getComboBoxFont (modeBox).getHeight(), 11.5f },
            { "switch label", look->getToggleLabelFont (linkButton).getHeight(), 10.5f },
            { "knob value", look->getLabelFont (*valueBox).getHeight(), 12.5f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (c.height, c.atOpeningSize * scale, 0.01f) << c.what << " at " << w;

        // The value box grows with its lettering and sits right under the knob's body.
        EXPECT_EQ (feedback.getTextBoxHeight(), juce::roundToInt (19.0f * scale)) << w;
        // The body spans the knob's width less its halo's 10 px a side, from 5 px down;
        // below it only its few pixels of shadow.
        const auto bodyBottom = 5 + feedback.getWidth() - 20;
        // The body ends 15 px short of the knob's width. For a knob 100 wide that is 85, so its
        // value box may start no lower than 92.
        EXPECT_LE (valueBox->getY() - bodyBottom, 7) << w;
    }
}
