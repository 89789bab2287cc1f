#include "QuenmaraAudioProcessorEditor.h"

#include "ScreenOrderTraverser.h"
#include "persistence/EditorSettings.h"

namespace
{
constexpr juce::uint32 backgroundArgb = 0xff050505;
constexpr int tooltipDelayMs = 900;
} // namespace

QuenmaraAudioProcessorEditor::QuenmaraAudioProcessorEditor (QuenmaraAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      frame (p, *this),
      cardPanel (p, *this),
      largeKnobs (p, *this),
      delayPage (p, *this),
      presetBar (p, *this),
      tooltipWindow (this, tooltipDelayMs)
{
    // Read before anything is sized: resized() stores the size in the plug-in state.
    const auto openingSize = quenmara::getOpeningEditorSize (audioProcessor.getSavedEditorWidth());

    // Added before the look is set, so that every control inherits it as it is set:
    // controls that build pieces of their own (a knob's text box, say) build them anew
    // with it.
    for (auto* part : parts())
        addAndMakeVisible (part);

    setOpaque (true);
    setLookAndFeel (&editorLookAndFeel);
    tooltipWindow.setLookAndFeel (&editorLookAndFeel);

    screenConstrainer.setSizeLimits (quenmara::minEditorWidth, quenmara::minEditorHeight, quenmara::maxEditorWidth, quenmara::maxEditorHeight);
    screenConstrainer.setFixedAspectRatio (static_cast<double> (quenmara::skinWidth) / quenmara::skinHeight);
    setConstrainer (&screenConstrainer);
    setResizable (true, true);

    preferredSize = openingSize;
    const auto onScreen = screenConstrainer.fitOnScreen (openingSize);
    setSize (onScreen.width, onScreen.height);

    // Screen readers and keyboard users: every control has a name to be announced by
    // (the tooltips are read as help), and Tab reaches every one of them.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // A new window always opens on the Sortil page.
    frame.onPageChosen = [this] (ConsolePage page) { showPage (page); };
    showPage (ConsolePage::sortil);

    // Last: the look has rebuilt the controls' text boxes by now.
    hostKeyboard.keepClicksOffTheKeyboard();

    startTimer (timerIntervalMs);
}

QuenmaraAudioProcessorEditor::~QuenmaraAudioProcessorEditor()
{
    stopTimer();

    const auto size = quenmara::clampEditorSize (preferredSize.width, preferredSize.height);
    audioProcessor.setSavedEditorSize (size.width, size.height);
    quenmara::rememberEditorSize (size);

    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The base outlives the constrainer, a member.
    setConstrainer (nullptr);
}

std::vector<EditorPart*> QuenmaraAudioProcessorEditor::parts()
{
    return { &frame, &cardPanel, &largeKnobs, &delayPage, &presetBar };
}

//==============================================================================
void QuenmaraAudioProcessorEditor::resized()
{
    preferredSize = screenConstrainer.sizeAskedFor ({ getWidth(), getHeight() });
    audioProcessor.setSavedEditorSize (preferredSize.width, preferredSize.height);

    // Before the parts lay out their controls, which take their lettering from it.
    editorLookAndFeel.setTextScale (quenmara::skin::letteringScale (getWidth()));

    // Every part is a layer of the whole window and places its controls by the skin.
    for (auto* part : parts())
        part->setBounds (getLocalBounds());
}

// Now on a screen, maybe not the one guessed at when it opened: the size the user chose,
// as far as this display allows.
void QuenmaraAudioProcessorEditor::parentHierarchyChanged()
{
    if (getPeer() == nullptr)
        return;

    if (const auto onScreen = screenConstrainer.fitOnScreen (preferredSize); onScreen != quenmara::EditorSize { getWidth(), getHeight() })
        setSize (onScreen.width, onScreen.height);
}

bool QuenmaraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return quenmara::editor::HostKeyboard::pressFocusedControl (*this, key);
}

void QuenmaraAudioProcessorEditor::showPage (ConsolePage page)
{
    showingDelayPage = page == ConsolePage::delay;
    frame.showPage (page);
    cardPanel.showCard (! showingDelayPage);
    delayPage.setVisible (showingDelayPage);
    repaint();
}

void QuenmaraAudioProcessorEditor::timerCallback()
{
    for (auto* part : parts())
        part->refresh();
}

void QuenmaraAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Seen only where the skin picture is missing.
    g.fillAll (juce::Colour (backgroundArgb));
}

std::unique_ptr<juce::ComponentTraverser> QuenmaraAudioProcessorEditor::createFocusTraverser()
{
    return std::make_unique<ScreenOrderTraverser> (ScreenOrderTraverser::Purpose::accessibility);
}

std::unique_ptr<juce::ComponentTraverser> QuenmaraAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ScreenOrderTraverser> (ScreenOrderTraverser::Purpose::keyboard);
}
