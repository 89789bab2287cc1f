/*
 * Lays out the delay's controls, shows the ones that the SYNC and mode settings call for, and
 * paints the panel and captions around them. Attachments tie the controls to their parameters, and
 * the callbacks then react to a change: linking copies one side to the other when the user made
 * it, and showControlsInUse swaps divisions for times and hides the bucket-brigade knobs in
 * digital mode. refresh calls that same method, which returns early while the two states are
 * unchanged. Captions are painted by this page from the controls' titles and bounds, so paint must
 * choose the same controls as showControlsInUse.
 */
#include "DelayPage.h"

#include "PanelPainting.h"
#include "plugin/Parameters.h"
#include "style/QuenmaraLookAndFeel.h"
#include "style/SortilDisplay.h"

namespace
{
namespace Ids = quenmara::ParamIds;
namespace skin = quenmara::skin;

// Ids start at 1 because a juce::ComboBox uses 0 for no selection.
constexpr int modeDigitalId = 1;
constexpr int modeBucketBrigadeId = 2;
} // namespace

DelayPage::DelayPage (QuenmaraAudioProcessor& processor, juce::Component& editor)
{
    for (auto* c : controls())
        addAndMakeVisible (c);

    // Items come before the attachments, which select by item id.
    modeBox.addItem ("DIGITAL", modeDigitalId);
    modeBox.addItem ("BUCKET BRIGADE", modeBucketBrigadeId);
    // Ids run from 1 in list order, the same in both boxes, which lets copyLinkedDivision pass an
    // id straight across.
    divisionLBox.addItemList (quenmara::divisionNames(), 1);
    divisionRBox.addItemList (quenmara::divisionNames(), 1);
    for (auto* toggle : std::initializer_list<juce::ToggleButton*> { &syncButton, &linkButton, &pingPongButton })
        toggle->setName ("DELAY_TOGGLE");

    // drawCaption paints the division titles in capitals; the mode box's title is not painted.
    modeBox.setTitle ("Delay mode");
    divisionLBox.setTitle ("Division L");
    divisionRBox.setTitle ("Division R");

    for (const auto& [box, id] : { std::pair<juce::ComboBox*, const char*> { &modeBox, Ids::mode }, { &divisionLBox, Ids::divisionL },
                                   { &divisionRBox, Ids::divisionR } })
        comboBoxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, id, *box));
    for (const auto& [button, id] : { std::pair<juce::Button*, const char*> { &syncButton, Ids::sync }, { &linkButton, Ids::link },
                                      { &pingPongButton, Ids::pingPong } })
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, id, *button));

    struct Knob
    {
        GlowSlider& knob;
        const char* title;
        const char* parameterId;
        const char* unit;
    };
    const Knob setUp[] {
        { timeLKnob, "TIME L", Ids::timeL, " ms" },          { timeRKnob, "TIME R", Ids::timeR, " ms" },
        { feedbackKnob, "FEEDBACK", Ids::feedback, "%" },    { widthKnob, "WIDTH", Ids::width, "x" },
        { highPassKnob, "HIGH PASS", Ids::highPass, " Hz" }, { lowPassKnob, "LOW PASS", Ids::lowPass, " Hz" },
        { bbdAgeKnob, "AGE", Ids::bbdAge, "%" },             { bbdDriveKnob, "DRIVE", Ids::bbdDrive, "%" },
        { bbdNoiseKnob, "NOISE", Ids::bbdNoise, "%" },       { bbdModKnob, "CLOCK MOD", Ids::bbdMod, "%" },
        { bbdToneKnob, "TONE", Ids::bbdTone, "%" },
    };
    for (const auto& k : setUp)
    {
        knobAttachments.push_back (quenmara::editor::setUpKnob (k.knob, processor.apvts, k.parameterId, k.unit, editor));
        k.knob.setTitle (k.title);
        k.knob.setWantsKeyboardFocus (true);
    }

    // The controls that take part in linking; the others have no need to know who moved them. An
    // id without a parameter is skipped, since getParameter gives null for it.
    for (const auto& [watch, id] : { std::pair { &syncButton.userChange, Ids::sync }, std::pair { &linkButton.userChange, Ids::link },
                                     std::pair { &divisionLBox.userChange, Ids::divisionL }, std::pair { &divisionRBox.userChange, Ids::divisionR },
                                     std::pair { &timeLKnob.userChange, Ids::timeL }, std::pair { &timeRKnob.userChange, Ids::timeR } })
        if (auto* parameter = processor.apvts.getParameter (id))
            watch->watch (*parameter);

    // Linking copies on the user's own changes only: a preset, a restored state, host
    // automation or FATE that sets the two sides apart keeps them apart, as it does with
    // the window closed. The attachments have already passed a new state on when these run.
    syncButton.onClick = [this]
    {
        // SYNC changes which pair is in use, and the right side of that pair may have been set
        // apart while the other one was in use, so a linked page lines it up again from the left.
        if (syncButton.userChange.isUsersChange() && linkButton.getToggleState())
            syncLinkedControlsFromLeft();
        showControlsInUse (false);
    };
    modeBox.onChange = [this] { showControlsInUse (false); };
    linkButton.onClick = [this]
    {
        // Switching LINK off leaves both sides where they are.
        if (linkButton.userChange.isUsersChange() && linkButton.getToggleState())
            syncLinkedControlsFromLeft();
    };
    // Both directions are wired, so while linked the user can move either side and the other
    // follows; the left leads when LINK or SYNC is clicked.
    timeLKnob.onValueChange = [this] { copyLinkedTime (timeLKnob, timeRKnob); };
    timeRKnob.onValueChange = [this] { copyLinkedTime (timeRKnob, timeLKnob); };
    divisionLBox.onChange = [this] { copyLinkedDivision (divisionLBox, divisionRBox); };
    divisionRBox.onChange = [this] { copyLinkedDivision (divisionRBox, divisionLBox); };

    for (auto* knob : knobs())
        quenmara::editor::putAtRest (*knob);
}

