#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenmara::editor
{
// A file to ask the user for.
struct FileRequest
{
    juce::String title;
    juce::File startFolder;
    juce::String pattern;
    int flags = 0;
};

// Everything the editor hands over to the desktop: message boxes, its own dialogs,
// the file chooser, the file manager and the web browser. All of it goes through the
// functions below, so that a ScopedDesktopServices can answer in their place (tests
// never open a real dialog, file manager or browser).
struct DesktopServices
{
    // An asynchronous message box; `onResult` (may be empty) gets the result of the
    // button pressed.
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)> onResult)> showMessageBox;

    // Shows a dialog built by the editor, modally and asynchronously. The window is
    // deleted once dismissed, just after `onResult` got its result, so the callback
    // can still read what was typed into it.
    std::function<void (std::unique_ptr<juce::AlertWindow>, std::function<void (int)> onResult)> showDialog;

    // Opens a file chooser and returns what has to be kept alive while it is open
    // (possibly nothing). `onResult` gets the chosen file, or File() when cancelled.
    std::function<std::unique_ptr<juce::FileChooser> (const FileRequest&, std::function<void (const juce::File&)> onResult)> chooseFile;

    // Shows a file (its folder) or a folder in the file manager.
    std::function<void (const juce::File&)> revealToUser;

    // Opens a web page in the default browser.
    std::function<void (const juce::URL&)> openInBrowser;
};

// The real desktop's services, which a replacement may also borrow some of.
const DesktopServices& realDesktop();

// The services in force: the real desktop's, unless a ScopedDesktopServices replaces
// them. A replacement that leaves one of its functions empty makes that call do
// nothing at all, so nothing slips through to the real desktop.
void showMessageBox (const juce::MessageBoxOptions&, std::function<void (int)> onResult = {});
void showDialog (std::unique_ptr<juce::AlertWindow>, std::function<void (int)> onResult);
std::unique_ptr<juce::FileChooser> chooseFile (const FileRequest&, std::function<void (const juce::File&)> onResult);
void revealToUser (const juce::File&);
void openInBrowser (const juce::URL&);

class ScopedDesktopServices
{
public:
    explicit ScopedDesktopServices (DesktopServices replacement);
    ~ScopedDesktopServices();

private:
    std::shared_ptr<const DesktopServices> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDesktopServices)
};
} // namespace quenmara::editor
