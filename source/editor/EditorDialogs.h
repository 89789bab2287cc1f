#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DesktopServices.h"
#include "style/QuenmaraLookAndFeel.h"

namespace quenmara::detail
{
// Comes before the window among the bases, so that it is built before the window
// and outlives it.
struct OwnLookAndFeel
{
    QuenmaraLookAndFeel look;
};

// A dialog's message in the console's serif, broken where a reader would break it:
// its own lines kept whole where they fit, long prose in lines of even length, a file
// path after a separator. Sized to its text.
class DialogMessage : public juce::Component
{
public:
    void setMessage (const juce::String& message, const juce::Font& font);
    const juce::StringArray& getLines() const { return lines; }

    void paint (juce::Graphics&) override;

    // Wide enough for a path in an ordinary home folder on one line, narrow enough
    // for prose to read comfortably.
    static constexpr float maxWidth = 520.0f;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::StringArray lines;
    juce::Font font;
    int lineHeight = 0;
};

// The browser a StyledFileChooser shows, built before the window that holds it and
// so gone only after it.
struct FileBrowserParts
{
    explicit FileBrowserParts (const quenmara::editor::FileRequest&);

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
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

    // The lines the message is shown in.
    const juce::StringArray& getMessageLines() const { return messageText.getLines(); }

protected:
    void childrenChanged() override;
    void childBoundsChanged (juce::Component*) override;

    // Between the buttons and the bottom edge.
    int buttonBottomMargin = 16;

private:
    quenmara::detail::DialogMessage messageText;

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

// The file chooser where the desktop has none of its own: JUCE's browser, in the
// console's colours rather than JUCE's default grey.
class StyledFileChooser : private quenmara::detail::OwnLookAndFeel,
                          private quenmara::detail::FileBrowserParts,
                          public juce::FileChooserDialogBox
{
public:
    explicit StyledFileChooser (const quenmara::editor::FileRequest&);

    // Shows it modally, centred on the screen under the mouse (where the user has just
    // asked for it). `onResult` gets the file chosen, or File() when cancelled; the
    // window deletes itself once closed.
    static void show (std::unique_ptr<StyledFileChooser>, std::function<void (const juce::File&)> onResult);

    juce::FileBrowserComponent& getBrowser() { return browser; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledFileChooser)
};