// The constructor adds all of these as children. A new control belongs here and in the layout list
// in resized; a knob also in knobs().
std::vector<juce::Component*> DelayPage::controls()
{
    return { &modeBox,      &syncButton,   &linkButton,   &pingPongButton, &divisionLBox, &divisionRBox,
             &timeLKnob,    &timeRKnob,    &feedbackKnob, &widthKnob,      &highPassKnob, &lowPassKnob,
             &bbdAgeKnob,   &bbdDriveKnob, &bbdNoiseKnob, &bbdModKnob,     &bbdToneKnob };
}

std::vector<GlowSlider*> DelayPage::knobs()
{
    return { &timeLKnob,  &timeRKnob,  &feedbackKnob, &widthKnob,    &highPassKnob, &lowPassKnob,
             &bbdAgeKnob, &bbdDriveKnob, &bbdNoiseKnob, &bbdModKnob, &bbdToneKnob };
}

std::vector<GlowSlider*> DelayPage::bucketBrigadeKnobs()
{
    return { &bbdAgeKnob, &bbdDriveKnob, &bbdNoiseKnob, &bbdModKnob, &bbdToneKnob };
}

// Nothing selected gives id 0 and so counts as digital.
bool DelayPage::bucketBrigadeChosen() const { return modeBox.getSelectedId() == modeBucketBrigadeId; }

//==============================================================================
void DelayPage::resized()
{
    // Hidden controls get their places too, so switching SYNC or the mode needs no new layout.
    placeOnSkin ({
        { &modeBox, skin::modeBox },
        { &syncButton, skin::syncButton },
        { &linkButton, skin::linkButton },
        { &pingPongButton, skin::pingPongButton },
        { &timeLKnob, skin::timeLKnob },
        { &timeRKnob, skin::timeRKnob },
        { &feedbackKnob, skin::feedbackKnob },
        { &widthKnob, skin::widthKnob },
        { &highPassKnob, skin::highPassKnob },
        { &lowPassKnob, skin::lowPassKnob },
        { &divisionLBox, skin::divisionLBox },
        { &divisionRBox, skin::divisionRBox },
        { &bbdAgeKnob, skin::bbdAgeKnob },
        { &bbdDriveKnob, skin::bbdDriveKnob },
        { &bbdNoiseKnob, skin::bbdNoiseKnob },
        { &bbdModKnob, skin::bbdModKnob },
        { &bbdToneKnob, skin::bbdToneKnob },
    });

    for (auto* knob : knobs())
        quenmara::editor::fitTextBox (*knob, quenmara::skin::letteringScale (getWidth()));

    // Forced, because SYNC and the mode may be the same as before the resize, and the test for a
    // change would then skip the repaint.
    showControlsInUse (true);
}

