#include "EditorBehaviourSupport.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::OnRecordingDesktop;

namespace
{
// The editor on a recording desktop that takes mouse events: the cursor they set needs
// a real system window, which is never shown.
struct OnMouseDesktop : OnRecordingDesktop
{
    explicit OnMouseDesktop (juce::Component& editor) : OnRecordingDesktop (editor)
    {
        cursorWindow.addToDesktop (0);
        peer().nativeHandle = cursorWindow.getPeer()->getNativeHandle();
    }

    ~OnMouseDesktop() { peer().nativeHandle = nullptr; }

    juce::Component cursorWindow;
};

// The centre of a control; for a component that holds controls (the window), a point
// where none of them lies, so that the click lands on the holder itself.
juce::Point<int> pointThatHits (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre();
    if (target.getNumChildComponents() == 0)
        return centre;

    for (int y = 4; y < target.getHeight(); y += 8)
        for (int x = 4; x < target.getWidth(); x += 8)
        {
            auto* hit = target.getComponentAt (x, y);
            if (hit == &target)
                return { x, y };
        }
    return centre;
}

// A press and release of the left button over `target`, delivered through the window as
// the system delivers them, so that JUCE's own focus handling on a click runs.
void clickThroughWindow (OnRecordingDesktop& desktop, juce::Component& target)
{
    static juce::int64 time = 1000;
    const auto at = desktop.window.getLocalPoint (&target, pointThatHits (target)).toFloat();
    auto& peer = desktop.peer();
    const auto type = juce::MouseInputSource::InputSourceType::mouse;
    peer.handleMouseEvent (type, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, time += 500);
    peer.handleMouseEvent (type, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           time += 50);
    // Far away, so that the next click is no double-click.
    time += 5000;
}

// A key as the system sends it: Space also types a space.
bool keyIsTaken (OnRecordingDesktop& desktop, int keyCode)
{
    return desktop.peer().handleKeyPress (juce::KeyPress (keyCode, {}, keyCode == juce::KeyPress::spaceKey ? ' ' : 0));
}

bool windowHasKeyboard (juce::Component& editor)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && editor.isParentOf (focused);
}

juce::String nameOf (juce::Component& c) { return c.getTitle().isNotEmpty() ? c.getTitle() : c.getName(); }

// Every kind of control the window has, and the window itself.
std::vector<juce::Component*> clickables (QuenmaraAudioProcessorEditor& editor)
{
    return { &Access::cardDisplay (editor),       &Access::fateKnob (editor),          &Access::nextCardButton (editor),
             &Access::invokeButton (editor),      &Access::presetBox (editor),         &Access::logo (editor),
             &Access::timeLKnob (editor),         &Access::modeBox (editor),           &Access::linkButton (editor),
             &Access::delayPageButton (editor),   &editor };
}

