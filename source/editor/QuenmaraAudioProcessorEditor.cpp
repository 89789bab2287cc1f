#include "QuenmaraAudioProcessorEditor.h"

#include "BinaryData.h"
#include "DesktopServices.h"
#include "EditorDialogs.h"
#include "KnobText.h"
#include "RecallDots.h"
#include "deckbuilder/DeckBuilder.h"
#include "plugin/Parameters.h"
#include "persistence/DataFolder.h"
#include "persistence/EditorSettings.h"

namespace
{
namespace Ids = quenmara::ParamIds;
namespace skin = quenmara::skin;

constexpr juce::uint32 backgroundArgb = 0xff050505;
constexpr int modeDigitalId = 1;
constexpr int modeBucketBrigadeId = 2;
constexpr int initPresetId = 1;
constexpr int firstPresetId = 2;
constexpr int showPresetsFolderId = 9000;
constexpr int tooltipDelayMs = 900;
constexpr int bubbleTimeoutMs = 2000;

namespace DeckMenu
{
    constexpr int openDeckBuilder = 1;
    constexpr int showDeckFile = 2;
    constexpr int showDeckBuilderFolder = 3;
    constexpr int loadCustomDeck = 4;
    constexpr int deckPage = 5;
    constexpr int importDeck = 6;
} // namespace DeckMenu

using quenmara::editor::showMessageBox;

// Where the previous editable deck goes before an import replaces it, named by the
// second of the import. A second import within the same second gets a numbered name
// instead of replacing the first one's backup, which holds a deck no other copy has.
juce::File backupFileFor (const juce::File& backupFolder, juce::Time when)
{
    const auto stem = "QuenmaraIdeas-" + when.formatted ("%Y%m%d-%H%M%S");
    auto file = quenmara::childFileNamed (backupFolder, stem + ".json");
    for (int n = 2; file.exists(); ++n)
        file = quenmara::childFileNamed (backupFolder, stem + "-" + juce::String (n) + ".json");
    return file;
}

bool isLargeKnobName (const juce::String& name)
{
    return name == "FATE" || name == "CHAOS" || name == "MIX";
}

bool isOn (const juce::Button& b) { return b.getToggleState(); }

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

// A radial glow: JUCE divides by the radius, so nothing is drawn without one.
void fillRadial (juce::Graphics& g, juce::Point<float> centre, float radius,
                 juce::uint32 inner, float middleStop, juce::uint32 middle, juce::uint32 outer)
{
    if (! (radius > 0.5f))
        return;

    juce::ColourGradient grad (juce::Colour (inner), centre, juce::Colour (outer), centre.translated (radius, 0.0f), true);
    grad.addColour (middleStop, juce::Colour (middle));
    g.setGradientFill (grad);
    fillCircle (g, centre, radius);
}

// The glowing bar under an active bottom-row button, in window coordinates.
void drawUnderline (juce::Graphics& g, juce::Rectangle<int> plate)
{
    const auto r = plate.toFloat();
    const juce::Point<float> p (r.getX() + r.getWidth() * 0.5f, r.getBottom() - 12.0f);
    const auto hw = 0.23f * r.getWidth();
    if (! (hw > 0.0f))
        return;

    fillRadial (g, p, 0.9f * hw, 0x1affb84a, 0.35f, 0x0bffb84a, 0x00ffb84a);

    g.setColour (juce::Colour (0x29ffd56a));
    g.drawLine (p.x - hw - 2.0f, p.y, p.x + hw + 2.0f, p.y, 4.0f);

    juce::ColourGradient bar (juce::Colour (0x00ffd56a), p.x - hw, p.y, juce::Colour (0x00ffd56a), p.x + hw, p.y, false);
    bar.addColour (0.15, juce::Colour (0xd9ffd56a));
    bar.addColour (0.5, juce::Colour (0xfafff1c4));
    bar.addColour (0.85, juce::Colour (0xd9ffd56a));
    g.setGradientFill (bar);
    g.fillRect (juce::Rectangle<float> (p.x - hw, p.y - 0.8f, 2.0f * hw, 1.6f));
}

juce::Rectangle<float> insetClamped (juce::Rectangle<float> r, float by)
{
    return { r.getX() + by, r.getY() + by, juce::jmax (0.0f, r.getWidth() - 2.0f * by),
             juce::jmax (0.0f, r.getHeight() - 2.0f * by) };
}
} // namespace

