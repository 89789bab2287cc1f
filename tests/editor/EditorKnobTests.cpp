/*
 * Exercises the editor's rotary knobs and the FATE readout in an editor opened from an EditorRig.
 * Changes go in from both ends: some tests set a parameter and read back what the control shows,
 * others type, turn, press or double-click a control and read the parameter. Knobs are looked up
 * by title and their text boxes by searching child components, and one table of titles, parameter
 * ids and default texts feeds both the display test and the double-click test. Where a control
 * catches up through the message loop, the test waits for it before going on.
 */
#include "EditorTestSupport.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::getParameter;
using quenmara::test::setParameter;

namespace
{
// Throws rather than returning null, so a title that matches no knob fails the test with that
// title in the message, and callers can use the reference unchecked.
GlowSlider& knobTitled (QuenmaraAudioProcessorEditor& editor, const juce::String& title)
{
    for (auto* knob : Access::knobs (editor))
        if (knob->getTitle() == title)
            return *knob;
    throw std::invalid_argument ("no knob titled " + title.toStdString());
}

// juce::Slider keeps its text box to itself, so the box is found as the first child that is a
// Label. The result is null for a knob without one; callers that dereference it at once must name
// a knob that has a box. Fetch it anew each time, as the slider replaces the label when its look
// or text box style changes.
juce::Label* textBoxOf (juce::Slider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

struct KnobCase
{
    const char* title;
    const char* parameterId;
    // The exact text, unit and decimals included, so a change to a parameter's default or to its
    // formatting has to be matched here.
    const char* defaultText;
};

// Every knob, its parameter and how it shows the parameter's default.
const KnobCase knobCases[] {
    { "FATE", "fate", "FATE 0000" },    { "CHAOS", "chaos", "35 %" },       { "MIX", "mix", "35 %" },
    { "TIME L", "timeL", "250 ms" },    { "TIME R", "timeR", "375 ms" },    { "FEEDBACK", "feedback", "35 %" },
    { "WIDTH", "width", "1.00 x" },     { "HIGH PASS", "highPass", "25 Hz" }, { "LOW PASS", "lowPass", "14.0 kHz" },
    { "AGE", "bbdAge", "25 %" },        { "DRIVE", "bbdDrive", "25 %" },    { "NOISE", "bbdNoise", "8.0 %" },
    { "CLOCK MOD", "bbdMod", "12 %" },  { "TONE", "bbdTone", "65 %" },
};

TEST (EditorKnobs, LargeKnobsHaveNoTextBoxAndFitTheSkinsKnob)
{
    EditorRig rig;
    auto& editor = rig.open();
    // An assertion that stops the test, because the loop below would pass on an empty list.
    // Fourteen is also the number of rows in knobCases.
    ASSERT_EQ (Access::knobs (editor).size(), 14u);

    for (auto* knob : Access::knobs (editor))
    {
        // The component name, not the title, tells the large knobs apart. The bubble test relies
        // on the same rule: a small knob's name is empty.
        const auto large = knob->getName() == "FATE" || knob->getName() == "CHAOS" || knob->getName() == "MIX";
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << knob->getTitle();
        EXPECT_EQ (knob->getTextBoxPosition(), large ? juce::Slider::NoTextBox : juce::Slider::TextBoxBelow) << knob->getTitle();
        EXPECT_EQ (textBoxOf (*knob) != nullptr, ! large) << knob->getTitle();
        // Large knobs draw their art at about 0.755 of the usual scale; the readout test uses the
        // same factor to find the edge of the drawn body.
        EXPECT_FLOAT_EQ (knob->artScale, large ? 40.0f / 53.0f : 1.0f) << knob->getTitle();
        if (! large)
        {
            EXPECT_TRUE (knob->isTextBoxEditable()) << knob->getTitle();
            EXPECT_EQ (knob->getTextBoxWidth(), 78);
            EXPECT_EQ (knob->getTextBoxHeight(), 19);

            // Built by the window's look, although the knob was made before it joined the window.
            auto& look = dynamic_cast<juce::Slider::LookAndFeelMethods&> (editor.getLookAndFeel());
            // createSliderTextBox hands its caller a new label, so the test owns it. It serves as
            // the pattern the knob's own box is compared with, in three colours and the font,
            // which keeps the test free of colour and font values that would have to be updated
            // with the look.
            const std::unique_ptr<juce::Label> expected (look.createSliderTextBox (*knob));
            for (const auto colourId : { juce::Label::textColourId, juce::Label::outlineColourId, juce::Label::backgroundColourId })
                EXPECT_EQ (textBoxOf (*knob)->findColour (colourId), expected->findColour (colourId)) << knob->getTitle();
            EXPECT_EQ (textBoxOf (*knob)->getFont(), expected->getFont()) << knob->getTitle();
        }
        // A new window opens with every knob at rest.
        EXPECT_EQ (knob->pressGlow, 0.0f);
        EXPECT_EQ (knob->pressTarget, 0.0f);
        EXPECT_FALSE (knob->isTimerRunning()) << knob->getTitle();
    }
}

TEST (EditorKnobs, EachKnobShowsItsParameterInItsOwnUnits)
{
    // The text is checked in two places: the conversion itself for all fourteen knobs, and the
    // label for the eleven that have one.
    EditorRig rig;
    auto& editor = rig.open();

    for (const auto& c : knobCases)
    {
        auto& knob = knobTitled (editor, c.title);
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), juce::String (c.defaultText)) << c.title;
        if (auto* box = textBoxOf (knob))
        {
            // The label holds whatever was last written into it, while getTextFromValue converts
            // afresh. A conversion installed after the first value was shown would pass the check
            // above and fail here.
            EXPECT_EQ (box->getText(), juce::String (c.defaultText)) << c.title;
        }
    }

