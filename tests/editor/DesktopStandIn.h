#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BareXServer.h"
#include "TestSupport.h"
#include "deckbuilder/DeckBuilder.h"
#include "editor/DesktopServices.h"

namespace quenmara::test
{
// Dialogs build real windows, and the preset selector's menu opens one on the
// desktop; a bare virtual display needs the window manager's atoms for them. This
// runs before main, so before JUCE opens its own connection.
inline const bool bareXServerPrepared = prepareBareXServer();

// Stands in for the desktop while it lives: every message box, dialog, file chooser,
// file-manager reveal, web page and Deck Builder launch the editor asks for is
// recorded here, and nothing reaches a real dialog, file manager or browser. Tests
// answer what was asked for through the recorded callbacks.
class DesktopStandIn
{
public:
    // Where reveals, web pages and Deck Builder launches go: recorded here, or to the
    // real launcher, which runs whatever "xdg-open" the test put first on PATH.
    enum class Openers
    {
        recorded,
        launched
    };

    explicit DesktopStandIn (Openers openers = Openers::recorded)
        : services (replacementFor (openers))
    {
        if (openers == Openers::recorded)
            opener.emplace ([this] (const juce::String& path)
            {
                documentsOpened.push_back (path);
                return documentsOpen;
            });
    }

    struct MessageBox
    {
        juce::MessageBoxOptions options;
        std::function<void (int)> onResult;

        juce::String title() const { return options.getTitle(); }
        juce::String message() const { return options.getMessage(); }
        juce::StringArray buttons() const
        {
            juce::StringArray texts;
            for (int i = 0; i < options.getNumButtons(); ++i)
                texts.add (options.getButtonText (i));
            return texts;
        }
        // As JUCE's asynchronous box reports it: with two buttons the first gives 1,
        // the second 0; a lone button gives 0.
        void press (const juce::String& button) const
        {
            const auto index = buttons().indexOf (button);
            ASSERT_GE (index, 0) << "no button " << button;
            // A copy: what the answer does may ask for another box.
            if (auto callback = onResult)
                callback (options.getNumButtons() == 2 ? (index == 0 ? 1 : 0) : 0);
        }
    };

    struct Dialog
    {
        std::unique_ptr<juce::AlertWindow> window;
        std::function<void (int)> onResult;

        // Like the modal manager: the callback first, then the window goes.
        void answer (int result)
        {
            if (auto callback = onResult)
                callback (result);
            window.reset();
        }
    };

    struct FileChoice
    {
        quenmara::editor::FileRequest request;
        std::function<void (const juce::File&)> onResult;
    };

    // Deques: an answer may ask for more while the tests hold on to earlier ones.
    std::deque<MessageBox> messageBoxes;
    std::deque<Dialog> dialogs;
    std::deque<FileChoice> fileChoices;
    std::vector<juce::File> revealed;
    std::vector<juce::URL> webPages;
    std::vector<juce::String> documentsOpened;
    bool documentsOpen = true; // whether a Deck Builder launch succeeds

private:
    quenmara::editor::DesktopServices replacementFor (Openers openers)
    {
        quenmara::editor::DesktopServices replacement {
            [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
            { messageBoxes.push_back ({ options, std::move (onResult) }); },
            [this] (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult)
            { dialogs.push_back ({ std::move (window), std::move (onResult) }); },
            [this] (const quenmara::editor::FileRequest& request, std::function<void (const juce::File&)> onResult)
            {
                fileChoices.push_back ({ request, std::move (onResult) });
                return std::unique_ptr<juce::FileChooser>();
            },
            [this] (const juce::File& file) { revealed.push_back (file); },
            [this] (const juce::URL& url) { webPages.push_back (url); },
        };

        if (openers == Openers::launched)
        {
            replacement.revealToUser = quenmara::editor::realDesktop().revealToUser;
            replacement.openInBrowser = quenmara::editor::realDesktop().openInBrowser;
        }
        return replacement;
    }

    quenmara::editor::ScopedDesktopServices services;
    std::optional<quenmara::deckbuilder::ScopedDocumentOpener> opener;
};
} // namespace quenmara::test
