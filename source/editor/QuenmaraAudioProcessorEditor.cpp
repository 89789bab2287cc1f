#include "QuenmaraAudioProcessorEditor.h"

#include "ScreenOrderTraverser.h"
#include "persistence/EditorSettings.h"

namespace
{
constexpr juce::uint32 backgroundArgb = 0xff050505;
constexpr int tooltipDelayMs = 900;
} // namespace

QuenmaraAudioProcessorEditor::QuenmaraAudioProcessorEditor (QuenmaraAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      frame (p, *this),
      cardPanel (p, *this),
      largeKnobs (p, *this),
      delayPage (p, *this),
      presetBar (p, *this),
      tooltipWindow (this, tooltipDelayMs)
{
    // Read before the limits are set: setting them resizes this still empty editor to
    // the minimum at once, and resized() stores that size in the plug-in state.
    const auto openingSize = quenmara::getOpeningEditorSize (audioProcessor.getSavedEditorWidth());

    // Added before the look is set, so that every control inherits it as it is set:
    // controls that build pieces of their own (a knob's text box, say) build them anew
    // with it.
    for (auto* part : parts())
        addAndMakeVisible (part);

    setOpaque (true);
    setLookAndFeel (&editorLookAndFeel);
    tooltipWindow.setLookAndFeel (&editorLookAndFeel);

    setResizable (true, true);
    setResizeLimits (quenmara::minEditorWidth, quenmara::minEditorHeight, quenmara::maxEditorWidth, quenmara::maxEditorHeight);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (quenmara::skinWidth) / quenmara::skinHeight);

    setSize (openingSize.width, openingSize.height);

    // Screen readers and keyboard users: every control has a name to be announced by
    // (the tooltips are read as help), and Tab reaches every one of them.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // A new window always opens on the Sortil page.
    frame.onPageChosen = [this] (ConsolePage page) { showPage (page); };
    showPage (ConsolePage::sortil);

    startTimer (timerIntervalMs);
}