    // Moved by the host, the text follows.
    setParameter (*rig.processor, "highPass", 1500.0f);
    setParameter (*rig.processor, "timeL", 1234.5f);
    // 1500 Hz is shown as 1.50 kHz and 1234.5 ms, which is 1.2345 s, as 1.23 s. The unit changes
    // with the size of the value, and the test dispatches no messages of its own before reading
    // the labels.
    EXPECT_EQ (textBoxOf (knobTitled (editor, "HIGH PASS"))->getText(), "1.50 kHz");
    EXPECT_EQ (textBoxOf (knobTitled (editor, "TIME L"))->getText(), "1.23 s");
}

TEST (EditorKnobs, TypedValuesReachTheHostInTheKnobsUnits)
{
    EditorRig rig;
    auto& editor = rig.open();

    struct Typed { const char* title; const char* parameterId; const char* text; float value; };
    // The last column is in the parameter's own unit: "1.5k" becomes 1500 Hz, "1.2 s" becomes 1200
    // ms and "50%" becomes the fraction 0.5. A bare "80" is taken as milliseconds.
    const Typed cases[] {
        { "HIGH PASS", "highPass", "1.5k", 1500.0f },
        { "LOW PASS", "lowPass", "2.5 kHz", 2500.0f },
        { "TIME L", "timeL", "1.2 s", 1200.0f },
        { "TIME R", "timeR", "80", 80.0f },
        { "FEEDBACK", "feedback", "50%", 0.5f },
        { "WIDTH", "width", "1.5 x", 1.5f },
    };
    for (const auto& c : cases)
    {
        auto* box = textBoxOf (knobTitled (editor, c.title));
        ASSERT_NE (box, nullptr) << c.title;
        // The synchronous notification makes the slider read the text before setText returns, as
        // when a user ends an edit, so the parameter can be checked on the next line.
        box->setText (c.text, juce::sendNotificationSync);
        EXPECT_NEAR (getParameter (*rig.processor, c.parameterId), c.value, 1.0e-3f) << c.title;
    }

    // The FATE knob has no text box, but reads typed seeds the same way (screen
    // readers set values as text).
    auto& fate = Access::fateKnob (editor);
    // The point is dropped and the digits on either side are joined, so "12.7" gives 127 and not
    // 12 or 13. FateReadout::seedFromText is stricter and refuses a text such as "1.5".
    fate.setValue (fate.getValueFromText ("12.7"), juce::sendNotificationSync);
    EXPECT_EQ (getParameter (*rig.processor, "fate"), 127.0f);
}

// Hidden bubbles are passed over, so one that is kept after release and only made invisible counts
// as no bubble. Only direct children of the editor are searched.
juce::BubbleComponent* bubbleIn (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child); bubble != nullptr && bubble->isVisible())
            return bubble;
    return nullptr;
}

