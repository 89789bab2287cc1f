#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "TestSupport.h"
#include "editor/QuenmaraAudioProcessorEditor.h"
#include "persistence/EditorSettings.h"
#include "../style/StyleTestSupport.h"

// The editor's parts and their controls, for tests only.
struct EditorTestAccess
{
    using Editor = QuenmaraAudioProcessorEditor;

    static std::vector<EditorPart*> parts (Editor& e) { return e.parts(); }
    static bool showingDelayPage (const Editor& e) { return e.showingDelayPage; }

    // The console frame.
    static QuenmaraLogoComponent& logo (Editor& e) { return e.frame.logo; }
    static juce::TextButton& cardPageButton (Editor& e) { return e.frame.cardPageButton; }
    static juce::TextButton& delayPageButton (Editor& e) { return e.frame.delayPageButton; }
    static juce::ToggleButton& delayActiveButton (Editor& e) { return e.frame.delayActiveButton; }
    static juce::ToggleButton& invokeButton (Editor& e) { return e.frame.invokeButton; }
    static const juce::Image& scaledSkinImage (const Editor& e) { return e.frame.scaledSkinImage; }
    static int skinRescaleCountdown (const Editor& e) { return e.frame.skinRescaleCountdown; }
    static const juce::Image& skinSourceFor (Editor& e, float pixelScale) { return e.frame.skinSourceFor (pixelScale); }

    // The card panel.
    static SortilDisplay& cardDisplay (Editor& e) { return e.cardPanel.cardDisplay; }
    static juce::TextButton& previousCardButton (Editor& e) { return e.cardPanel.previousCardButton; }
    static juce::TextButton& nextCardButton (Editor& e) { return e.cardPanel.nextCardButton; }
    static RightClickableButton& reloadDeckButton (Editor& e) { return e.cardPanel.reloadDeckButton; }
    static RightClickableButton& editDeckButton (Editor& e) { return e.cardPanel.editDeckButton; }
    static juce::PopupMenu editDeckMenu (const Editor& e) { return e.cardPanel.createEditDeckMenu(); }
    static void chooseDeckMenuItem (Editor& e, int itemId) { e.cardPanel.deckMenuItemChosen (itemId); }

    // The knobs, large and small.
    static GlowSlider& fateKnob (Editor& e) { return e.largeKnobs.fateKnob; }
    static FateReadout& fateReadout (Editor& e) { return e.largeKnobs.fateReadout; }
    static std::vector<GlowSlider*> knobs (Editor& e)
    {
        auto all = e.largeKnobs.knobs();
        const auto small = e.delayPage.knobs();
        all.insert (all.end(), small.begin(), small.end());
        return all;
    }

    // The delay page.
    static std::vector<juce::Component*> delayPageControls (Editor& e) { return e.delayPage.controls(); }
    static std::vector<GlowSlider*> bbdKnobs (Editor& e) { return e.delayPage.bucketBrigadeKnobs(); }
    static juce::ToggleButton& syncButton (Editor& e) { return e.delayPage.syncButton; }
    static juce::ToggleButton& linkButton (Editor& e) { return e.delayPage.linkButton; }
    static juce::ComboBox& modeBox (Editor& e) { return e.delayPage.modeBox; }
    static juce::ComboBox& divisionLBox (Editor& e) { return e.delayPage.divisionLBox; }
    static juce::ComboBox& divisionRBox (Editor& e) { return e.delayPage.divisionRBox; }
    static GlowSlider& timeLKnob (Editor& e) { return e.delayPage.timeLKnob; }
    static GlowSlider& timeRKnob (Editor& e) { return e.delayPage.timeRKnob; }
    static DelayPage::Lettering delayPageLettering (const Editor& e) { return e.delayPage.lettering(); }

    // The preset bar.
    static PresetComboBox& presetBox (Editor& e) { return e.presetBar.presetBox; }
    static juce::TextButton& previousPresetButton (Editor& e) { return e.presetBar.previousPresetButton; }
    static juce::TextButton& nextPresetButton (Editor& e) { return e.presetBar.nextPresetButton; }
    static juce::TextButton& savePresetButton (Editor& e) { return e.presetBar.savePresetButton; }
    static juce::TextButton& saveAsPresetButton (Editor& e) { return e.presetBar.saveAsPresetButton; }
    static juce::TextButton& deletePresetButton (Editor& e) { return e.presetBar.deletePresetButton; }
};

