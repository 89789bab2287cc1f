// The editor may be closed while one of its dialogs, menus or the file chooser is
// still open; answering afterwards must do nothing, and certainly not crash.

#include "EditorBehaviourSupport.h"

using Access = EditorTestAccess;
using quenmara::test::click;
using quenmara::test::DesktopStandIn;
using quenmara::test::EditorRig;

namespace
{
// Everything an answer could change.
struct World
{
    std::vector<float> parameters;
    juce::String presetName;
    juce::StringPairArray presets;
    SortilDeck::Position position;
    SortilDeck::Source source;
    // The whole text of the file, and empty when there is none, as in the warning box case, which
    // moves the file away before the first snapshot.
    juce::String editableDeck;
    int backups;

    // Compares field by field, floats exactly, so any drift in a parameter counts as a change.
    bool operator== (const World&) const = default;
};

// Reads the processor and the disk but never the editor, so it can be called again once the editor
// is closed. The values follow the order of World's fields; a field added last and forgotten here
// would be zero or empty in both snapshots and compare equal.
World worldOf (QuenmaraAudioProcessor& p)
{
    return { quenmara::test::parameterValues (p),
             p.getCurrentPresetName(),
             quenmara::test::presetFilesOnDisk(),
             p.deck.getPosition(),
             p.deck.getSource(),
             SortilDeck::getUserIdeasFile().loadFileAsString(),
             SortilDeck::getUserIdeasFile().getSiblingFile ("Backups").getNumberOfChildFiles (juce::File::findFiles) };
}

// One way of leaving something open. The test closes the editor between the two calls, which is
// why `answer` is given no editor.
struct Case
{
    const char* what;
    // Opens the dialog and prepares everything its answer would act on.
    std::function<void (QuenmaraAudioProcessorEditor&, QuenmaraAudioProcessor&, DesktopStandIn&, const juce::File& home)> open;
    // Answers it, the editor gone.
    std::function<void (DesktopStandIn&, const juce::File& home)> answer;
};

juce::File aDeck (const juce::File& home)
{
    // Written on the first call only. The chooser cases call this in `open`, so the call in
    // `answer` just hands back the same path.
    const auto file = home.getChildFile ("valid.json");
    if (! file.existsAsFile())
        quenmara::test::saveOver (file, quenmara::test::deckText ({ { "v1", "Valid one" }, { "v2", "Valid two" } }));
    return file;
}

void savePreset (QuenmaraAudioProcessor& p, const char* name)
{
    // A failed ASSERT leaves only this helper; the calling case carries on.
    juce::String error;
    ASSERT_TRUE (p.saveUserPreset (name, error)) << error;
}

TEST (EditorDialogLifetime, AnsweringAfterTheEditorHasGoneDoesNothing)
{
    const Case cases[] {
        { "About box",
          [] (auto& e, auto&, auto&, auto&) { Access::logo (e).onRightClick(); },
          [] (auto& d, auto&) { d.dialogs.at (0).answer (0); } },
        { "preset name",
          [] (auto& e, auto&, auto&, auto&) { click (Access::saveAsPresetButton (e)); },
          [] (auto& d, auto&)
          {
              // No other step uses this name, so a preset saved by mistake would be a new one.
              d.dialogs.at (0).window->getTextEditor ("name")->setText ("Ghost");
              d.dialogs.at (0).answer (1);
          } },
        { "replace preset",
          [] (auto& e, auto& p, auto& d, auto&)
          {
              // The name must be taken already, or answering the name dialog would not lead to the
              // question whether to replace.
              savePreset (p, "Brass");
              click (Access::saveAsPresetButton (e));
              d.dialogs.at (0).window->getTextEditor ("name")->setText ("Brass");
              // Set after the save, so that an overwrite would have something new to write.
              quenmara::test::setNormalised (p, "mix", 0.91f);
              d.dialogs.at (0).answer (1);
              // The name dialog has been answered; removing it leaves the question as the one open
              // item the test counts.
              d.dialogs.clear();
          },
          [] (auto& d, auto&) { d.messageBoxes.at (0).press ("Replace"); } },
        { "delete preset",
          [] (auto& e, auto& p, auto&, auto&)
          {
              savePreset (p, "Brass");
              Access::presetBox (e).showPopup(); // reads the list again
              // The menu has to be gone, its messages included, before the button is clicked, so
              // that only the question is open when the editor closes.
              juce::PopupMenu::dismissAllActiveMenus();
              quenmara::test::dispatchPendingMessages();
              click (Access::deletePresetButton (e));
          },
          [] (auto& d, auto&) { d.messageBoxes.at (0).press ("Delete"); } },
        { "warning box",
          [] (auto& e, auto&, auto&, auto&)
          {
              SortilDeck::getUserIdeasFile().moveFileTo (SortilDeck::getUserIdeasFile().getSiblingFile ("moved.json"));
              Access::reloadDeckButton (e).onClick();
          },
          [] (auto& d, auto&) { d.messageBoxes.at (0).press ("OK"); } },
        { "custom deck chooser",
          [] (auto& e, auto&, auto&, auto& home)
          {
              aDeck (home);
              Access::reloadDeckButton (e).onRightClick();
          },
          [] (auto& d, auto& home) { d.fileChoices.at (0).onResult (aDeck (home)); } },
        { "import chooser",
          [] (auto& e, auto&, auto&, auto& home)
          {
              aDeck (home);
              Access::chooseDeckMenuItem (e, 6);
          },
          [] (auto& d, auto& home) { d.fileChoices.at (0).onResult (aDeck (home)); } },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh rig. The desktop is declared after it and so is destroyed first,
        // along with what it still holds.
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();
        c.open (editor, p, desktop, rig.home.getHome());
        // Exactly one item across the three lists; the answers index with at (0), which throws on
        // an empty list.
        ASSERT_EQ (desktop.dialogs.size() + desktop.messageBoxes.size() + desktop.fileChoices.size(), 1u) << c.what;

        // Taken after `open`, which itself saves presets or moves files; only what the answer does
        // may count.
        const auto before = worldOf (p);
        rig.close();
        c.answer (desktop, rig.home.getHome());
        // Work the answer has posted for later must run before the comparison.
        quenmara::test::dispatchPendingMessages();

        EXPECT_TRUE (worldOf (p) == before) << c.what;
        // Answered items stay in their lists, so the count is still one; two would mean that the
        // answer opened something further.
        EXPECT_EQ (desktop.dialogs.size() + desktop.messageBoxes.size() + desktop.fileChoices.size(), 1u) << c.what;
        EXPECT_TRUE (desktop.revealed.empty() && desktop.webPages.empty() && desktop.documentsOpened.empty()) << c.what;
    }
}

TEST (EditorDialogLifetime, MenusOpenWhenTheEditorClosesGoQuietly)
{
    for (const bool deckMenu : { true, false })
    {
        EditorRig rig;
        DesktopStandIn desktop;
        auto& p = *rig.processor;
        auto& editor = rig.open();

        // The deck menu lies over the editor; the preset menu is a window of its own.
        if (deckMenu)
            quenmara::test::rightClick (Access::editDeckButton (editor));
        else
            Access::presetBox (editor).showPopup();
        ASSERT_NE (quenmara::test::findMenuWindow (deckMenu ? &editor : nullptr), nullptr);
        const auto before = worldOf (p);

        rig.close();
        // Dismissed only now, so that whatever the menu reports on closing arrives with the editor
        // gone.
        juce::PopupMenu::dismissAllActiveMenus();
        quenmara::test::dispatchPendingMessages();

        EXPECT_EQ (quenmara::test::findMenuWindow(), nullptr) << deckMenu;
        EXPECT_TRUE (worldOf (p) == before) << deckMenu;
        EXPECT_TRUE (desktop.revealed.empty() && desktop.webPages.empty() && desktop.fileChoices.empty()) << deckMenu;
    }
}
} // namespace