TEST (EditorKnobs, LargeKnobsShowTheirValueInABubbleWhileHeld)
{
    EditorRig rig;
    auto& editor = rig.open();
    // isShowing is false for a component that is in no window on a desktop, so the assertion in
    // the loop needs this.
    quenmara::test::OnRecordingDesktop desktop (editor);
    Access::delayPageButton (editor).onClick();
    // With SYNC off the delay page shows the two time knobs, and with mode 1 the BBD knobs. Any
    // other setting hides some of the knobs, and the loop would stop at the first hidden one.
    quenmara::test::setParameter (*rig.processor, "sync", 0.0f);
    quenmara::test::setParameter (*rig.processor, "mode", 1.0f);

    for (auto* knob : Access::knobs (editor))
    {
        ASSERT_TRUE (knob->isShowing()) << knob->getTitle();
        const auto large = knob->getName().isNotEmpty();
        knob->mouseDown (quenmara::test::mouseEventFor (*knob, quenmara::test::leftButton, false));

        auto* bubble = bubbleIn (editor);
        EXPECT_EQ (bubble != nullptr, large) << knob->getTitle();
        if (bubble != nullptr)
        {
            EXPECT_TRUE (editor.getLocalBounds().contains (bubble->getBounds())) << bubble->getBounds().toString();
            // Shrinking the knob by a quarter of its width on each side leaves its middle. The
            // bubble may overlap the rim but must not cover that middle.
            EXPECT_FALSE (bubble->getBounds().intersects (knob->getBounds().reduced (knob->getWidth() / 4)));
        }
        // Each press has to be released before the next knob is held, or the bubble found next
        // could belong to this one. It must be gone as soon as mouseUp returns.
        knob->mouseUp (quenmara::test::mouseEventFor (*knob, quenmara::test::leftButton, false));
        EXPECT_EQ (bubbleIn (editor), nullptr) << knob->getTitle();
    }
}

// What a host hears of the editor.
struct HostListener : juce::AudioProcessorListener
{
    // Only the index is kept, because the test asks which parameter was announced and reads the
    // value from the processor.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }

    // Repeats are kept in call order. Comparing begun and ended with a list of one index therefore
    // also rejects a second gesture on the same parameter and a gesture on any other.
    std::vector<int> changed, begun, ended;
};

TEST (EditorKnobs, DoubleClickReturnsEachKnobToItsDefaultThroughTheHost)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    HostListener host;
    p.addListener (&host);

    for (const auto& c : knobCases)
    {
        auto& parameter = quenmara::test::parameter (p, c.parameterId);
        // Moves the parameter at least 0.4 of its normalised range away from its default: a
        // default of 0.35 goes to 0.9, one of 0.8 to 0.1. The double-click then has a real change
        // to make.
        parameter.setValueNotifyingHost (parameter.getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
        ASSERT_NE (getParameter (p, c.parameterId), defaultValue) << c.title;
        // The move above was announced to the host as well, so the lists are emptied to leave only
        // what the double-click causes.
        host.changed.clear();
        host.begun.clear();
        host.ended.clear();

        auto& knob = knobTitled (editor, c.title);
        // Called directly, with no press or release around it, so the gesture recorded below comes
        // from the double-click handler alone.
        knob.mouseDoubleClick (quenmara::test::mouseEventFor (knob, quenmara::test::leftButton, false));

        EXPECT_NEAR (getParameter (p, c.parameterId), defaultValue, 1.0e-4f) << c.title;
        const auto index = parameter.getParameterIndex();
        // The change may be announced more than once, so its presence is enough here, while the
        // gesture must begin and end exactly once.
        EXPECT_NE (std::find (host.changed.begin(), host.changed.end(), index), host.changed.end()) << c.title;
        EXPECT_EQ (host.begun, std::vector<int> { index }) << c.title;
        EXPECT_EQ (host.ended, std::vector<int> { index }) << c.title;
    }

    // The listener is destroyed before the rig, so it has to be taken off the processor first;
    // otherwise the processor would keep a pointer to a dead object.
    p.removeListener (&host);
}
} // namespace