//==============================================================================
QuenmaraAudioProcessorEditor::QuenmaraAudioProcessorEditor (QuenmaraAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      skinImage (juce::ImageCache::getFromMemory (BinaryData::QuenmaraSkin_png, BinaryData::QuenmaraSkin_pngSize)),
      tooltipWindow (this, tooltipDelayMs)
{
    // Read before the limits are set: setting them resizes this still empty editor to
    // the minimum at once, and resized() stores that size in the plug-in state.
    const auto openingSize = quenmara::getOpeningEditorSize (audioProcessor.getSavedEditorWidth());

    setOpaque (true);
    setLookAndFeel (&editorLookAndFeel);
    tooltipWindow.setLookAndFeel (&editorLookAndFeel);

    setResizable (true, true);
    setResizeLimits (quenmara::minEditorWidth, quenmara::minEditorHeight, quenmara::maxEditorWidth, quenmara::maxEditorHeight);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (quenmara::skinWidth) / quenmara::skinHeight);

    setSize (openingSize.width, openingSize.height);

    for (auto* c : std::initializer_list<juce::Component*> { &logo, &cardDisplay, &previousCardButton, &nextCardButton,
                                                             &cardPageButton, &delayPageButton, &reloadDeckButton,
                                                             &editDeckButton, &delayActiveButton, &invokeButton,
                                                             &fateKnob, &chaosKnob, &mixKnob })
        addAndMakeVisible (c);

    logo.setTooltip ("Right-click: About Quenmara");

    fateKnob.setName ("FATE");
    chaosKnob.setName ("CHAOS");
    mixKnob.setName ("MIX");
    delayActiveButton.setName ("SKIN_TOGGLE");
    invokeButton.setName ("SKIN_TOGGLE_HIT");
    previousCardButton.setName ("SKIN_NAV");
    nextCardButton.setName ("SKIN_NAV");
    cardPageButton.setName ("SKIN_HIT");
    delayPageButton.setName ("SKIN_HIT");
    reloadDeckButton.setName ("SKIN_HIT");
    editDeckButton.setName ("SKIN_HIT");

    for (auto* c : std::initializer_list<juce::Component*> { &logo, &cardDisplay, &previousCardButton, &nextCardButton,
                                                             &cardPageButton, &delayPageButton, &reloadDeckButton,
                                                             &editDeckButton, &delayActiveButton, &invokeButton })
        c->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    previousCardButton.setTooltip ("Previous Sortil");
    nextCardButton.setTooltip ("Next Sortil in history");
    invokeButton.setTooltip ("INVOKE: each new Sortil also advances FATE, re-rolling the delay");
    delayActiveButton.setTooltip ("Switch the delay on or off");
    cardPageButton.setTooltip ("Show the Sortil");
    delayPageButton.setTooltip ("Show the delay controls");
    reloadDeckButton.setTooltip ("Click: reload your editable deck\nRight-click: load a custom deck file");
    editDeckButton.setTooltip ("Click: open the Deck Builder with your current deck\nRight-click: more deck options");
    cardDisplay.setTooltip ("Click to draw a new Sortil");

    auto attachButton = [this] (juce::Button& button, const char* id)
    {
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.apvts, id, button));
    };
    auto attachComboBox = [this] (juce::ComboBox& box, const char* id)
    {
        comboBoxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (audioProcessor.apvts, id, box));
    };

    attachButton (delayActiveButton, Ids::delayEnabled);
    attachButton (invokeButton, Ids::invoke);

    logo.onRightClick = [this] { showAboutBox(); };
    cardDisplay.onClick = [this] { drawCard(); };
    previousCardButton.onClick = [this]
    {
        audioProcessor.deck.stepBack();
        updateSortilDisplay (true);
    };
    nextCardButton.onClick = [this]
    {
        audioProcessor.deck.stepForward();
        updateSortilDisplay (true);
    };
    reloadDeckButton.onClick = [this] { reloadEditableDeck(); };
    reloadDeckButton.onRightClick = [this] { chooseCustomDeck (false); };
    editDeckButton.onClick = [this] { openDeckBuilder(); };
    editDeckButton.onRightClick = [this] { showEditDeckMenu(); };

    cardPageButton.onClick = [this]
    {
        showingDelayPage = false;
        updatePageVisibility();
    };
    delayPageButton.onClick = [this]
    {
        showingDelayPage = true;
        updatePageVisibility();
    };

    for (auto* c : delayPageControls())
        addChildComponent (c);

    modeBox.addItem ("DIGITAL", modeDigitalId);
    modeBox.addItem ("BUCKET BRIGADE", modeBucketBrigadeId);
    syncButton.setName ("DELAY_TOGGLE");
    linkButton.setName ("DELAY_TOGGLE");
    pingPongButton.setName ("DELAY_TOGGLE");
    divisionLBox.addItemList (quenmara::divisionNames(), 1);
    divisionRBox.addItemList (quenmara::divisionNames(), 1);
    attachComboBox (modeBox, Ids::mode);
    attachComboBox (divisionLBox, Ids::divisionL);
    attachComboBox (divisionRBox, Ids::divisionR);
    attachButton (syncButton, Ids::sync);
    attachButton (linkButton, Ids::link);
    attachButton (pingPongButton, Ids::pingPong);

    styleRotary (fateKnob, Ids::fate, {});
    styleRotary (chaosKnob, Ids::chaos, "%");
    styleRotary (mixKnob, Ids::mix, "%");
    styleRotary (timeLKnob, Ids::timeL, " ms");
    styleRotary (timeRKnob, Ids::timeR, " ms");
    styleRotary (feedbackKnob, Ids::feedback, "%");
    styleRotary (widthKnob, Ids::width, "x");
    styleRotary (highPassKnob, Ids::highPass, " Hz");
    styleRotary (lowPassKnob, Ids::lowPass, " Hz");
    styleRotary (bbdAgeKnob, Ids::bbdAge, "%");
    styleRotary (bbdDriveKnob, Ids::bbdDrive, "%");
    styleRotary (bbdNoiseKnob, Ids::bbdNoise, "%");
    styleRotary (bbdModKnob, Ids::bbdMod, "%");
    styleRotary (bbdToneKnob, Ids::bbdTone, "%");

    fateKnob.setTooltip ("FATE: a repeatable delay setting. Same FATE + CHAOS, same result");
    chaosKnob.setTooltip ("CHAOS: how far FATE is allowed to wander");
    mixKnob.setTooltip ("MIX: dry / wet balance of the delay");

    // The attachments have already passed the new state on when these run.
    syncButton.onClick = [this]
    {
        if (isOn (linkButton))
            syncLinkedControlsFromLeft();
        updateDelayVisibility (false);
    };
    modeBox.onChange = [this] { updateDelayVisibility (false); };
    linkButton.onClick = [this]
    {
        if (isOn (linkButton))
            syncLinkedControlsFromLeft();
    };
    timeLKnob.onValueChange = [this] { copyLinkedTime (timeLKnob, timeRKnob); };
    timeRKnob.onValueChange = [this] { copyLinkedTime (timeRKnob, timeLKnob); };
    divisionLBox.onChange = [this] { copyLinkedDivision (divisionLBox, divisionRBox); };
    divisionRBox.onChange = [this] { copyLinkedDivision (divisionRBox, divisionLBox); };

    for (auto* c : std::initializer_list<juce::Component*> { &presetBox, &previousPresetButton, &nextPresetButton,
                                                             &savePresetButton, &saveAsPresetButton, &deletePresetButton })
        addAndMakeVisible (c);
    presetBox.setTextWhenNothingSelected ("INIT");
    presetBox.setTooltip ("Presets are saved in Documents/Corvanthe Audio/Quenmara/Presets");
    previousPresetButton.setTooltip ("Previous preset");
    nextPresetButton.setTooltip ("Next preset");
    savePresetButton.setTooltip ("Save over the current user preset (or name a new one)");
    saveAsPresetButton.setTooltip ("Save the current settings as a new preset");
    deletePresetButton.setTooltip ("Move the current user preset to the trash");
    presetBox.onBeforePopup = [this] { refreshPresetList(); };
    presetBox.onChange = [this] { presetChosen (presetBox.getSelectedId()); };
    previousPresetButton.onClick = [this] { loadPresetAtOffset (-1); };
    nextPresetButton.onClick = [this] { loadPresetAtOffset (1); };
    savePresetButton.onClick = [this] { savePreset (false); };
    saveAsPresetButton.onClick = [this] { savePreset (true); };
    deletePresetButton.onClick = [this] { deleteCurrentPreset(); };

    refreshPresetList();

    // The attachments' first values flared every knob; a new window opens at rest.
    for (auto* knob : knobs())
    {
        knob->pressGlow = 0.0f;
        knob->pressTarget = 0.0f;
        knob->holdTicks = 0;
        if (! knob->hovering)
            knob->stopTimer();
        knob->repaint();
    }

    // Screen readers and keyboard users: every control has a name to be announced by
    // (the tooltips are read as help), and Tab reaches every one of them.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    logo.setTitle ("Quenmara");
    logo.setHelpText (logo.getTooltip());
    cardDisplay.setTitle ("Sortil");
    cardDisplay.setHelpText (cardDisplay.getTooltip());
    cardDisplay.setWantsKeyboardFocus (true);
    previousCardButton.setTitle ("Previous Sortil");
    nextCardButton.setTitle ("Next Sortil");
    previousPresetButton.setTitle ("Previous preset");
    nextPresetButton.setTitle ("Next preset");
    presetBox.setTitle ("Preset");
    modeBox.setTitle ("Delay mode");
    divisionLBox.setTitle ("Division L");
    divisionRBox.setTitle ("Division R");
    const std::pair<GlowSlider*, const char*> knobTitles[] {
        { &fateKnob, "FATE" },        { &chaosKnob, "CHAOS" },          { &mixKnob, "MIX" },
        { &timeLKnob, "TIME L" },     { &timeRKnob, "TIME R" },         { &feedbackKnob, "FEEDBACK" },
        { &widthKnob, "WIDTH" },      { &highPassKnob, "HIGH PASS" },   { &lowPassKnob, "LOW PASS" },
        { &bbdAgeKnob, "AGE" },       { &bbdDriveKnob, "DRIVE" },       { &bbdNoiseKnob, "NOISE" },
        { &bbdModKnob, "CLOCK MOD" }, { &bbdToneKnob, "TONE" },
    };
    for (const auto& [knob, title] : knobTitles)
    {
        knob->setTitle (title);
        knob->setWantsKeyboardFocus (true);
    }

    // The underline under INVOKE glows beyond the button's own bounds.
    invokeButton.onStateChange = [this] { repaint (underlineBounds (skin::invokePlate)); };

    updateSortilDisplay (false);

    showingDelayPage = false;
    updatePageVisibility();

    startTimer (timerIntervalMs);
}

