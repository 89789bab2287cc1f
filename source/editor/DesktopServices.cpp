#include "DesktopServices.h"

#include "EditorDialogs.h"
#include "persistence/ChildProcessLauncher.h"

namespace quenmara::editor
{
namespace
{
    // Empty while the real desktop is in use. Message thread only, like the editor.
    std::shared_ptr<const DesktopServices>& replacement()
    {
        static std::shared_ptr<const DesktopServices> services;
        return services;
    }

    // Held by each call, so that a replacement ended by what the call does (a test's
    // answer to it) lives until the call returns.
    std::shared_ptr<const DesktopServices> inForce()
    {
        if (auto replaced = replacement())
            return replaced;
        return { std::shared_ptr<const DesktopServices>(), &realDesktop() };
    }

    void showMessageBoxOnDesktop (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
    {
        // Not AlertWindow::showAsync: the box it builds draws with the default look, not
        // with the look of the component it belongs to.
        showDialog (StyledAlertWindow::forMessageBox (options), std::move (onResult));
    }

    void showDialogOnDesktop (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult)
    {
        // The modal manager owns it from here and deletes it once the callback has run.
        window.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
    }

    std::unique_ptr<juce::FileChooser> chooseFileOnDesktop (const FileRequest& request, std::function<void (const juce::File&)> onResult)
    {
        // Without a desktop chooser (zenity or kdialog on Linux) JUCE would show its own
        // in its default grey.
        if (! juce::FileChooser::isPlatformDialogAvailable())
        {
            StyledFileChooser::show (std::make_unique<StyledFileChooser> (request), std::move (onResult));
            return nullptr;
        }

        auto chooser = std::make_unique<juce::FileChooser> (request.title, request.startFolder, request.pattern);
        chooser->launchAsync (request.flags, [callback = std::move (onResult)] (const juce::FileChooser& fc)
        {
            if (callback)
                callback (fc.getResult());
        });
        return chooser;
    }

    void revealOnDesktop (const juce::File& file)
    {
        // File managers open folders; a file is shown by the folder that holds it.
        const auto folder = file.isDirectory() ? file : file.getParentDirectory();
        if (folder.isDirectory())
            openWithDesktop (folder.getFullPathName(), {});
    }

    void openInBrowserOnDesktop (const juce::URL& url) { openWithDesktop (url.toString (true), {}); }
} // namespace

const DesktopServices& realDesktop()
{
    static const DesktopServices services { showMessageBoxOnDesktop, showDialogOnDesktop, chooseFileOnDesktop,
                                            revealOnDesktop, openInBrowserOnDesktop };
    return services;
}

void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    if (const auto services = inForce(); services->showMessageBox)
        services->showMessageBox (options, std::move (onResult));
}

void showDialog (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult)
{
    if (const auto services = inForce(); services->showDialog)
        services->showDialog (std::move (window), std::move (onResult));
}

std::unique_ptr<juce::FileChooser> chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onResult)
{
    const auto services = inForce();
    return services->chooseFile ? services->chooseFile (request, std::move (onResult)) : nullptr;
}

void revealToUser (const juce::File& file)
{
    if (const auto services = inForce(); services->revealToUser)
        services->revealToUser (file);
}

void openInBrowser (const juce::URL& url)
{
    if (const auto services = inForce(); services->openInBrowser)
        services->openInBrowser (url);
}

ScopedDesktopServices::ScopedDesktopServices (DesktopServices services)
    : previous (std::exchange (replacement(), std::make_shared<const DesktopServices> (std::move (services))))
{
}

ScopedDesktopServices::~ScopedDesktopServices() { replacement() = std::move (previous); }
} // namespace quenmara::editor