TEST (EditorKnobs, FateNumberIsOnShowBesideItsKnobOnBothPages)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& readout = Access::fateReadout (editor);
    auto& fate = Access::fateKnob (editor);

    setParameter (*rig.processor, "fate", 42.0f);
    // The readout may follow the parameter by a later message, so the test polls until the padded
    // text appears or the limit is reached.
    EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return readout.getText() == "0042"; }, 2000)) << readout.getText();

    for (auto* page : { &Access::delayPageButton (editor), &Access::cardPageButton (editor) })
    {
        page->onClick();
        EXPECT_TRUE (quenmara::test::isShownIn (editor, readout));
    }

    // Beside the knob: under it, clear of the round body the skin draws.
    const auto knob = fate.getBounds().toFloat();
    // The body's radius is half the knob's width times its art scale. At 40/53 a knob 106 wide
    // would have a radius of 40, not 53.
    const auto radius = fate.artScale * 0.5f * knob.getWidth();
    EXPECT_GT ((float) readout.getY(), knob.getCentreY() + radius);
    // Both rectangles have whole-pixel bounds, so their centres may differ slightly through
    // rounding.
    EXPECT_LT (std::abs (readout.getBounds().toFloat().getCentreX() - knob.getCentreX()), 2.0f);
}

TEST (EditorKnobs, TypedSeedSetsFateExactly)
{
    EditorRig rig;
    auto& editor = rig.open();
    // In a window, where the entry can take the keyboard.
    quenmara::test::OnRecordingDesktop desktop (editor);
    auto& readout = Access::fateReadout (editor);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto enter = juce::KeyPress (juce::KeyPress::returnKey);

    struct Case { const char* typed; juce::KeyPress key; int expected; };
    // Each row starts again from 500, which is why the two rows that must change nothing expect
    // 500.
    const Case cases[] {
        { "4321", enter, 4321 },
        { "7", enter, 7 },
        { "0", enter, 0 },
        { "12345", enter, 1234 }, // the entry takes no fifth digit
        { "9x9", enter, 99 },     // nor anything but digits
        { "", enter, 500 },       // nothing typed leaves FATE as it was
        { "4321", escape, 500 },
    };

    bool byDoubleClick = true;
    for (const auto& c : cases)
    {
        setParameter (*rig.processor, "fate", 500.0f);
        // The entry opens with the text on show, so the readout must have caught up with 500
        // before it is opened.
        ASSERT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return readout.getText() == "0500"; }, 2000));

        // Opened in turn by a double-click and by Return once reached with Tab.
        if (byDoubleClick)
            static_cast<juce::Component&> (readout).mouseDoubleClick (quenmara::test::mouseEventFor (readout, quenmara::test::leftButton, false));
        else
            EXPECT_TRUE (readout.keyPressed (enter));
        // Flipped after every row, so the seven rows alternate: the first, third, fifth and
        // seventh open by double-click, the others by Return.
        byDoubleClick = ! byDoubleClick;
        auto* entry = readout.getCurrentTextEditor();
        ASSERT_NE (entry, nullptr);
        // The keys go to the entry, and what was there is selected: typing replaces it.
        EXPECT_TRUE (entry->hasKeyboardFocus (false));
        EXPECT_EQ (entry->getBounds(), readout.getLocalBounds());
        // The padding is part of the selected text. Were it not all selected, the typed digits
        // would be added to the old ones.
        EXPECT_EQ (entry->getHighlightedText(), "0500");
        // Inserted text passes the entry's input filter just as typed keys do: "12345" is cut to
        // 1234 and "9x9" loses its letter.
        entry->insertTextAtCaret (c.typed);
        entry->keyPressed (c.key);
        // Waits for the entry to be closed. The entry pointer must not be used after this, since
        // the label has let go of its editor.
        ASSERT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return readout.getCurrentTextEditor() == nullptr; }, 2000)) << c.typed;

        EXPECT_EQ (getParameter (*rig.processor, "fate"), (float) c.expected) << c.typed;
        // Shown with leading zeros up to four digits, so 7 reads 0007.
        EXPECT_EQ (readout.getText(), juce::String (c.expected).paddedLeft ('0', 4)) << c.typed;
    }
}