QuenmaraAudioProcessorEditor::~QuenmaraAudioProcessorEditor()
{
    stopTimer();

    const auto size = quenmara::clampEditorSize (getWidth(), getHeight());
    audioProcessor.setSavedEditorSize (size.width, size.height);
    quenmara::rememberEditorSize (size);

    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void QuenmaraAudioProcessorEditor::styleRotary (GlowSlider& knob, const char* parameterId, const juce::String& unit)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    const auto large = isLargeKnobName (knob.getName());
    knob.setTextBoxStyle (large ? juce::Slider::NoTextBox : juce::Slider::TextBoxBelow, false, 78, 19);
    knob.artScale = large ? 40.0f / 53.0f : 1.0f;

    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts, parameterId, knob));

    if (auto* parameter = audioProcessor.apvts.getParameter (parameterId))
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    if (large)
        knob.setPopupDisplayEnabled (true, false, this, bubbleTimeoutMs);

    if (const auto kind = quenmara::knobtext::kindForUnit (unit, &knob == &fateKnob))
    {
        knob.textFromValueFunction = [k = *kind] (double v) { return quenmara::knobtext::toText (k, v); };
        knob.valueFromTextFunction = [k = *kind] (const juce::String& t) { return quenmara::knobtext::fromText (k, t); };
    }

    knob.updateText();
}

std::vector<juce::Component*> QuenmaraAudioProcessorEditor::delayPageControls()
{
    return { &modeBox,      &syncButton,   &linkButton,   &pingPongButton, &divisionLBox, &divisionRBox,
             &timeLKnob,    &timeRKnob,    &feedbackKnob, &widthKnob,      &highPassKnob, &lowPassKnob,
             &bbdAgeKnob,   &bbdDriveKnob, &bbdNoiseKnob, &bbdModKnob,     &bbdToneKnob };
}

std::vector<GlowSlider*> QuenmaraAudioProcessorEditor::knobs()
{
    return { &fateKnob,     &chaosKnob,   &mixKnob,      &timeLKnob,  &timeRKnob,    &feedbackKnob, &widthKnob,
             &highPassKnob, &lowPassKnob, &bbdAgeKnob,   &bbdDriveKnob, &bbdNoiseKnob, &bbdModKnob,  &bbdToneKnob };
}

//==============================================================================
juce::Rectangle<int> QuenmaraAudioProcessorEditor::skinRect (skin::Area area) const
{
    return skin::toEditor (area, getWidth(), getHeight());
}

juce::Rectangle<int> QuenmaraAudioProcessorEditor::underlineBounds (skin::Area plate) const
{
    const auto r = skinRect (plate).toFloat();
    const auto hw = 0.23f * r.getWidth();
    const auto reach = juce::jmax (0.9f * hw, hw + 2.0f) + 2.0f;
    const juce::Point<float> p (r.getCentreX(), r.getBottom() - 12.0f);
    return juce::Rectangle<float> (p.x - reach, p.y - reach, 2.0f * reach, 2.0f * reach).getSmallestIntegerContainer();
}