QuenmaraAudioProcessorEditor::~QuenmaraAudioProcessorEditor()
{
    stopTimer();

    const auto size = quenmara::clampEditorSize (getWidth(), getHeight());
    audioProcessor.setSavedEditorSize (size.width, size.height);
    quenmara::rememberEditorSize (size);

    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

std::vector<EditorPart*> QuenmaraAudioProcessorEditor::parts()
{
    return { &frame, &cardPanel, &largeKnobs, &delayPage, &presetBar };
}

//==============================================================================
void QuenmaraAudioProcessorEditor::resized()
{
    audioProcessor.setSavedEditorSize (getWidth(), getHeight());

    // Every part is a layer of the whole window and places its controls by the skin.
    for (auto* part : parts())
        part->setBounds (getLocalBounds());
}

void QuenmaraAudioProcessorEditor::showPage (ConsolePage page)
{
    showingDelayPage = page == ConsolePage::delay;
    frame.showPage (page);
    cardPanel.showCard (! showingDelayPage);
    delayPage.setVisible (showingDelayPage);
    repaint();
}

void QuenmaraAudioProcessorEditor::timerCallback()
{
    for (auto* part : parts())
        part->refresh();
}

void QuenmaraAudioProcessorEditor::showAboutBox()
{
    quenmara::editor::showDialog (std::make_unique<AboutBox> (*this), nullptr);
}

void QuenmaraAudioProcessorEditor::drawCard()
{
    // With INVOKE on FATE steps on as well, even when the deck had nothing to draw.
    audioProcessor.drawNextSortil();
    updateSortilDisplay (true);
}

void QuenmaraAudioProcessorEditor::copyLinkedTime (GlowSlider& from, GlowSlider& to)
{
    if (! isOn (linkButton) || syncingLinkedControls)
        return;

    // Sent synchronously, so that the other side's attachment passes the value on at
    // once; the guard keeps that side from copying it straight back.
    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    to.setValue (from.getValue(), juce::sendNotificationSync);
}

void QuenmaraAudioProcessorEditor::copyLinkedDivision (juce::ComboBox& from, juce::ComboBox& to)
{
    if (! isOn (linkButton) || syncingLinkedControls)
        return;

    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    to.setSelectedId (from.getSelectedId(), juce::sendNotificationSync);
}

void QuenmaraAudioProcessorEditor::syncLinkedControlsFromLeft()
{
    if (! isOn (linkButton) || syncingLinkedControls)
        return;

    // Only the pair SYNC makes audible: the other keeps its own setting for when
    // SYNC is switched back.
    const juce::ScopedValueSetter<bool> copying (syncingLinkedControls, true);
    if (isOn (syncButton))
        divisionRBox.setSelectedId (divisionLBox.getSelectedId(), juce::sendNotificationSync);
    else
        timeRKnob.setValue (timeLKnob.getValue(), juce::sendNotificationSync);
}

//==============================================================================
void QuenmaraAudioProcessorEditor::refreshPresetList()
{
    presetFiles = audioProcessor.getUserPresets();
    shownPresetName = audioProcessor.getCurrentPresetName();

    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem ("INIT  (default settings)", initPresetId);
    if (! presetFiles.isEmpty())
        presetBox.addSectionHeading ("User presets");
    for (int i = 0; i < presetFiles.size(); ++i)
        if (const auto name = presetFiles.getReference (i).getFileNameWithoutExtension(); name.isNotEmpty())
            presetBox.addItem (name, firstPresetId + i);
    presetBox.addSeparator();
    presetBox.addItem ("Show presets folder...", showPresetsFolderId);

    juce::File current;
    if (shownPresetName.isNotEmpty())
    {
        for (int i = 0; i < presetFiles.size(); ++i)
            if (presetFiles.getReference (i).getFileNameWithoutExtension() == shownPresetName)
            {
                current = presetFiles.getReference (i);
                presetBox.setSelectedId (firstPresetId + i, juce::dontSendNotification);
                break;
            }

        // A preset renamed or deleted outside the plug-in still shows its name.
        if (current == juce::File())
            presetBox.setText (shownPresetName, juce::dontSendNotification);
    }
    else
    {
        presetBox.setSelectedId (initPresetId, juce::dontSendNotification);
    }

    // A combo box only reports a choice that differs from its selection, yet choosing
    // INIT again should still reset, and the preset on show again reload it (undoing
    // the tweaks since). The selected item therefore acts by itself when chosen.
    if (const auto selectedId = presetBox.getSelectedId(); selectedId != 0)
        for (juce::PopupMenu::MenuItemIterator it (*presetBox.getRootMenu()); it.next();)
            if (auto& item = it.getItem(); item.itemID == selectedId)
                item.action = [safeThis = SafePointer (this), selectedId]
                {
                    if (safeThis != nullptr)
                        safeThis->presetChosen (selectedId);
                };

    deletePresetButton.setEnabled (current.existsAsFile());
}

void QuenmaraAudioProcessorEditor::presetChosen (int itemId)
{
    if (itemId == showPresetsFolderId)
    {
        const auto folder = audioProcessor.getUserPresetDirectory();
        folder.createDirectory();
        quenmara::editor::revealToUser (folder);
    }
    else if (itemId == initPresetId)
    {
        // Every parameter to its default as host gestures; FATE is not rolled.
        audioProcessor.resetToDefaults();
    }
    else if (const auto index = itemId - firstPresetId; juce::isPositiveAndBelow (index, presetFiles.size()))
    {
        juce::String error;
        if (! audioProcessor.loadUserPreset (presetFiles[index], error))
            showDeckError (error);
    }

    refreshPresetList();
}

void QuenmaraAudioProcessorEditor::loadPresetAtOffset (int offset)
{
    presetFiles = audioProcessor.getUserPresets();
    if (presetFiles.isEmpty())
        return;

    const auto currentName = audioProcessor.getCurrentPresetName();
    int current = -1;
    for (int i = 0; i < presetFiles.size() && current < 0; ++i)
        if (presetFiles.getReference (i).getFileNameWithoutExtension() == currentName)
            current = i;

    const auto n = presetFiles.size();
    const auto index = current < 0 ? (offset < 1 ? n - 1 : 0) : ((current + offset) % n + n) % n;

    juce::String error;
    if (! audioProcessor.loadUserPreset (presetFiles[index], error))
        showDeckError (error);

    refreshPresetList();
}

void QuenmaraAudioProcessorEditor::savePreset (bool saveAs)
{
    const auto current = audioProcessor.getCurrentPresetName();

    if (! saveAs && current.isNotEmpty())
    {
        for (const auto& file : presetFiles)
        {
            if (file.getFileNameWithoutExtension() == current && file.existsAsFile())
            {
                juce::String error;
                if (! audioProcessor.saveUserPreset (current, error))
                    showDeckError (error);
                refreshPresetList();
                return;
            }
        }
    }

    // No preset on show, or its file has gone: SAVE asks for a name like SAVE AS.
    askPresetNameAndSave (current.isNotEmpty() ? current : juce::String ("New Preset"));
}

void QuenmaraAudioProcessorEditor::askPresetNameAndSave (const juce::String& initialName)
{
    auto window = std::make_unique<StyledAlertWindow> ("Save Quenmara preset", "Saved to Documents/Corvanthe Audio/Quenmara/Presets", this);
    window->addTextEditor ("name", initialName, "Preset name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog is still there while its callback runs, and deleted right after.
    auto onResult = [safeThis = SafePointer (this), dialog = SafePointer<juce::AlertWindow> (window.get())] (int result)
    {
        if (safeThis != nullptr && dialog != nullptr && result == 1)
            safeThis->savePresetNamed (dialog->getTextEditorContents ("name"));
    };
    quenmara::editor::showDialog (std::move (window), std::move (onResult));
}

void QuenmaraAudioProcessorEditor::savePresetNamed (const juce::String& typedName)
{
    const auto name = audioProcessor.sanitisePresetName (typedName);
    if (name.isEmpty())
        return;

    auto save = [this, name]
    {
        juce::String error;
        if (! audioProcessor.saveUserPreset (name, error))
            showDeckError (error);
        refreshPresetList();
    };

    if (! quenmara::childFileNamed (audioProcessor.getUserPresetDirectory(), name + ".qmpreset").existsAsFile())
    {
        save();
        return;
    }

    askToConfirm ("Replace preset?", "A preset called \"" + name + "\" already exists. Replace it?", "Replace",
                  [name] (QuenmaraAudioProcessorEditor& editor)
                  {
                      juce::String error;
                      if (! editor.audioProcessor.saveUserPreset (name, error))
                          editor.showDeckError (error);
                      editor.refreshPresetList();
                  });
}

void QuenmaraAudioProcessorEditor::deleteCurrentPreset()
{
    const auto current = audioProcessor.getCurrentPresetName();
    juce::File file;
    for (const auto& f : presetFiles)
        if (f.getFileNameWithoutExtension() == current)
        {
            file = f;
            break;
        }

    if (current.isEmpty() || ! file.existsAsFile())
        return;

    askToConfirm ("Delete preset?", "Move \"" + file.getFileNameWithoutExtension() + "\" to the trash?", "Delete",
                  [file] (QuenmaraAudioProcessorEditor& editor)
                  {
                      // Only ever a preset of the preset folder, moved to the trash;
                      // nothing is deleted outright.
                      juce::String error;
                      if (! editor.audioProcessor.deleteUserPreset (file, error))
                          editor.showDeckError ("Could not delete the preset:\n" + file.getFullPathName());
                      editor.refreshPresetList();
                  });
}

void QuenmaraAudioProcessorEditor::askToConfirm (const juce::String& title, const juce::String& question,
                                                 const juce::String& actionButton,
                                                 std::function<void (QuenmaraAudioProcessorEditor&)> onConfirmed)
{
    // The answer may come after the editor has closed; then it does nothing.
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::QuestionIcon)
                        .withTitle (title)
                        .withMessage (question)
                        .withButton (actionButton)
                        .withButton ("Cancel")
                        .withAssociatedComponent (this),
                    [safeThis = SafePointer (this), onConfirmed = std::move (onConfirmed)] (int result)
                    {
                        if (safeThis != nullptr && result == 1)
                            onConfirmed (*safeThis);
                    });
}

