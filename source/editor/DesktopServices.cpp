#include "DesktopServices.h"

#include "EditorDialogs.h"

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
} // namespace

void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    if (const auto services = replacement())
    {
        if (services->showMessageBox)
            services->showMessageBox (options, std::move (onResult));
        return;
    }

    // Not AlertWindow::showAsync: the box it builds draws with the default look, not
    // with the look of the component it belongs to.
    showDialog (StyledAlertWindow::forMessageBox (options), std::move (onResult));
}

void showDialog (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult)
{
    if (const auto services = replacement())
    {
        if (services->showDialog)
            services->showDialog (std::move (window), std::move (onResult));
        return;
    }

    // The modal manager owns it from here and deletes it once the callback has run.
    window.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
}

std::unique_ptr<juce::FileChooser> chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onResult)
{
    if (const auto services = replacement())
        return services->chooseFile ? services->chooseFile (request, std::move (onResult)) : nullptr;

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

void revealToUser (const juce::File& file)
{
    if (const auto services = replacement())
    {
        if (services->revealToUser)
            services->revealToUser (file);
        return;
    }

    file.revealToUser();
}

bool openInBrowser (const juce::URL& url)
{
    if (const auto services = replacement())
        return services->openInBrowser ? services->openInBrowser (url) : false;

    return url.launchInDefaultBrowser();
}

ScopedDesktopServices::ScopedDesktopServices (DesktopServices services)
    : previous (std::exchange (replacement(), std::make_shared<const DesktopServices> (std::move (services))))
{
}

ScopedDesktopServices::~ScopedDesktopServices() { replacement() = std::move (previous); }
} // namespace quenmara::editor