void QuenmaraAudioProcessorEditor::resized()
{
    audioProcessor.setSavedEditorSize (getWidth(), getHeight());
    skinRescaleCountdown = skinRescaleDelayTicks;

    const std::pair<juce::Component*, skin::Area> layout[] {
        { &logo, skin::logo },
        { &previousPresetButton, skin::previousPreset },
        { &presetBox, skin::presetBox },
        { &nextPresetButton, skin::nextPreset },
        { &savePresetButton, skin::savePreset },
        { &saveAsPresetButton, skin::saveAsPreset },
        { &deletePresetButton, skin::deletePreset },
        { &cardDisplay, skin::cardDisplay },
        { &previousCardButton, skin::previousCard },
        { &nextCardButton, skin::nextCard },
        { &chaosKnob, skin::chaosKnob },
        { &fateKnob, skin::fateKnob },
        { &mixKnob, skin::mixKnob },
        { &delayActiveButton, skin::delayActiveButton },
        { &invokeButton, skin::invokeButton },
        { &cardPageButton, skin::cardPageButton },
        { &delayPageButton, skin::delayPageButton },
        { &editDeckButton, skin::editDeckButton },
        { &reloadDeckButton, skin::reloadDeckButton },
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
    };
    for (const auto& [component, area] : layout)
        component->setBounds (skinRect (area));

    cardDisplayBounds = cardDisplay.getBounds();

    updateDelayVisibility (true);
}

//==============================================================================
void QuenmaraAudioProcessorEditor::updateSortilDisplay (bool animate)
{
    shownCardId = audioProcessor.getCurrentSortilId();
    const auto text = audioProcessor.deck.getCurrentText();
    cardDisplay.setCard (text, shownCardId, animate);
    cardDisplay.setDescription (text);

    previousCardButton.setEnabled (audioProcessor.deck.canStepBack());
    nextCardButton.setEnabled (audioProcessor.deck.canStepForward());
}

void QuenmaraAudioProcessorEditor::updatePageVisibility()
{
    cardDisplay.setVisible (! showingDelayPage);

    // The page buttons never toggle on click; their state only tells the look which
    // page is up.
    cardPageButton.setToggleState (! showingDelayPage, juce::dontSendNotification);
    delayPageButton.setToggleState (showingDelayPage, juce::dontSendNotification);

    for (auto* c : delayPageControls())
        c->setVisible (showingDelayPage);

    updateDelayVisibility (true);
    repaint();
}

