#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "CardPanel.h"
#include "ConsoleFrame.h"
#include "DelayPage.h"
#include "HostKeyboard.h"
#include "LargeKnobs.h"
#include "PresetBar.h"
#include "ScreenConstrainer.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "style/QuenmaraLookAndFeel.h"

// The plug-in window: one picture of the whole console (the skin), scaled to the
// window with its proportions kept, and real controls laid over the places where it
// draws knobs and buttons. The controls live in parts with one job each; the window
// keeps its size, stacks the parts, switches the centre between the card display and
// the delay controls, and asks every part to catch up on each tick of its timer.
class QuenmaraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer
{
public:
    explicit QuenmaraAudioProcessorEditor (QuenmaraAudioProcessor&);
    ~QuenmaraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    static constexpr int timerIntervalMs = 100;

private:
    friend struct EditorTestAccess;

    void showPage (ConsolePage);
    std::vector<EditorPart*> parts();

    QuenmaraAudioProcessor& audioProcessor;
    QuenmaraLookAndFeel editorLookAndFeel;
    ScreenConstrainer screenConstrainer { *this };
    // The size the user chose, which the screen may have forced the window below; it is
    // what the state and the settings file remember.
    quenmara::EditorSize preferredSize;

    // Bottom to top: each later part lies over the earlier ones.
    ConsoleFrame frame;
    CardPanel cardPanel;
    LargeKnobs largeKnobs;
    DelayPage delayPage;
    PresetBar presetBar;

    juce::TooltipWindow tooltipWindow;
    quenmara::editor::HostKeyboard hostKeyboard { *this };

    bool showingDelayPage = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenmaraAudioProcessorEditor)
};
