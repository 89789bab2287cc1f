#include "EditorTestSupport.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::getParameter;
using quenmara::test::setParameter;

namespace
{
GlowSlider& knobTitled (QuenmaraAudioProcessorEditor& editor, const juce::String& title)
{
    for (auto* knob : Access::knobs (editor))
        if (knob->getTitle() == title)
            return *knob;
    throw std::invalid_argument ("no knob titled " + title.toStdString());
}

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
    ASSERT_EQ (Access::knobs (editor).size(), 14u);

    for (auto* knob : Access::knobs (editor))
    {
        const auto large = knob->getName() == "FATE" || knob->getName() == "CHAOS" || knob->getName() == "MIX";
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << knob->getTitle();
        EXPECT_EQ (knob->getTextBoxPosition(), large ? juce::Slider::NoTextBox : juce::Slider::TextBoxBelow) << knob->getTitle();
        EXPECT_EQ (textBoxOf (*knob) != nullptr, ! large) << knob->getTitle();
        EXPECT_FLOAT_EQ (knob->artScale, large ? 40.0f / 53.0f : 1.0f) << knob->getTitle();
        if (! large)
        {
            EXPECT_TRUE (knob->isTextBoxEditable()) << knob->getTitle();
            EXPECT_EQ (knob->getTextBoxWidth(), 78);
            EXPECT_EQ (knob->getTextBoxHeight(), 19);

            // Built by the window's look, although the knob was made before it joined the window.
            auto& look = dynamic_cast<juce::Slider::LookAndFeelMethods&> (editor.getLookAndFeel());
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
    EditorRig rig;
    auto& editor = rig.open();

    for (const auto& c : knobCases)
    {
        auto& knob = knobTitled (editor, c.title);
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), juce::String (c.defaultText)) << c.title;
        if (auto* box = textBoxOf (knob))
        {
            EXPECT_EQ (box->getText(), juce::String (c.defaultText)) << c.title;
        }
    }

    // Moved by the host, the text follows.
    setParameter (*rig.processor, "highPass", 1500.0f);
    setParameter (*rig.processor, "timeL", 1234.5f);
    EXPECT_EQ (textBoxOf (knobTitled (editor, "HIGH PASS"))->getText(), "1.50 kHz");
    EXPECT_EQ (textBoxOf (knobTitled (editor, "TIME L"))->getText(), "1.23 s");
}

TEST (EditorKnobs, TypedValuesReachTheHostInTheKnobsUnits)
{
    EditorRig rig;
    auto& editor = rig.open();

    struct Typed { const char* title; const char* parameterId; const char* text; float value; };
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
        box->setText (c.text, juce::sendNotificationSync);
        EXPECT_NEAR (getParameter (*rig.processor, c.parameterId), c.value, 1.0e-3f) << c.title;
    }

    // The FATE knob has no text box, but reads typed seeds the same way (screen
    // readers set values as text).
    auto& fate = Access::fateKnob (editor);
    fate.setValue (fate.getValueFromText ("12.7"), juce::sendNotificationSync);
    EXPECT_EQ (getParameter (*rig.processor, "fate"), 127.0f);
}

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
    quenmara::test::OnRecordingDesktop desktop (editor);
    Access::delayPageButton (editor).onClick();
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
            EXPECT_FALSE (bubble->getBounds().intersects (knob->getBounds().reduced (knob->getWidth() / 4)));
        }
        knob->mouseUp (quenmara::test::mouseEventFor (*knob, quenmara::test::leftButton, false));
        EXPECT_EQ (bubbleIn (editor), nullptr) << knob->getTitle();
    }
}

// What a host hears of the editor.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }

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
        parameter.setValueNotifyingHost (parameter.getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
        ASSERT_NE (getParameter (p, c.parameterId), defaultValue) << c.title;
        host.changed.clear();
        host.begun.clear();
        host.ended.clear();

        auto& knob = knobTitled (editor, c.title);
        knob.mouseDoubleClick (quenmara::test::mouseEventFor (knob, quenmara::test::leftButton, false));

        EXPECT_NEAR (getParameter (p, c.parameterId), defaultValue, 1.0e-4f) << c.title;
        const auto index = parameter.getParameterIndex();
        EXPECT_NE (std::find (host.changed.begin(), host.changed.end(), index), host.changed.end()) << c.title;
        EXPECT_EQ (host.begun, std::vector<int> { index }) << c.title;
        EXPECT_EQ (host.ended, std::vector<int> { index }) << c.title;
    }

    p.removeListener (&host);
}
} // namespace