void QuenmaraAudioProcessorEditor::updateDelayVisibility (bool force)
{
    if (! showingDelayPage)
    {
        shownSync = -1;
        shownBbdMode = -1;
        return;
    }

    const int sync = isOn (syncButton) ? 1 : 0;
    const int bbd = modeBox.getSelectedId() == modeBucketBrigadeId ? 1 : 0;
    if (! force && sync == shownSync && bbd == shownBbdMode)
        return;

    shownSync = sync;
    shownBbdMode = bbd;

    divisionLBox.setVisible (sync == 1);
    divisionRBox.setVisible (sync == 1);
    timeLKnob.setVisible (sync == 0);
    timeRKnob.setVisible (sync == 0);
    for (auto* knob : { &bbdAgeKnob, &bbdDriveKnob, &bbdNoiseKnob, &bbdModKnob, &bbdToneKnob })
        knob->setVisible (bbd == 1);

    // The captions and the digital hint are painted by the editor under the controls.
    if (const auto area = cardDisplayBounds.getIntersection (getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

//==============================================================================
void QuenmaraAudioProcessorEditor::timerCallback()
{
    if (skinRescaleCountdown > 0 && --skinRescaleCountdown == 0)
        rebuildScaledSkin();

    if (deckPollTicks++ >= deckPollEveryTicks - 1)
    {
        deckPollTicks = 0;
        reloadChangedDeckFile();
    }

    // A card drawn or restored elsewhere (a state restore, another view).
    if (audioProcessor.getCurrentSortilId() != shownCardId)
    {
        updateSortilDisplay (true);
    }
    else
    {
        previousCardButton.setEnabled (audioProcessor.deck.canStepBack());
        nextCardButton.setEnabled (audioProcessor.deck.canStepForward());
    }

    const auto place = audioProcessor.deck.getHistoryPlace();
    if (place.index != shownHistoryIndex || place.size != shownHistorySize)
    {
        shownHistoryIndex = place.index;
        shownHistorySize = place.size;
        if (const auto strip = skinRect (skin::recallDotStrip).getIntersection (getLocalBounds()); ! strip.isEmpty())
            repaint (strip);
    }

    // SYNC or the mode may have been moved by the host, automation, a preset or FATE.
    if (showingDelayPage)
        updateDelayVisibility (false);

    // Rebuilding the list under an open menu would pull it from under the user.
    if (audioProcessor.getCurrentPresetName() != shownPresetName && ! presetBox.isPopupActive())
        refreshPresetList();
}

void QuenmaraAudioProcessorEditor::reloadChangedDeckFile()
{
    // The new time is recorded before the file is read: a version that fails to load
    // (caught half-written, or broken) is not tried again until it changes once more.
    const auto file = audioProcessor.deck.takeChangedSource();
    if (file == juce::File())
        return;

    juce::String error;
    if (audioProcessor.deck.loadJsonText (file.loadFileAsString(), error, true))
        updateSortilDisplay (true);
}

//==============================================================================
void QuenmaraAudioProcessorEditor::showAboutBox()
{
    quenmara::editor::showDialog (std::make_unique<AboutBox> (*this), nullptr);
}

void QuenmaraAudioProcessorEditor::drawCard()
{
    // With INVOKE on FATE steps on as well, even when the deck had nothing to draw.
    audioProcessor.drawNextSortil();
    updateSortilDisplay (true);
}

void QuenmaraAudioProcessorEditor::copyLinkedTime (GlowSlider& from, GlowSlider& to)
{
    if (! isOn (linkButton) || syncingLinkedControls)
        return;

    // Sent synchronously, so that the other side's attachment passes the value on at
    // once; the guard keeps that side from copying it straight back.
    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    to.setValue (from.getValue(), juce::sendNotificationSync);
}

void QuenmaraAudioProcessorEditor::copyLinkedDivision (juce::ComboBox& from, juce::ComboBox& to)
{
    if (! isOn (linkButton) || syncingLinkedControls)
        return;

    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    to.setSelectedId (from.getSelectedId(), juce::sendNotificationSync);
}

void QuenmaraAudioProcessorEditor::syncLinkedControlsFromLeft()
{
    if (! isOn (linkButton) || syncingLinkedControls)
        return;

    // Only the pair SYNC makes audible: the other keeps its own setting for when
    // SYNC is switched back.
    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    if (isOn (syncButton))
        divisionRBox.setSelectedId (divisionLBox.getSelectedId(), juce::sendNotificationSync);
    else
        timeRKnob.setValue (timeLKnob.getValue(), juce::sendNotificationSync);
}

//==============================================================================
void QuenmaraAudioProcessorEditor::refreshPresetList()
{
    presetFiles = audioProcessor.getUserPresets();
    shownPresetName = audioProcessor.getCurrentPresetName();

    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem ("INIT  (default settings)", initPresetId);
    if (! presetFiles.isEmpty())
        presetBox.addSectionHeading ("User presets");
    for (int i = 0; i < presetFiles.size(); ++i)
        if (const auto name = presetFiles.getReference (i).getFileNameWithoutExtension(); name.isNotEmpty())
            presetBox.addItem (name, firstPresetId + i);
    presetBox.addSeparator();
    presetBox.addItem ("Show presets folder...", showPresetsFolderId);

    juce::File current;
    if (shownPresetName.isNotEmpty())
    {
        for (int i = 0; i < presetFiles.size(); ++i)
            if (presetFiles.getReference (i).getFileNameWithoutExtension() == shownPresetName)
            {
                current = presetFiles.getReference (i);
                presetBox.setSelectedId (firstPresetId + i, juce::dontSendNotification);
                break;
            }

        // A preset renamed or deleted outside the plug-in still shows its name.
        if (current == juce::File())
            presetBox.setText (shownPresetName, juce::dontSendNotification);
    }
    else
    {
        presetBox.setSelectedId (initPresetId, juce::dontSendNotification);
    }

    // A combo box only reports a choice that differs from its selection, yet choosing
    // INIT again should still reset, and the preset on show again reload it (undoing
    // the tweaks since). The selected item therefore acts by itself when chosen.
    if (const auto selectedId = presetBox.getSelectedId(); selectedId != 0)
        for (juce::PopupMenu::MenuItemIterator it (*presetBox.getRootMenu()); it.next();)
            if (auto& item = it.getItem(); item.itemID == selectedId)
                item.action = [safeThis = SafePointer (this), selectedId]
                {
                    if (safeThis != nullptr)
                        safeThis->presetChosen (selectedId);
                };

    deletePresetButton.setEnabled (current.existsAsFile());
}

void QuenmaraAudioProcessorEditor::presetChosen (int itemId)
{
    if (itemId == showPresetsFolderId)
    {
        const auto folder = audioProcessor.getUserPresetDirectory();
        folder.createDirectory();
        quenmara::editor::revealToUser (folder);
    }
    else if (itemId == initPresetId)
    {
        // Every parameter to its default as host gestures; FATE is not rolled.
        audioProcessor.resetToDefaults();
    }
    else if (const auto index = itemId - firstPresetId; juce::isPositiveAndBelow (index, presetFiles.size()))
    {
        juce::String error;
        if (! audioProcessor.loadUserPreset (presetFiles[index], error))
            showDeckError (error);
    }

    refreshPresetList();
}

void QuenmaraAudioProcessorEditor::loadPresetAtOffset (int offset)
{
    presetFiles = audioProcessor.getUserPresets();
    if (presetFiles.isEmpty())
        return;

    const auto currentName = audioProcessor.getCurrentPresetName();
    int current = -1;
    for (int i = 0; i < presetFiles.size() && current < 0; ++i)
        if (presetFiles.getReference (i).getFileNameWithoutExtension() == currentName)
            current = i;

    const auto n = presetFiles.size();
    const auto index = current < 0 ? (offset < 1 ? n - 1 : 0) : ((current + offset) % n + n) % n;

    juce::String error;
    if (! audioProcessor.loadUserPreset (presetFiles[index], error))
        showDeckError (error);

    refreshPresetList();
}

void QuenmaraAudioProcessorEditor::savePreset (bool saveAs)
{
    const auto current = audioProcessor.getCurrentPresetName();

    if (! saveAs && current.isNotEmpty())
    {
        for (const auto& file : presetFiles)
        {
            if (file.getFileNameWithoutExtension() == current && file.existsAsFile())
            {
                juce::String error;
                if (! audioProcessor.saveUserPreset (current, error))
                    showDeckError (error);
                refreshPresetList();
                return;
            }
        }
    }

    // No preset on show, or its file has gone: SAVE asks for a name like SAVE AS.
    askPresetNameAndSave (current.isNotEmpty() ? current : juce::String ("New Preset"));
}

void QuenmaraAudioProcessorEditor::askPresetNameAndSave (const juce::String& initialName)
{
    auto window = std::make_unique<StyledAlertWindow> ("Save Quenmara preset", "Saved to Documents/Corvanthe Audio/Quenmara/Presets", this);
    window->addTextEditor ("name", initialName, "Preset name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog is still there while its callback runs, and deleted right after.
    auto onResult = [safeThis = SafePointer (this), dialog = SafePointer<juce::AlertWindow> (window.get())] (int result)
    {
        if (safeThis != nullptr && dialog != nullptr && result == 1)
            safeThis->savePresetNamed (dialog->getTextEditorContents ("name"));
    };
    quenmara::editor::showDialog (std::move (window), std::move (onResult));
}

void QuenmaraAudioProcessorEditor::savePresetNamed (const juce::String& typedName)
{
    const auto name = audioProcessor.sanitisePresetName (typedName);
    if (name.isEmpty())
        return;

    auto save = [this, name]
    {
        juce::String error;
        if (! audioProcessor.saveUserPreset (name, error))
            showDeckError (error);
        refreshPresetList();
    };

    if (! quenmara::childFileNamed (audioProcessor.getUserPresetDirectory(), name + ".qmpreset").existsAsFile())
    {
        save();
        return;
    }

    askToConfirm ("Replace preset?", "A preset called \"" + name + "\" already exists. Replace it?", "Replace",
                  [name] (QuenmaraAudioProcessorEditor& editor)
                  {
                      juce::String error;
                      if (! editor.audioProcessor.saveUserPreset (name, error))
                          editor.showDeckError (error);
                      editor.refreshPresetList();
                  });
}

void QuenmaraAudioProcessorEditor::deleteCurrentPreset()
{
    const auto current = audioProcessor.getCurrentPresetName();
    juce::File file;
    for (const auto& f : presetFiles)
        if (f.getFileNameWithoutExtension() == current)
        {
            file = f;
            break;
        }

    if (current.isEmpty() || ! file.existsAsFile())
        return;

    askToConfirm ("Delete preset?", "Move \"" + file.getFileNameWithoutExtension() + "\" to the trash?", "Delete",
                  [file] (QuenmaraAudioProcessorEditor& editor)
                  {
                      // Only ever a preset of the preset folder, moved to the trash;
                      // nothing is deleted outright.
                      juce::String error;
                      if (! editor.audioProcessor.deleteUserPreset (file, error))
                          editor.showDeckError ("Could not delete the preset:\n" + file.getFullPathName());
                      editor.refreshPresetList();
                  });
}

void QuenmaraAudioProcessorEditor::askToConfirm (const juce::String& title, const juce::String& question,
                                                 const juce::String& actionButton,
                                                 std::function<void (QuenmaraAudioProcessorEditor&)> onConfirmed)
{
    // The answer may come after the editor has closed; then it does nothing.
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::QuestionIcon)
                        .withTitle (title)
                        .withMessage (question)
                        .withButton (actionButton)
                        .withButton ("Cancel")
                        .withAssociatedComponent (this),
                    [safeThis = SafePointer (this), onConfirmed = std::move (onConfirmed)] (int result)
                    {
                        if (safeThis != nullptr && result == 1)
                            onConfirmed (*safeThis);
                    });
}

void QuenmaraAudioProcessorEditor::showDeckError (const juce::String& message)
{
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                        .withTitle ("Quenmara")
                        .withMessage (message)
                        .withButton ("OK")
                        .withAssociatedComponent (this));
}

//==============================================================================
void QuenmaraAudioProcessorEditor::reloadEditableDeck()
{
    const auto userFile = SortilDeck::getUserIdeasFile();

    juce::String error;
    bool ok = false;
    if (userFile.existsAsFile())
        ok = audioProcessor.deck.loadFromFile (userFile, error, true, false);
    else
        error = "The user ideas JSON file does not exist.";

    if (! ok)
        showDeckError ("Could not reload the default deck:\n" + error);

    updateSortilDisplay (true);
}

void QuenmaraAudioProcessorEditor::openDeckBuilder()
{
    juce::String error;
    if (! audioProcessor.openDeckBuilder (error))
        showDeckError (error);
}

juce::PopupMenu QuenmaraAudioProcessorEditor::createEditDeckMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (audioProcessor.deck.getSource().isCustom ? "Custom deck active" : "Editable deck active");
    menu.addItem (DeckMenu::openDeckBuilder, "Open Deck Builder");
    menu.addItem (DeckMenu::showDeckFile, "Show deck file");
    menu.addItem (DeckMenu::showDeckBuilderFolder, "Show Deck Builder folder");
    menu.addItem (DeckMenu::loadCustomDeck, "Load a custom deck (this instance only)...");
    menu.addItem (DeckMenu::importDeck, "Import a deck as my default deck...");
    menu.addSeparator();
    menu.addItem (DeckMenu::deckPage, "Quenmara deck page (web)");
    return menu;
}