// Runs on hiding as well as showing: hiding clears the remembered states, showing applies the
// present ones.
void DelayPage::visibilityChanged() { showControlsInUse (true); }

// SYNC or the mode may have been moved by the host, automation, a preset or FATE.
void DelayPage::refresh() { showControlsInUse (false); }

void DelayPage::showControlsInUse (bool force)
{
    if (! isVisible())
    {
        // The next showing always applies.
        shownSync = -1;
        shownBbdMode = -1;
        return;
    }

    // Held as 0 or 1 so that -1 can stand for nothing applied yet and match neither.
    const int sync = syncButton.getToggleState() ? 1 : 0;
    const int bbd = bucketBrigadeChosen() ? 1 : 0;
    // refresh comes here on timer ticks; without this test the visible panel would be repainted
    // each time.
    if (! force && sync == shownSync && bbd == shownBbdMode)
        return;

    shownSync = sync;
    shownBbdMode = bbd;

    divisionLBox.setVisible (sync == 1);
    divisionRBox.setVisible (sync == 1);
    timeLKnob.setVisible (sync == 0);
    timeRKnob.setVisible (sync == 0);
    for (auto* knob : bucketBrigadeKnobs())
        knob->setVisible (bbd == 1);

    // The captions and the digital hint are painted under the controls.
    if (const auto area = skinRect (skin::cardDisplay).getIntersection (getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

//==============================================================================
void DelayPage::copyLinkedTime (quenmara::editor::UserAwareKnob& from, GlowSlider& to)
{
    if (! from.userChange.isUsersChange() || ! linkButton.getToggleState() || syncingLinkedControls)
        return;

    // Sent synchronously, so that the other side's attachment passes the value on at
    // once; the guard keeps that side from copying it straight back.
    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    // With LINK on, turning the left knob to 350 sets the right one to 350; its own onValueChange
    // runs inside this call, finds the guard set and returns. The guard goes back to its former
    // value at the end of the scope.
    to.setValue (from.getValue(), juce::sendNotificationSync);
}

void DelayPage::copyLinkedDivision (quenmara::editor::UserAwareChoiceBox& from, juce::ComboBox& to)
{
    if (! from.userChange.isUsersChange() || ! linkButton.getToggleState() || syncingLinkedControls)
        return;

    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    to.setSelectedId (from.getSelectedId(), juce::sendNotificationSync);
}

void DelayPage::syncLinkedControlsFromLeft()
{
    if (! linkButton.getToggleState() || syncingLinkedControls)
        return;

    // Only the pair SYNC makes audible: the other keeps its own setting for when
    // SYNC is switched back.
    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    // With SYNC off, times of 300 and 450 become 300 and 300, and the right side's 450 is lost;
    // the two divisions stay as they were.
    if (syncButton.getToggleState())
        divisionRBox.setSelectedId (divisionLBox.getSelectedId(), juce::sendNotificationSync);
    else
        timeRKnob.setValue (timeLKnob.getValue(), juce::sendNotificationSync);
}

//==============================================================================
DelayPage::Lettering DelayPage::lettering() const
{
    // One scale, taken from the width, sizes the fonts and most distances in paint, so lettering
    // and spacing grow together.
    const auto s = quenmara::skin::letteringScale (getWidth());
    return { QuenmaraLookAndFeel::serif (19.0f * s, true), QuenmaraLookAndFeel::serif (10.8f * s, true),
             QuenmaraLookAndFeel::serif (11.0f * s, false), s };
}

void DelayPage::paint (juce::Graphics& g)
{
    // Where the card display is on the other page.
    const auto panel = skinRect (skin::cardDisplay);
    if (panel.isEmpty() || ! g.clipRegionIntersects (panel))
        return;

    const auto text = lettering();
    const auto s = text.scale;
    const auto area = panel.toFloat();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0a06), area.getTopLeft(), juce::Colour (0xff050505), area.getBottomRight(), false));
    g.fillRoundedRectangle (area, 14.0f * s);
    g.setColour (juce::Colour (0x33c69037));
    g.drawRoundedRectangle (quenmara::panel::insetClamped (area, 3.0f * s), 12.0f * s, 1.1f);

    g.setColour (juce::Colour (0xffffdf8a));
    g.setFont (text.title);
    g.drawText ("DELAY DIVINATION", area.withTrimmedTop (13.0f * s).withHeight (28.0f * s), juce::Justification::centred, false);

    const auto cx = area.getCentreX();
    // At scale 1 the title takes 13 to 41 units below the panel's top, so this rule sits 9 units
    // under it. Its two halves stop 15 units from the centre, leaving a gap for the diamond.
    const auto ruleY = area.getY() + 50.0f * s;
    g.setColour (juce::Colour (0x7ac69037));
    g.drawLine (cx - 115.0f * s, ruleY, cx - 15.0f * s, ruleY, 1.0f);
    g.drawLine (cx + 15.0f * s, ruleY, cx + 115.0f * s, ruleY, 1.0f);
    drawDiamond (g, { cx, ruleY }, 4.0f * s, 0.75f);

    // drawCaption does not look at visibility, so the choice here has to match the one in
    // showControlsInUse.
    if (syncButton.getToggleState())
    {
        drawCaption (g, divisionLBox, text);
        drawCaption (g, divisionRBox, text);
    }
    else
    {
        drawCaption (g, timeLKnob, text);
        drawCaption (g, timeRKnob, text);
    }
    for (auto* knob : { &feedbackKnob, &widthKnob, &highPassKnob, &lowPassKnob })
        drawCaption (g, *knob, text);

    if (bucketBrigadeChosen())
    {
        for (auto* knob : bucketBrigadeKnobs())
            drawCaption (g, *knob, text);
    }
    else
    {
        drawDigitalHint (g, cx, text);
    }
}

