// The editor's dialogs as the user meets them: where the keyboard goes, how they
// look and how their text is set, and the file chooser shown where the desktop has
// none of its own.

#include <optional>

#include "EditorBehaviourSupport.h"

#include "editor/EditorDialogs.h"

using Access = EditorTestAccess;
using quenmara::test::click;
using quenmara::test::EditorRig;

namespace
{
// Searches depth first and returns the first button whose text matches exactly, or null. The
// parent itself is not tested.
juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// Keys as the window receives them from the keyboard: through its peer, to whatever
// has the focus.
void type (juce::Component& window, const juce::String& text)
{
    // Null unless the window is on the desktop, so this works only for a window really shown.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // One key press per character, with no modifiers: the key code is the upper-case letter and
    // the text the character itself, so "b" goes out as key B typing "b".
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        peer->handleKeyPress (juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase (*p), 0, *p));
}

void press (juce::Component& window, int keyCode)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // Carries no text character, which suits keys such as Return and Escape that type nothing
    // here.
    peer->handleKeyPress (juce::KeyPress (keyCode));
}

juce::Image snapshotOf (juce::Component& c)
{
    // Paints the component into an image at its own size, so the window need not be on the
    // desktop.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

juce::MessageBoxOptions box (juce::Component& editor, juce::MessageBoxIconType icon, const juce::String& message,
                             juce::StringArray buttons)
{
    // Each with... call returns a changed copy and leaves the original alone, hence the assignment
    // in the loop below.
    auto options = juce::MessageBoxOptions().withIconType (icon).withTitle ("Quenmara").withMessage (message).withAssociatedComponent (&editor);
    for (const auto& b : buttons)
        options = options.withButton (b);
    return options;
}

// Three lines by its two newlines. The path also holds a space, where careless wrapping could
// break it.
const juce::String importWarning ("Could not import the deck:\nThe deck was loaded but could not be written to:\n"
                                  "/home/producer/.local/share/Corvanthe Audio/Quenmara/QuenmaraIdeas.json");
} // namespace

TEST (EditorDialogs, ThePresetNameIsTypedOverAndReturnSavesIt)
{
    // No stand-in for the desktop: the dialog opens as a real window on the virtual
    // display, and keys reach it the way the keyboard's do.
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    // A null `saved` means that the final key must leave no preset behind.
    struct Case { const char* typed; int finalKey; const char* saved; };
    const Case cases[] {
        { "Brass Echoes", juce::KeyPress::returnKey, "Brass Echoes" },
        { "Never Saved", juce::KeyPress::escapeKey, nullptr },
    };

    // Both cases share one editor, so the second dialog opens after the first has closed.
    for (const auto& c : cases)
    {
        click (Access::saveAsPresetButton (editor));
        // The cast gives null if something other than an alert window is modal. The safe pointer
        // turns null when the dialog is deleted, which is what the wait below looks for.
        juce::Component::SafePointer<juce::AlertWindow> dialog (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
        ASSERT_NE (dialog, nullptr) << c.typed;

        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << c.typed;
        // With the whole suggested name selected, the first key replaces it. Were it not, the
        // typed text would be added to the old name and the comparison after typing would fail.
        EXPECT_EQ (field->getHighlightedText(), field->getText()) << c.typed;

        type (*dialog, c.typed);
        EXPECT_EQ (field->getText(), c.typed);
        press (*dialog, c.finalKey);
        EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return dialog == nullptr; }, 2000)) << c.typed;

        if (c.saved != nullptr)
        {
            EXPECT_TRUE (p.getUserPresetDirectory().getChildFile (juce::String (c.saved) + ".qmpreset").existsAsFile());
            EXPECT_EQ (p.getCurrentPresetName(), c.saved);
        }
    }

    // Checked once both cases are through, so a late save from either would be seen as well.
    EXPECT_FALSE (p.getUserPresetDirectory().getChildFile ("Never Saved.qmpreset").exists());
    EXPECT_FALSE (p.getUserPresetDirectory().getChildFile ("New Preset.qmpreset").exists());
}

TEST (EditorDialogs, EveryDialogIsDrawnInTheConsolesColours)
{
    EditorRig rig;
    quenmara::test::DesktopStandIn desktop;
    auto& editor = rig.open();

    // Neither dialog is answered, so both stay in the list in the order opened: the About box at
    // 0, the preset name at 1.
    Access::logo (editor).onRightClick();
    click (Access::saveAsPresetButton (editor));
    ASSERT_EQ (desktop.dialogs.size(), 2u);

    struct Case { const char* what; juce::Component* window; };
    // These three are built without being shown. The table below holds bare pointers, so the
    // owners must live until the loop ends.
    const auto question = StyledAlertWindow::forMessageBox (box (editor, juce::MessageBoxIconType::QuestionIcon,
                                                                 "A preset called \"Brass\" already exists. Replace it?", { "Replace", "Cancel" }));
    const auto warning = StyledAlertWindow::forMessageBox (box (editor, juce::MessageBoxIconType::WarningIcon, importWarning, { "OK" }));
    const auto info = StyledAlertWindow::forMessageBox (box (editor, juce::MessageBoxIconType::InfoIcon, "Saved.", { "OK" }));
    const Case cases[] {
        { "About box", desktop.dialogs[0].window.get() },
        { "preset name", desktop.dialogs[1].window.get() },
        { "question", question.get() },
        { "warning", warning.get() },
        { "information", info.get() },
    };

    for (const auto& c : cases)
    {
        const auto picture = snapshotOf (*c.window);
        EXPECT_EQ (quenmara::test::pixelsOffThePalette (picture), 0) << c.what;
        // A window that drew nothing might have no wrong colour either, so something must have
        // been painted.
        EXPECT_FALSE (quenmara::test::isFullyTransparent (picture)) << c.what;
    }
}