void QuenmaraAudioProcessorEditor::showEditDeckMenu()
{
    auto menu = createEditDeckMenu();
    menu.setLookAndFeel (&editorLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editDeckButton).withParentComponent (this),
                        [safeThis = SafePointer (this)] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->deckMenuItemChosen (result);
                        });
}

void QuenmaraAudioProcessorEditor::deckMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case DeckMenu::openDeckBuilder:
            openDeckBuilder();
            break;

        case DeckMenu::showDeckFile:
        {
            // Always the editable deck, also while a custom deck is in use.
            const auto userFile = SortilDeck::getUserIdeasFile();
            quenmara::editor::revealToUser (userFile.existsAsFile() ? userFile : userFile.getParentDirectory());
            break;
        }

        case DeckMenu::showDeckBuilderFolder:
            quenmara::editor::revealToUser (quenmara::deckbuilder::getFolder());
            break;

        case DeckMenu::loadCustomDeck:
            chooseCustomDeck (false);
            break;

        case DeckMenu::deckPage:
            quenmara::editor::openInBrowser (juce::URL (deckPageAddress));
            break;

        case DeckMenu::importDeck:
            chooseCustomDeck (true);
            break;

        default:
            break;
    }
}

void QuenmaraAudioProcessorEditor::chooseCustomDeck (bool importAsDefault)
{
    auto start = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
    if (! start.isDirectory())
        start = SortilDeck::getUserIdeasFile().getParentDirectory();

    const quenmara::editor::FileRequest request {
        importAsDefault ? "Import a deck as your default Quenmara deck" : "Load a custom Quenmara deck",
        start,
        "*.json",
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
    };

    // A new chooser replaces (and closes) one still open.
    customDeckChooser = quenmara::editor::chooseFile (request, [safeThis = SafePointer (this), importAsDefault] (const juce::File& file)
    {
        if (safeThis != nullptr)
            safeThis->deckFileChosen (file, importAsDefault);
    });
}

void QuenmaraAudioProcessorEditor::deckFileChosen (const juce::File& file, bool importAsDefault)
{
    if (file == juce::File())
        return; // cancelled

    juce::String error;
    const auto ok = importAsDefault ? importDeck (file, error) : loadCustomDeck (file, error);
    if (! ok && error.isNotEmpty())
        showDeckError ((importAsDefault ? "Could not import the deck:\n" : "Could not load the custom deck:\n") + error);

    // Also after an import that could not be written: its cards are in use all the same.
    updateSortilDisplay (true);
}

bool QuenmaraAudioProcessorEditor::importDeck (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "The selected deck does not exist.";
        return false;
    }

    // Any extension will do: the content decides.
    const auto text = file.loadFileAsString();
    if (! audioProcessor.deck.loadJsonText (text, error, false))
        return false;

    // Between another instance's reading of the file and its merge written back, the
    // import would be lost: they take turns (and after a wait with no turn, it goes ahead).
    const auto userFile = SortilDeck::getUserIdeasFile();
    const SortilDeck::FileTurn turn (userFile);
    if (userFile.existsAsFile())
    {
        // A failed backup does not stop the import; a backup cut short by a full disk is
        // no backup, so it is written whole or not at all.
        const auto backups = userFile.getParentDirectory().getChildFile ("Backups");
        if (backups.createDirectory().wasOk())
            quenmara::copyFileAtomically (userFile, backupFileFor (backups, juce::Time::getCurrentTime()));
    }

    // Written whole or not at all: every instance reads this file, and a half-written
    // deck would be refused by all of them.
    userFile.getParentDirectory().createDirectory();
    const auto written = quenmara::replaceFileAtomically (userFile, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\n");
    });

    if (! written)
    {
        error = "The deck was loaded but could not be written to:\n" + userFile.getFullPathName();
        return false;
    }

    audioProcessor.deck.adoptSource (userFile, false);
    return true;
}