void DelayPage::drawCaption (juce::Graphics& g, const juce::Component& control, const Lettering& text) const
{
    const auto caption = control.getTitle().toUpperCase();
    const auto height = 16.0f * text.scale;
    const auto bounds = control.getBounds().toFloat();
    g.setColour (juce::Colour (0xf2c69037));
    g.setFont (text.caption);
    // The caption sits above the control: at scale 1 a control at y = 200 has its caption from 182
    // to 198, 2 units clear of it.
    g.drawText (caption, bounds.withY (bounds.getY() - 18.0f * text.scale).withHeight (height), juce::Justification::centred, false);
}

// Digital: the bucket-brigade row is empty, and says how to fill it.
void DelayPage::drawDigitalHint (juce::Graphics& g, float cx, const Lettering& text) const
{
    const auto s = text.scale;
    // The hint's place on the page follows the window's height, while its own spacing follows the
    // lettering scale taken from the width.
    const auto sy = (float) getHeight() / (float) quenmara::skinHeight;
    const auto hintY = (float) juce::roundToInt (skin::digitalHintY * sy);
    g.setColour (juce::Colour (0x38c69037));
    // At scale 1 each half of the rule is 138 units long and stops 22 from the centre, clear of
    // the diamond.
    g.drawLine (cx - 160.0f * s, hintY, cx - 22.0f * s, hintY, 1.0f);
    g.drawLine (cx + 22.0f * s, hintY, cx + 160.0f * s, hintY, 1.0f);
    drawDiamond (g, { cx, hintY }, 5.0f * s, 0.35f);
    g.setColour (juce::Colour (0x61c69037));
    g.setFont (text.hint);
    g.drawText ("SELECT BUCKET BRIGADE TO AGE THE ECHOES", juce::Rectangle<float> (cx - 220.0f * s, hintY + 14.0f * s, 440.0f * s, 18.0f * s),
                juce::Justification::centred, false);
}