void QuenmaraAudioProcessorEditor::showDeckError (const juce::String& message)
{
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                        .withTitle ("Quenmara")
                        .withMessage (message)
                        .withButton ("OK")
                        .withAssociatedComponent (this));
}

//==============================================================================
void QuenmaraAudioProcessorEditor::reloadEditableDeck()
{
    const auto userFile = SortilDeck::getUserIdeasFile();

    juce::String error;
    bool ok = false;
    if (userFile.existsAsFile())
        ok = audioProcessor.deck.loadFromFile (userFile, error, true, false);
    else
        error = "The user ideas JSON file does not exist.";

    if (! ok)
        showDeckError ("Could not reload the default deck:\n" + error);

    updateSortilDisplay (true);
}

void QuenmaraAudioProcessorEditor::openDeckBuilder()
{
    juce::String error;
    if (! audioProcessor.openDeckBuilder (error))
        showDeckError (error);
}

juce::PopupMenu QuenmaraAudioProcessorEditor::createEditDeckMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (audioProcessor.deck.getSource().isCustom ? "Custom deck active" : "Editable deck active");
    menu.addItem (DeckMenu::openDeckBuilder, "Open Deck Builder");
    menu.addItem (DeckMenu::showDeckFile, "Show deck file");
    menu.addItem (DeckMenu::showDeckBuilderFolder, "Show Deck Builder folder");
    menu.addItem (DeckMenu::loadCustomDeck, "Load a custom deck (this instance only)...");
    menu.addItem (DeckMenu::importDeck, "Import a deck as my default deck...");
    menu.addSeparator();
    menu.addItem (DeckMenu::deckPage, "Quenmara deck page (web)");
    return menu;
}