TEST (EditorKnobs, SeedTextIsReadAsAProPluginWould)
{
    struct Case { const char* text; std::optional<int> seed; };
    // Blanks around the digits are ignored, and a number beyond the range is held at 9999 even
    // when it would overflow an int, as 123456789012 does. Blank text, a sign, a letter or a point
    // gives no seed at all instead of a partly read one.
    const Case cases[] {
        { "42", 42 }, { " 0042 ", 42 }, { "9999", 9999 }, { "123456789012", 9999 },
        { "", std::nullopt }, { "  ", std::nullopt }, { "-3", std::nullopt }, { "12a", std::nullopt }, { "1.5", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FateReadout::seedFromText (c.text), c.seed) << c.text;
}

// Builds a mouse event at a chosen offset in time. Callers raise millis with each event, because
// juce::Slider ignores a wheel event that has the same time as the last one. The position is also
// passed as the mouse-down position, so the event's own distance from the drag start is zero: a
// drag is measured only against the position given to mouseDown.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, int millis)
{
    const auto time = juce::Time (juce::Time::getCurrentTime().toMilliseconds() + millis);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, time, pos, time, 1, false);
}

TEST (EditorKnobs, ShiftMovesFateOneSeedPerWheelNotchAndFinelyWhenDragged)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& fate = Access::fateKnob (editor);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys none;
    const auto centre = fate.getLocalBounds().toFloat().getCentre();
    constexpr float notch = 50.0f / 256.0f;

    struct Wheel { juce::ModifierKeys mods; float deltaX, deltaY; bool smooth; int expected; };
    // The rows run in order on one knob, so each expected value builds on the row before. The two
    // smooth moves of 0.6 notch add up: the first leaves 99, the second brings the sum to 1.2
    // notches and moves one seed to 100. In the last row a negative deltaX counts as upwards.
    const Wheel wheels[] {
        { shift, 0, notch, false, 101 },
        { shift, 0, -notch, false, 100 },
        { shift, 0, -notch, false, 99 },
        { shift, 0, 0.6f * notch, true, 99 }, // a touchpad's part of a notch
        { shift, 0, 0.6f * notch, true, 100 },
        { shift, -notch, 0, false, 101 },     // Shift turned into a sideways scroll
    };

    setParameter (*rig.processor, "fate", 100.0f);
    // The wheel moves start from the knob's own value, so it must have followed the parameter to
    // 100 first.
    ASSERT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return fate.getValue() == 100.0; }, 2000));
    int millis = 0;
    for (const auto& w : wheels)
    {
        fate.mouseWheelMove (eventAt (fate, centre, w.mods, millis += 10), { w.deltaX, w.deltaY, false, w.smooth, false });
        EXPECT_EQ (getParameter (*rig.processor, "fate"), (float) w.expected) << w.deltaY;
    }

    // Without Shift a notch still sweeps through hundreds of seeds.
    fate.mouseWheelMove (eventAt (fate, centre, none, millis += 10), { 0, notch, false, false, false });
    EXPECT_GT (getParameter (*rig.processor, "fate"), 200.0f);

    // A drag with Shift: one seed per few pixels, from where the knob was.
    setParameter (*rig.processor, "fate", 100.0f);
    ASSERT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return fate.getValue() == 100.0; }, 2000));
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    fate.mouseDown (eventAt (fate, centre, down.withFlags (juce::ModifierKeys::shiftModifier), millis += 10));
    // Derived from the knob's constant, so the test follows a change to it. The cast drops any
    // part of a step, as only whole seeds are counted.
    const auto seedsPer30Pixels = (int) (30.0f / GlowSlider::finePixelsPerStep);
    fate.mouseDrag (eventAt (fate, centre.translated (0, -30), down.withFlags (juce::ModifierKeys::shiftModifier), millis += 10));
    EXPECT_EQ (getParameter (*rig.processor, "fate"), 100.0f + (float) seedsPer30Pixels);

    // Letting go of Shift goes on coarsely from there, never back to where the drag began.
    fate.mouseDrag (eventAt (fate, centre.translated (0, -32), down, millis += 10));
    const auto afterRelease = getParameter (*rig.processor, "fate");
    // The pointer has gone just two pixels further up. The value must rise from the fine result,
    // but by less than 200, so the coarse movement counts from where Shift was let go and not over
    // all 32 pixels from the press.
    EXPECT_GT (afterRelease, 100.0f + (float) seedsPer30Pixels);
    EXPECT_LT (afterRelease, 100.0f + (float) seedsPer30Pixels + 200.0f);
    fate.mouseUp (eventAt (fate, centre.translated (0, -32), down, millis += 10));
}