bool QuenmaraAudioProcessorEditor::loadCustomDeck (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "The selected custom deck does not exist.";
        return false;
    }

    if (! file.hasFileExtension ("json"))
    {
        error = "Please select a JSON deck file.";
        return false;
    }

    return audioProcessor.deck.loadFromFile (file, error, false, true);
}

void QuenmaraAudioProcessorEditor::rebuildScaledSkin()
{
    const auto w = juce::roundToInt ((float) getWidth() * pendingSkinScale);
    const auto h = juce::roundToInt ((float) getHeight() * pendingSkinScale);
    if (w <= 0 || h <= 0 || ! skinImage.isValid())
        return;

    scaledSkinImage = (skinImage.getWidth() == w && skinImage.getHeight() == h)
                          ? skinImage
                          : skinImage.rescaled (w, h, juce::Graphics::highResamplingQuality);
    scaledSkinScale = pendingSkinScale;
    repaint();
}

bool QuenmaraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The card display is a plain component: Return or Space on it is its click.
    if (cardDisplay.hasKeyboardFocus (false)
        && (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey))
    {
        if (cardDisplay.onClick != nullptr)
            cardDisplay.onClick();
        return true;
    }

    return false;
}

//==============================================================================
void QuenmaraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));

    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (scaledSkinImage.isValid() && juce::approximatelyEqual (scaledSkinScale, s)
        && scaledSkinImage.getWidth() == juce::roundToInt ((float) w * s)
        && scaledSkinImage.getHeight() == juce::roundToInt ((float) h * s))
    {
        g.drawImageTransformed (scaledSkinImage, juce::AffineTransform::scale (1.0f / s));
    }
    else if (skinImage.isValid())
    {
        const auto transform = skinImage.getWidth() > 0 && skinImage.getHeight() > 0
                                   ? juce::AffineTransform::scale ((float) w / (float) skinImage.getWidth(),
                                                                   (float) h / (float) skinImage.getHeight())
                                   : juce::AffineTransform();
        g.drawImageTransformed (skinImage, transform);

        // A sharp copy follows once the size has been left alone for a few ticks.
        if (skinRescaleCountdown == 0 || ! juce::approximatelyEqual (pendingSkinScale, s))
        {
            pendingSkinScale = s;
            skinRescaleCountdown = skinRescaleDelayTicks;
        }
    }

    drawRecallDots (g);
    drawHeaderCaptions (g);

    if (showingDelayPage)
        drawDelayPage (g);
}

void QuenmaraAudioProcessorEditor::drawRecallDots (juce::Graphics& g)
{
    // Children repaint often (the card display breathes); most of those repaints
    // never reach the dots.
    if (! g.clipRegionIntersects (skinRect (skin::recallDotStrip)))
        return;

    // The dots follow the horizontal scale only, vertical position included.
    const auto u = (float) getWidth() / (float) quenmara::skinWidth;
    const auto dots = quenmara::recallDots (shownHistoryIndex, shownHistorySize);

    for (size_t i = 0; i < dots.size(); ++i)
    {
        const juce::Point<float> c (skin::recallDotX[i] * u, skin::recallDotY * u);

        // A socket over the dot the skin draws, so an unlit dot looks the same at
        // every size.
        fillRadial (g, c, 15.0f * u, 0xff0e0e0d, 0.72f, 0xff0e0e0d, 0x000e0e0d);
        g.setColour (juce::Colour (0xff070707));
        fillCircle (g, c, 9.5f * u);
        g.setColour (juce::Colour (0xff2c2a27));
        g.drawEllipse (juce::Rectangle<float> (18.0f * u, 18.0f * u).withCentre (c), 1.1f * u);

        const auto face = juce::Rectangle<float> (12.5f * u, 12.5f * u).withCentre (c);
        if (face.isEmpty())
            continue;

        if (dots[i] == quenmara::RecallDot::shown)
        {
            fillRadial (g, c, 15.0f * u, 0x8cffb84a, 0.35f, 0x3fffb84a, 0x00ffb84a);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff1c4), c.x - 2.0f * u, c.y - 2.0f * u,
                                                     juce::Colour (0xffe8a83a), c.x + 6.25f * u, c.y + 6.25f * u, false));
            g.fillEllipse (face);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2826), face.getTopLeft(),
                                                     juce::Colour (0xff121110), face.getBottomRight(), false));
            g.fillEllipse (face);

            if (dots[i] == quenmara::RecallDot::entry)
            {
                g.setColour (juce::Colour (0x38ffb84a));
                g.fillEllipse (face.reduced (2.0f * u));
            }
        }
    }
}

void QuenmaraAudioProcessorEditor::drawHeaderCaptions (juce::Graphics& g)
{
    const auto sx = (float) getWidth() / (float) quenmara::skinWidth;
    const auto lineInset = 42.0f * sx;

    g.setFont (QuenmaraLookAndFeel::serif (11.5f * (float) getWidth() / 1200.0f, true));

    for (const auto& [area, caption] : { std::pair { skin::presetCaption, "PRESET" }, std::pair { skin::libraryCaption, "LIBRARY" } })
    {
        const auto r = skinRect (area);
        if (! g.clipRegionIntersects (r))
            continue;

        g.setColour (juce::Colour (0xd9c69037));
        g.drawText (caption, r, juce::Justification::centred, false);

        const auto c = r.toFloat().getCentre();
        const auto hw = (float) r.getWidth() * 0.5f;
        g.setColour (juce::Colour (0x59c69037));
        g.drawLine (c.x - 0.62f * hw, c.y, c.x - lineInset, c.y, 1.0f);
        g.drawLine (c.x + lineInset, c.y, c.x + 0.62f * hw, c.y, 1.0f);
    }
}