namespace quenmara::test
{
// The display an editor finds itself on, for the lifetime of this object: its user
// area in screen coordinates, empty for no display at all.
struct ScopedUserArea
{
    explicit ScopedUserArea (juce::Rectangle<int> area)
        : previous (std::exchange (ScreenConstrainer::userAreaLookup(), [area] (const juce::Component&) { return area; }))
    {
    }

    ~ScopedUserArea() { ScreenConstrainer::userAreaLookup() = previous; }

    ScreenConstrainer::UserAreaLookup previous;
};

// A processor and its editor in a home of their own, so that the settings file and
// presets start empty and nothing reaches the real user's folders. The editor sits on
// a display larger than any size it takes, whatever screen the tests run on.
struct EditorRig
{
    EditorRig() = default;

    QuenmaraAudioProcessorEditor& open()
    {
        editor.reset (dynamic_cast<QuenmaraAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    void close() { editor.reset(); }

    TemporaryHome home;
    ScopedUserArea display { { 0, 0, 3840, 2160 } };
    std::unique_ptr<QuenmaraAudioProcessor> processor = std::make_unique<QuenmaraAudioProcessor>();
    std::unique_ptr<QuenmaraAudioProcessorEditor> editor;
};

inline void writeSettings (const juce::String& json)
{
    const auto file = getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (json, false, false, "\n"));
}

// The controls a user can reach: those of every part, whether on show or not, and any
// other child but JUCE's own helpers (the tooltip window, the corner resizer and a
// value bubble).
inline std::vector<juce::Component*> userControls (juce::Component& editor)
{
    std::vector<juce::Component*> controls;
    for (auto* child : editor.getChildren())
    {
        if (dynamic_cast<EditorPart*> (child) != nullptr)
            controls.insert (controls.end(), child->getChildren().begin(), child->getChildren().end());
        else if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr
                 && dynamic_cast<juce::BubbleComponent*> (child) == nullptr)
            controls.push_back (child);
    }
    return controls;
}

// Whether `control` is on show in the window: it and every part it lies in are visible.
inline bool isShownIn (const juce::Component& editor, const juce::Component& control)
{
    for (auto* c = &control; c != nullptr && c != &editor; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

// Only what the window paints under its controls: the editor and each part on show,
// without their children.
inline juce::Image paintUnderControls (QuenmaraAudioProcessorEditor& editor)
{
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    for (auto* part : EditorTestAccess::parts (editor))
        if (part->isVisible())
            part->paint (g);
    return image;
}

struct PaintResult
{
    juce::Image image;
    std::vector<std::string> problems;
};

// Paints the editor with its children at `scale` pixels per unit, through the
// renderer that reports geometry JUCE would assert on.
inline PaintResult paintEditor (juce::Component& editor, float scale)
{
    PaintResult result;
    result.image = juce::Image (juce::Image::RGB, juce::roundToInt ((float) editor.getWidth() * scale),
                                juce::roundToInt ((float) editor.getHeight() * scale), true);
    CheckingRenderer renderer (result.image);
    renderer.addTransform (juce::AffineTransform::scale (scale));
    juce::Graphics g (renderer);
    editor.paintEntireComponent (g, false);
    result.problems = renderer.problems;
    return result;
}

// A desktop window that is not one: it records what the components ask to have
// repainted, and answers like a visible, focused window, so that components count
// as showing and get accessibility handlers, without an X server's window.
class RecordingPeer : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    std::vector<juce::Rectangle<int>> repaints;

    void* getNativeHandle() const override { return nativeHandle != nullptr ? nativeHandle : const_cast<RecordingPeer*> (this); }

    // Mouse events set the cursor of the system window this names: give a real one
    // before delivering them.
    void* nativeHandle = nullptr;
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override { repaints.push_back (area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

// Puts the editor on a recording "desktop" for its lifetime.
struct OnRecordingDesktop
{
    // Like a host's window, it takes the size of the editor in it.
    struct Window : juce::Component
    {
        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new RecordingPeer (*this, styleFlags); }
        void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
    };

    explicit OnRecordingDesktop (juce::Component& editor)
    {
        window.setBounds (editor.getLocalBounds());
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        window.setVisible (true);
        editorComponent = &editor;
    }

    ~OnRecordingDesktop()
    {
        window.removeFromDesktop();
        window.removeChildComponent (editorComponent);
    }

    RecordingPeer& peer() { return *dynamic_cast<RecordingPeer*> (window.getPeer()); }

    Window window;
    juce::Component* editorComponent = nullptr;
};
} // namespace quenmara::test
