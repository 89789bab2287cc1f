// Review pictures of the whole editor.
//
// Set QUENMARA_REVIEW_DIR to a folder and run this test to write PNG files of the
// editor at its smallest, default and largest size, on both pages, in Digital and
// BBD, with INVOKE and DELAY ACTIVE off and on, at twice the pixel density, with
// the FATE knob's value bubble up and with a FATE number being typed:
//
//   QUENMARA_REVIEW_DIR=/tmp/review xvfb-run -a ./build/QuenmaraGuiTests --gtest_filter='EditorReview.*'
//
// A second test writes the About box, the preset dialog, a question and a warning
// box, the file chooser, the preset menu and the deck menu; a third the editor with a
// card too long for its display.
//
// Without the variable the pictures are rendered and checked but not written.

#include "EditorBehaviourSupport.h"
#include "ReviewPictures.h"

#include "editor/EditorDialogs.h"

using Access = EditorTestAccess;
using quenmara::test::keepPicture;

namespace
{


// As the window would show it: the skin already resampled for this size and scale.
juce::Image snapshot (QuenmaraAudioProcessorEditor& editor, float scale)
{
    editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    for (int i = 0; i < ConsoleFrame::skinRescaleDelayTicks; ++i)
        editor.timerCallback();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

struct Look
{
    const char* name;
    bool delayPage;
    float sync, mode, invoke, delayEnabled;
};

const Look looks[] {
    { "sortil", false, 1, 0, 0, 0 },
    { "sortil-invoke-active", false, 1, 0, 1, 1 },
    { "delay-digital-sync", true, 1, 0, 0, 1 },
    { "delay-bbd-free-invoke", true, 0, 1, 1, 0 },
};
} // namespace

TEST (EditorReview, WritesReviewPictures)
{

    quenmara::test::EditorRig rig;
    auto& p = *rig.processor;
    // A history to show in the recall dots: five cards, the fourth on show.
    while (p.deck.getHistoryPlace().size < 5)
        p.deck.drawNext();
    p.deck.stepBack();

    auto& editor = rig.open();
    editor.timerCallback();

    auto apply = [&] (const Look& look)
    {
        auto& page = look.delayPage ? Access::delayPageButton (editor) : Access::cardPageButton (editor);
        page.onClick();
        quenmara::test::setParameter (p, "sync", look.sync);
        quenmara::test::setParameter (p, "mode", look.mode);
        quenmara::test::setParameter (p, "invoke", look.invoke);
        quenmara::test::setParameter (p, "delayEnabled", look.delayEnabled);
    };

    for (const auto& [w, h] : { std::pair { 960, 740 }, std::pair { 1200, 925 }, std::pair { 1680, 1294 } })
    {
        editor.setSize (w, h);
        for (const auto& look : looks)
        {
            apply (look);
            const auto name = "editor-" + juce::String (w) + "-" + look.name;
            EXPECT_TRUE (keepPicture (snapshot (editor, 1.0f), name + ".png"));
            // The delay page at every size, and the Sortil page at the opening size, as a
            // screen of twice the density shows them.
            if (look.name == juce::String ("delay-bbd-free-invoke") || (w == 1200 && look.name == juce::String ("sortil-invoke-active")))
            {
                EXPECT_TRUE (keepPicture (snapshot (editor, 2.0f), name + "@2x.png"));
            }
        }
    }

    // The value bubble of a large knob while it is held.
    editor.setSize (1200, 925);
    apply (looks[0]);
    auto& fate = Access::fateKnob (editor);
    quenmara::test::setParameter (p, "fate", 42.0f);
    fate.mouseDown (quenmara::test::mouseEventFor (fate, quenmara::test::leftButton, false));
    EXPECT_TRUE (keepPicture (snapshot (editor, 1.0f), "editor-1200-fate-bubble.png"));
    fate.mouseUp (quenmara::test::mouseEventFor (fate, quenmara::test::leftButton, false));

    // A seed being typed beside the knob.
    auto& readout = Access::fateReadout (editor);
    readout.showEditor();
    ASSERT_NE (readout.getCurrentTextEditor(), nullptr);
    readout.getCurrentTextEditor()->insertTextAtCaret ("137");
    EXPECT_TRUE (keepPicture (snapshot (editor, 1.0f), "editor-1200-fate-entry.png"));
    EXPECT_TRUE (keepPicture (snapshot (editor, 2.0f), "editor-1200-fate-entry@2x.png"));
    readout.hideEditor (true);
}

TEST (EditorReview, WritesDialogAndMenuPictures)
{

    quenmara::test::EditorRig rig;
    quenmara::test::DesktopStandIn desktop;
    auto& p = *rig.processor;
    juce::String error;
    for (auto* name : { "Amber", "Brass Echoes", "Cedar", "Dusk 2", "Dusk 10" })
        ASSERT_TRUE (p.saveUserPreset (name, error)) << error;
    ASSERT_TRUE (p.loadUserPreset (p.getUserPresetDirectory().getChildFile ("Brass Echoes.qmpreset"), error)) << error;
    auto& editor = rig.open();
    editor.timerCallback();

    auto write = [&] (juce::Component& c, const juce::String& name)
    {
        EXPECT_TRUE (keepPicture (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), name + ".png"));
        EXPECT_TRUE (keepPicture (c.createComponentSnapshot (c.getLocalBounds(), true, 2.0f), name + "@2x.png"));
    };