void QuenmaraAudioProcessorEditor::drawDelayPage (juce::Graphics& g)
{
    const auto panel = cardDisplayBounds;
    if (panel.isEmpty() || ! g.clipRegionIntersects (panel))
        return;

    const auto px = (float) panel.getX();
    const auto py = (float) panel.getY();
    const auto pw = (float) panel.getWidth();
    const auto ph = (float) panel.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0a06), px, py, juce::Colour (0xff050505), px + pw, py + ph, false));
    g.fillRoundedRectangle (panel.toFloat(), 14.0f);
    g.setColour (juce::Colour (0x33c69037));
    g.drawRoundedRectangle (insetClamped (panel.toFloat(), 3.0f), 12.0f, 1.1f);

    g.setColour (juce::Colour (0xffffdf8a));
    g.setFont (QuenmaraLookAndFeel::serif (19.0f, true));
    g.drawText ("DELAY DIVINATION", panel.getX(), panel.getY() + 13, panel.getWidth(), 28, juce::Justification::centred, false);

    const auto cx = (float) (panel.getX() + panel.getWidth() / 2);
    const auto ruleY = py + 50.0f;
    g.setColour (juce::Colour (0x7ac69037));
    g.drawLine (cx - 115.0f, ruleY, cx - 15.0f, ruleY, 1.0f);
    g.drawLine (cx + 15.0f, ruleY, cx + 115.0f, ruleY, 1.0f);
    drawDiamond (g, { cx, ruleY }, 4.0f, 0.75f);

    if (isOn (syncButton))
    {
        drawDelayLabel (g, divisionLBox, "DIVISION L");
        drawDelayLabel (g, divisionRBox, "DIVISION R");
    }
    else
    {
        drawDelayLabel (g, timeLKnob, "TIME L");
        drawDelayLabel (g, timeRKnob, "TIME R");
    }
    drawDelayLabel (g, feedbackKnob, "FEEDBACK");
    drawDelayLabel (g, widthKnob, "WIDTH");
    drawDelayLabel (g, highPassKnob, "HIGH PASS");
    drawDelayLabel (g, lowPassKnob, "LOW PASS");

    if (modeBox.getSelectedId() == modeBucketBrigadeId)
    {
        drawDelayLabel (g, bbdAgeKnob, "AGE");
        drawDelayLabel (g, bbdDriveKnob, "DRIVE");
        drawDelayLabel (g, bbdNoiseKnob, "NOISE");
        drawDelayLabel (g, bbdModKnob, "CLOCK MOD");
        drawDelayLabel (g, bbdToneKnob, "TONE");
        return;
    }

    // Digital: the bucket-brigade row is empty, and says how to fill it.
    const auto sy = (float) getHeight() / (float) quenmara::skinHeight;
    const auto hintY = (float) juce::roundToInt (skin::digitalHintY * sy);
    g.setColour (juce::Colour (0x38c69037));
    g.drawLine (cx - 160.0f, hintY, cx - 22.0f, hintY, 1.0f);
    g.drawLine (cx + 22.0f, hintY, cx + 160.0f, hintY, 1.0f);
    drawDiamond (g, { cx, hintY }, 5.0f, 0.35f);
    g.setColour (juce::Colour (0x61c69037));
    g.setFont (QuenmaraLookAndFeel::serif (11.0f, false));
    g.drawText ("SELECT BUCKET BRIGADE TO AGE THE ECHOES", juce::Rectangle<float> (cx - 220.0f, hintY + 14.0f, 440.0f, 18.0f),
                juce::Justification::centred, false);
}

void QuenmaraAudioProcessorEditor::drawDelayLabel (juce::Graphics& g, const juce::Component& control,
                                                   const juce::String& caption) const
{
    g.setColour (juce::Colour (0xf2c69037));
    g.setFont (QuenmaraLookAndFeel::serif (10.8f, true));
    g.drawText (caption, control.getX(), control.getY() - 18, control.getWidth(), 16, juce::Justification::centred, false);
}

void QuenmaraAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // A tooltip or a value bubble floats above everything, these overlays included.
    for (auto* child : getChildren())
        if (child->isVisible() && (child == &tooltipWindow || dynamic_cast<juce::BubbleComponent*> (child) != nullptr))
            g.excludeClipRegion (child->getBounds());

    const auto pagePlate = skinRect (showingDelayPage ? skin::delayPagePlate : skin::cardPagePlate);
    if (g.clipRegionIntersects (underlineBounds (showingDelayPage ? skin::delayPagePlate : skin::cardPagePlate)))
        drawUnderline (g, pagePlate);

    if (isOn (invokeButton) && g.clipRegionIntersects (underlineBounds (skin::invokePlate)))
        drawUnderline (g, skinRect (skin::invokePlate));

    drawDelayActiveLamp (g);
}

void QuenmaraAudioProcessorEditor::drawDelayActiveLamp (juce::Graphics& g)
{
    const auto lamp = skinRect (skin::delayActiveLamp);
    if (! g.clipRegionIntersects (lamp))
        return;

    const auto r = lamp.toFloat();
    const auto hot = delayActiveButton.getState() != juce::Button::buttonNormal;
    const auto on = isOn (delayActiveButton);

    // Covers the lamp painted in the skin, which shows neither state.
    g.setColour (juce::Colour (0xfc050505));
    g.fillEllipse (r);
    g.setColour (juce::Colour (0xf25c3b12));
    g.drawEllipse (insetClamped (r, 1.5f), 1.3f);
    g.setColour (juce::Colour (hot ? 0xf2c69037 : 0xb8c69037));
    g.drawEllipse (insetClamped (r, 9.0f), 1.0f);

    const auto core = insetClamped (r, 18.0f);
    juce::Colour outline;
    if (on)
    {
        fillRadial (g, core.getCentre(), 0.85f * core.getWidth(), 0x61ffb84a, 0.35f, 0x2cffb84a, 0x00ffb84a);
        if (! core.isEmpty())
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff1c4), core.getX() + 0.3f * core.getWidth(),
                                                     core.getY() + 0.25f * core.getHeight(), juce::Colour (0xffe39a24),
                                                     core.getRight(), core.getBottom(), false));
            g.fillEllipse (core);
        }
        outline = juce::Colour (0xe6ffdf8a);
    }
    else
    {
        g.setColour (juce::Colour (hot ? 0xff3a2b14 : 0xff241b10));
        g.fillEllipse (core);
        outline = juce::Colour (0xe65c3b12);
    }

    g.setColour (outline);
    g.drawEllipse (core, 1.0f);
}
