#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "EditorPart.h"
#include "plugin/QuenmaraAudioProcessor.h"
#include "style/QuenmaraLogoComponent.h"

enum class ConsolePage
{
    sortil,
    delay
};

// The console itself: the skin picture scaled to the window, the logo with its About
// box, the header captions, and the bottom row's DELAY ACTIVE and INVOKE switches and
// page buttons, with the lamp and the glowing underlines that show their state.
class ConsoleFrame : public EditorPart
{
public:
    // `editor` is the window the About box is centred on.
    ConsoleFrame (QuenmaraAudioProcessor&, juce::Component& editor);

    // A page button was clicked; the editor decides what that shows.
    std::function<void (ConsolePage)> onPageChosen;
    // Marks the page on show on its button.
    void showPage (ConsolePage);

    void refresh() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // Timer ticks between the last size or pixel-scale change and the high-quality
    // resampling of the skin: a resize is drawn from the quickly scaled picture until
    // it has settled.
    static constexpr int skinRescaleDelayTicks = 3;

private:
    friend struct EditorTestAccess;

    void rebuildScaledSkin();
    // The picture to resample for the window at `pixelScale`: the double-density one
    // is decoded only once a window needs it.
    const juce::Image& skinSourceFor (float pixelScale);
    void drawSkin (juce::Graphics&);
    void drawHeaderCaptions (juce::Graphics&);
    void drawDelayActiveLamp (juce::Graphics&);
    juce::Rectangle<float> grooveInWindow (quenmara::skin::Area groove) const;
    // The part of the window the glowing underline in `groove` may touch.
    juce::Rectangle<int> underlineBounds (quenmara::skin::Area groove) const;

    juce::Component& editor;

    juce::Image skinImage, doubleDensitySkinImage;
    juce::Image scaledSkinImage;
    float scaledSkinScale = 0.0f;
    float pendingSkinScale = 1.0f;
    int skinRescaleCountdown = 0;

    QuenmaraLogoComponent logo;
    juce::TextButton cardPageButton { "SORTIL" }, delayPageButton { "DELAY" };
    juce::ToggleButton delayActiveButton { "DELAY ACTIVE" }, invokeButton { "INVOKE" };

    // After the switches, so that they are destroyed first.
    juce::AudioProcessorValueTreeState::ButtonAttachment delayActiveAttachment, invokeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleFrame)
};