    Access::logo (editor).onRightClick();
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    write (*desktop.dialogs[0].window, "dialog-about");

    Access::saveAsPresetButton (editor).onClick();
    ASSERT_EQ (desktop.dialogs.size(), 2u);
    write (*desktop.dialogs[1].window, "dialog-save-preset");
    desktop.dialogs.clear();

    // A question and a warning, as the editor shows them.
    write (*StyledAlertWindow::forMessageBox (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                                  .withTitle ("Replace preset?")
                                                  .withMessage ("A preset called \"Brass Echoes\" already exists. Replace it?")
                                                  .withButton ("Replace")
                                                  .withButton ("Cancel")
                                                  .withAssociatedComponent (&editor)),
           "dialog-replace-question");
    write (*StyledAlertWindow::forMessageBox (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                  .withTitle ("Quenmara")
                                                  .withMessage ("Could not import the deck:\nThe deck was loaded but could not be written to:\n"
                                                                + SortilDeck::getUserIdeasFile().getFullPathName())
                                                  .withButton ("OK")
                                                  .withAssociatedComponent (&editor)),
           "dialog-warning");

    // The file chooser shown where the desktop has none of its own, on a folder of decks.
    const auto decks = rig.home.getHome().getChildFile ("Decks");
    ASSERT_TRUE (decks.createDirectory());
    for (auto* name : { "Autumn.json", "Brass Echoes.json", "notes.txt" })
        ASSERT_TRUE (decks.getChildFile (name).replaceWithText ("{}"));
    ASSERT_TRUE (decks.getChildFile ("Old decks").createDirectory());
    {
        StyledFileChooser chooser ({ "Load a custom Quenmara deck", decks, "*.json",
                                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles });
        chooser.setSize (640, 480);
        auto* list = dynamic_cast<juce::ListBox*> (chooser.getBrowser().getDisplayComponent());
        ASSERT_NE (list, nullptr);
        EXPECT_TRUE (quenmara::test::dispatchMessagesUntil ([&] { return list->getModel()->getNumRows() == 3; }, 5000));
        list->updateContent();
        list->selectRow (1);
        write (chooser, "dialog-file-chooser");
    }

    auto& box = Access::presetBox (editor);
    box.showPopup();
    auto* presetMenu = quenmara::test::findMenuWindow();
    ASSERT_NE (presetMenu, nullptr);
    write (*presetMenu, "menu-presets");
    juce::PopupMenu::dismissAllActiveMenus();
    quenmara::test::dispatchPendingMessages();

    Access::editDeckButton (editor).onRightClick();
    auto* deckMenu = quenmara::test::findMenuWindow (&editor);
    ASSERT_NE (deckMenu, nullptr);
    write (*deckMenu, "menu-deck");
    EXPECT_TRUE (keepPicture (snapshot (editor, 1.0f), "editor-1200-deck-menu.png"));
    juce::PopupMenu::dismissAllActiveMenus();
    quenmara::test::dispatchPendingMessages();
}

TEST (EditorReview, WritesLongCardPictures)
{
    quenmara::test::EditorRig rig;
    auto& p = *rig.processor;
    const juce::String longCard ("Bounce the whole arrangement to one track, then print a second version with only the echoes "
                                 "left in; let that version choose the next verse, the drum fill and whoever is allowed to "
                                 "sing the last chorus alone tonight");
    juce::String error;
    ASSERT_TRUE (p.deck.loadJsonText (quenmara::test::deckText ({ { "C215", longCard } }), error, false)) << error;
    p.deck.drawNext();

    auto& editor = rig.open();
    editor.timerCallback();
    EXPECT_EQ (Access::cardDisplay (editor).getTooltip(), longCard);

    for (const auto& [w, h] : { std::pair { 960, 740 }, std::pair { 1200, 925 }, std::pair { 1680, 1294 } })
    {
        editor.setSize (w, h);
        EXPECT_TRUE (keepPicture (snapshot (editor, 1.0f), "editor-" + juce::String (w) + "-long-card.png"));
    }
}
