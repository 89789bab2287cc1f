#pragma once

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

// The FATE number engraved beside its knob, readable at a glance. A double-click (or
// Return, once reached with Tab) opens an entry for an exact seed: Return applies it,
// Escape leaves FATE as it was, and a click elsewhere applies it as any text field of
// the console does.
class FateReadout : public juce::Label
{
public:
    FateReadout();

    // Shows `seed`; an entry being typed is left alone.
    void showSeed (int seed);

    // The seed the user typed, already within the knob's range.
    std::function<void (int)> onSeedEntered;

    // Digits only, at most as many as the highest seed has; anything else reads as no
    // seed, and a number past the range as the highest seed.
    static std::optional<int> seedFromText (const juce::String&);
    static juce::String textForSeed (int seed);

    static constexpr int highestSeed = 9999;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;

private:
    int shownSeed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FateReadout)
};