TEST (EditorDialogs, MessagesKeepTheirLinesAndStayInsideTheBox)
{
    EditorRig rig;
    auto& editor = rig.open();

    // A hostile file may put anything into a message; the box shows the start of it.
    const auto endless = "Bad id: " + juce::String::repeatedString ("x", 5000);
    // A positive `lines` asks for the comparison of lines; -1 leaves it out, for a word too long
    // to stay on one line.
    struct Case { const char* what; juce::String message; juce::StringArray buttons; int lines; };
    const Case cases[] {
        { "question", "Move \"Brass\" to the trash?", { "Delete", "Cancel" }, 1 },
        // The line ending "to:" stays whole, and the path has a line of its own.
        { "warning with a path", importWarning, { "OK" }, 3 },
        { "endless word", endless, { "OK" }, -1 },
        { "many lines", juce::String::repeatedString ("A line of its own.\n", 30).trimEnd(), { "OK" }, 30 },
    };

    // The part of the display left free by task bars and the like. The test needs a display, since
    // the pointer is used unchecked.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (const auto& c : cases)
    {
        const auto window = StyledAlertWindow::forMessageBox (box (editor, juce::MessageBoxIconType::WarningIcon, c.message, c.buttons));
        if (c.lines > 0)
        {
            // The expected lines are the message split at its own newlines, so a line wrapped in
            // two would fail.
            EXPECT_EQ (window->getMessageLines(), juce::StringArray::fromLines (c.message)) << c.what;
        }

        EXPECT_LE (window->getWidth(), screen.getWidth()) << c.what;
        EXPECT_LE (window->getHeight(), screen.getHeight()) << c.what;

        // The message lies inside the box, clear of the heading and above the buttons.
        juce::Component* message = nullptr;
        // Starts at the bottom edge and moves up to the highest button: in a window 300 high with
        // buttons at 250 and 240, it ends at 240.
        auto buttonsTop = window->getHeight();
        for (auto* child : window->getChildren())
        {
            if (dynamic_cast<quenmara::detail::DialogMessage*> (child) != nullptr)
                message = child;
            else if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                EXPECT_TRUE (window->getLocalBounds().contains (button->getBounds())) << c.what;
                buttonsTop = juce::jmin (buttonsTop, button->getY());
            }
        }
        ASSERT_NE (message, nullptr) << c.what;
        EXPECT_TRUE (window->getLocalBounds().contains (message->getBounds())) << c.what << " " << message->getBounds().toString();
        EXPECT_LE (message->getBottom(), buttonsTop) << c.what;
        EXPECT_GE (message->getY(), 40) << c.what;
    }
}

TEST (EditorDialogs, FileChooserInTheConsolesColoursOffersDecksAndAnswers)
{
    // The chooser needs no editor, only a folder: one file that fits the pattern and one that does
    // not.
    quenmara::test::TemporaryHome home;
    const auto folder = home.getHome().getChildFile ("Decks");
    ASSERT_TRUE (folder.createDirectory());
    const auto deck = folder.getChildFile ("deck.json");
    ASSERT_TRUE (deck.replaceWithText ("{}"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("notes"));

    const quenmara::editor::FileRequest request { "Load a custom Quenmara deck", folder, "*.json",
                                                  juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };

    {
        // Never shown, so it is given a size by hand to have a layout to draw. The block destroys
        // it before the modal choosers below appear.
        StyledFileChooser chooser (request);
        chooser.setSize (600, 500);
        EXPECT_TRUE (chooser.getBrowser().isFileSuitable (deck));
        EXPECT_FALSE (chooser.getBrowser().isFileSuitable (folder.getChildFile ("notes.txt")));

        // The folder is read on a thread of the browser's own; the row then appears.
        auto* list = dynamic_cast<juce::ListBox*> (chooser.getBrowser().getDisplayComponent());
        ASSERT_NE (list, nullptr);
        // One row, because notes.txt is filtered out. Messages are dispatched while waiting so
        // that the browser can take in what its thread has found.
        EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return list->getModel()->getNumRows() == 1; }, 5000));
        // The list must learn of the new row before it can be selected; the selection then puts
        // the highlight into the picture too.
        list->updateContent();
        list->selectRow (0);
        EXPECT_EQ (quenmara::test::pixelsOffThePalette (snapshotOf (chooser)), 0);
    }

    // Cancelled, then a deck chosen by name and opened.
    struct Case { const char* button; juce::String name; juce::File expected; };
    // Cancelling is expected to answer with an empty file, not to stay silent.
    const Case cases[] { { "Cancel", {}, {} }, { "Open", "deck.json", deck } };
    for (const auto& c : cases)
    {
        auto chooser = std::make_unique<StyledFileChooser> (request);
        // Taken before the chooser is moved into show(), after which the unique_ptr is null.
        juce::Component::SafePointer<StyledFileChooser> shown (chooser.get());
        if (c.name.isNotEmpty())
            chooser->getBrowser().setFileName (c.name);

        // Optional, so that no answer differs from an empty one. With a plain File, the Cancel
        // case would pass even if the callback never ran.
        std::optional<juce::File> answer;
        StyledFileChooser::show (std::move (chooser), [&] (const juce::File& f) { answer = f; });
        ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), shown.getComponent()) << c.button;

        auto* button = findButton (*shown, c.button);
        ASSERT_NE (button, nullptr) << c.button;
        // The click is posted, not made at once; it happens in the dispatch below, which runs
        // until the chooser has been deleted.
        button->triggerClick();
        EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return shown == nullptr; }, 2000)) << c.button;
        ASSERT_TRUE (answer.has_value()) << c.button;
        EXPECT_EQ (*answer, c.expected) << c.button;
    }
}