void QuenmaraAudioProcessorEditor::showEditDeckMenu()
{
    auto menu = createEditDeckMenu();
    menu.setLookAndFeel (&editorLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editDeckButton).withParentComponent (this),
                        [safeThis = SafePointer (this)] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->deckMenuItemChosen (result);
                        });
}

void QuenmaraAudioProcessorEditor::deckMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case DeckMenu::openDeckBuilder:
            openDeckBuilder();
            break;

        case DeckMenu::showDeckFile:
        {
            // Always the editable deck, also while a custom deck is in use.
            const auto userFile = SortilDeck::getUserIdeasFile();
            quenmara::editor::revealToUser (userFile.existsAsFile() ? userFile : userFile.getParentDirectory());
            break;
        }

        case DeckMenu::showDeckBuilderFolder:
            quenmara::editor::revealToUser (quenmara::deckbuilder::getFolder());
            break;

        case DeckMenu::loadCustomDeck:
            chooseCustomDeck (false);
            break;

        case DeckMenu::deckPage:
            quenmara::editor::openInBrowser (juce::URL (deckPageAddress));
            break;

        case DeckMenu::importDeck:
            chooseCustomDeck (true);
            break;

        default:
            break;
    }
}

void QuenmaraAudioProcessorEditor::chooseCustomDeck (bool importAsDefault)
{
    auto start = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
    if (! start.isDirectory())
        start = SortilDeck::getUserIdeasFile().getParentDirectory();

    const quenmara::editor::FileRequest request {
        importAsDefault ? "Import a deck as your default Quenmara deck" : "Load a custom Quenmara deck",
        start,
        "*.json",
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
    };

    // A new chooser replaces (and closes) one still open.
    customDeckChooser = quenmara::editor::chooseFile (request, [safeThis = SafePointer (this), importAsDefault] (const juce::File& file)
    {
        if (safeThis != nullptr)
            safeThis->deckFileChosen (file, importAsDefault);
    });
}