TEST (EditorFocus, AClickTakesNoKeyboardAndLeavesSpaceAndTheArrowsToTheHost)
{
    EditorRig rig;
    quenmara::test::setParameter (*rig.processor, "sync", 0.0f); // the time knobs on show
    auto& editor = rig.open();
    OnMouseDesktop desktop (editor);
    Access::delayPageButton (editor).onClick(); // the delay controls on show
    Access::cardPageButton (editor).onClick();

    for (auto* control : clickables (editor))
    {
        // The display is on the Sortil page, the delay controls on the other.
        if (control == &Access::timeLKnob (editor))
            Access::delayPageButton (editor).onClick();
        ASSERT_TRUE (control->isShowing()) << nameOf (*control);

        clickThroughWindow (desktop, *control);
        juce::PopupMenu::dismissAllActiveMenus();

        EXPECT_FALSE (windowHasKeyboard (editor)) << nameOf (*control);
        for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::leftKey, juce::KeyPress::upKey, juce::KeyPress::returnKey })
        {
            EXPECT_FALSE (keyIsTaken (desktop, key)) << nameOf (*control) << " key " << key;
        }
    }
    quenmara::test::dispatchPendingMessages();
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (EditorFocus, TabReachesTheControlsAndTheirKeysThenAct)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    OnMouseDesktop desktop (editor);

    // Tab from the control before each one reaches it.
    auto tabTo = [&] (juce::Component& control)
    {
        const auto order = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);
        const auto found = std::find (order.begin(), order.end(), &control);
        ASSERT_NE (found, order.end()) << nameOf (control);
        ASSERT_NE (found, order.begin()) << nameOf (control);
        (*(found - 1))->grabKeyboardFocus();
        EXPECT_TRUE (keyIsTaken (desktop, juce::KeyPress::tabKey));
        ASSERT_TRUE (control.hasKeyboardFocus (false)) << nameOf (control);
    };

    // Space and Return press a button reached with Tab; INVOKE switches.
    for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::returnKey })
    {
        auto& invoke = Access::invokeButton (editor);
        const auto before = invoke.getToggleState();
        tabTo (invoke);
        EXPECT_TRUE (keyIsTaken (desktop, key)) << key;
        quenmara::test::dispatchPendingMessages();
        EXPECT_NE (invoke.getToggleState(), before) << key;
    }

    // ... and draw a card on the display.
    for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::returnKey })
    {
        const auto drawn = p.deck.getHistoryPlace().size;
        tabTo (Access::cardDisplay (editor));
        EXPECT_TRUE (keyIsTaken (desktop, key)) << key;
        EXPECT_EQ (p.deck.getHistoryPlace().size, drawn + 1) << key;
    }

    // The arrows turn a knob reached with Tab.
    auto* mix = Access::knobs (editor)[2];
    ASSERT_EQ (mix->getName(), "MIX");
    tabTo (*mix);
    const auto mixBefore = quenmara::test::getParameter (p, "mix");
    EXPECT_TRUE (keyIsTaken (desktop, juce::KeyPress::upKey));
    EXPECT_GT (quenmara::test::getParameter (p, "mix"), mixBefore);

    // Space opens a selector reached with Tab, as Return does.
    auto& presets = Access::presetBox (editor);
    tabTo (presets);
    EXPECT_TRUE (keyIsTaken (desktop, juce::KeyPress::spaceKey));
    quenmara::test::dispatchPendingMessages();
    EXPECT_TRUE (presets.isPopupActive());
    juce::PopupMenu::dismissAllActiveMenus();
    quenmara::test::dispatchPendingMessages();

    // A click anywhere gives the keyboard back to the host.
    tabTo (*mix);
    clickThroughWindow (desktop, Access::logo (editor));
    EXPECT_FALSE (windowHasKeyboard (editor));
    const auto mixAfterClick = quenmara::test::getParameter (p, "mix");
    EXPECT_FALSE (keyIsTaken (desktop, juce::KeyPress::upKey));
    EXPECT_EQ (quenmara::test::getParameter (p, "mix"), mixAfterClick);
}

TEST (EditorFocus, AKnobsValueBoxClickedToTypeInTakesTheKeyboard)
{
    EditorRig rig;
    quenmara::test::setParameter (*rig.processor, "sync", 0.0f);
    auto& editor = rig.open();
    OnMouseDesktop desktop (editor);
    Access::delayPageButton (editor).onClick();

    auto& knob = Access::timeLKnob (editor);
    juce::Label* valueBox = nullptr;
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueBox = label;
    ASSERT_NE (valueBox, nullptr);

    ASSERT_TRUE (valueBox->isEditableOnSingleClick());
    clickThroughWindow (desktop, *valueBox);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (dynamic_cast<juce::TextEditor*> (focused), nullptr);
    EXPECT_TRUE (valueBox->isParentOf (focused));
    EXPECT_TRUE (keyIsTaken (desktop, juce::KeyPress::spaceKey)) << "typed into the box";
}
} // namespace
