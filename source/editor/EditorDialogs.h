#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "style/QuenmaraLookAndFeel.h"

namespace quenmara::detail
{
// Comes before the window among the bases, so that it is built before the window
// and outlives it.
struct OwnLookAndFeel
{
    QuenmaraLookAndFeel look;
};
} // namespace quenmara::detail

// An alert window in the editor's colours. It keeps a look-and-feel of its own
// rather than borrowing the editor's: a dialog may stay open after the editor that
// opened it has closed. The look outlives the window, so the window never has to let
// go of it first, which would make it lay itself out again, around an editor that
// may be gone by then.
class StyledAlertWindow : private quenmara::detail::OwnLookAndFeel,
                          public juce::AlertWindow
{
public:
    StyledAlertWindow (const juce::String& title, const juce::String& message, juce::Component* owner,
                       juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon);

    // A message box of these options, with the buttons, shortcuts and results of
    // JUCE's own: a lone button gives 0 and answers Return and Escape; of two, the
    // first gives 1 and answers Return, the second 0 and answers Escape; of three, they
    // give 1, 2 and 0, the last answering Escape. The first two also answer their
    // initials.
    static std::unique_ptr<StyledAlertWindow> forMessageBox (const juce::MessageBoxOptions&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledAlertWindow)
};

// The About box: always the same size, centred on the editor, with one "Close"
// button that Escape also presses. An alert window sizes itself to its text, set on
// one long line; this one lays its text out for the size it has.
class AboutBox : public StyledAlertWindow
{
public:
    explicit AboutBox (juce::Component& editor);

    static juce::String message();
    // The box's size for an editor of the given size on screen.
    static juce::Point<int> sizeFor (int editorWidth, int editorHeight);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int margin = 28;

private:
    juce::TextLayout layout;
    juce::Rectangle<float> messageArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