void QuenmaraAudioProcessorEditor::deckFileChosen (const juce::File& file, bool importAsDefault)
{
    if (file == juce::File())
        return; // cancelled

    juce::String error;
    const auto ok = importAsDefault ? importDeck (file, error) : loadCustomDeck (file, error);
    if (! ok && error.isNotEmpty())
        showDeckError ((importAsDefault ? "Could not import the deck:\n" : "Could not load the custom deck:\n") + error);

    // Also after an import that could not be written: its cards are in use all the same.
    updateSortilDisplay (true);
}

bool QuenmaraAudioProcessorEditor::importDeck (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "The selected deck does not exist.";
        return false;
    }

    // Any extension will do: the content decides.
    const auto text = file.loadFileAsString();
    if (! audioProcessor.deck.loadJsonText (text, error, false))
        return false;

    // Between another instance's reading of the file and its merge written back, the
    // import would be lost: they take turns (and after a wait with no turn, it goes ahead).
    const auto userFile = SortilDeck::getUserIdeasFile();
    const SortilDeck::FileTurn turn (userFile);
    if (userFile.existsAsFile())
    {
        // A failed backup does not stop the import; a backup cut short by a full disk is
        // no backup, so it is written whole or not at all.
        const auto backups = userFile.getParentDirectory().getChildFile ("Backups");
        if (backups.createDirectory().wasOk())
            quenmara::copyFileAtomically (userFile, backupFileFor (backups, juce::Time::getCurrentTime()));
    }

    // Written whole or not at all: every instance reads this file, and a half-written
    // deck would be refused by all of them.
    userFile.getParentDirectory().createDirectory();
    const auto written = quenmara::replaceFileAtomically (userFile, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\n");
    });

    if (! written)
    {
        error = "The deck was loaded but could not be written to:\n" + userFile.getFullPathName();
        return false;
    }

    audioProcessor.deck.adoptSource (userFile, false);
    return true;
}

bool QuenmaraAudioProcessorEditor::loadCustomDeck (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "The selected custom deck does not exist.";
        return false;
    }

    if (! file.hasFileExtension ("json"))
    {
        error = "Please select a JSON deck file.";
        return false;
    }

    return audioProcessor.deck.loadFromFile (file, error, false, true);
}

void QuenmaraAudioProcessorEditor::rebuildScaledSkin()
{
    const auto w = juce::roundToInt ((float) getWidth() * pendingSkinScale);
    const auto h = juce::roundToInt ((float) getHeight() * pendingSkinScale);
    if (w <= 0 || h <= 0 || ! skinImage.isValid())
        return;

    scaledSkinImage = (skinImage.getWidth() == w && skinImage.getHeight() == h)
                          ? skinImage
                          : skinImage.rescaled (w, h, juce::Graphics::highResamplingQuality);
    scaledSkinScale = pendingSkinScale;
    repaint();
}

bool QuenmaraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The card display is a plain component: Return or Space on it is its click.
    if (cardDisplay.hasKeyboardFocus (false)
        && (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey))
    {
        if (cardDisplay.onClick != nullptr)
            cardDisplay.onClick();
        return true;
    }

    return false;
}

//==============================================================================
=======
void QuenmaraAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Seen only where the skin picture is missing.
    g.fillAll (juce::Colour (backgroundArgb));
}

std::unique_ptr<juce::ComponentTraverser> QuenmaraAudioProcessorEditor::createFocusTraverser()
{
    return std::make_unique<ScreenOrderTraverser> (ScreenOrderTraverser::Purpose::accessibility);
}

std::unique_ptr<juce::ComponentTraverser> QuenmaraAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ScreenOrderTraverser> (ScreenOrderTraverser::Purpose::keyboard);
}
