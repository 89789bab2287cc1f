#include "EditorDialogs.h"

#include <cmath>

#include "style/TextWrap.h"

namespace quenmara::detail
{
void DialogMessage::setMessage (const juce::String& message, const juce::Font& messageFont)
{
    // As much as JUCE's own alert windows show: a message of any length must not
    // make a window taller than the screen takes.
    constexpr int longestMessage = 2048;

    font = messageFont;
    lines = quenmara::textwrap::messageLines (message.substring (0, longestMessage), font, maxWidth);
    // A little air between lines: dialogs are read, not glanced at.
    lineHeight = (int) std::ceil (font.getHeight() * 1.3f);

    float widest = 0.0f;
    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidthFloat (line));

    setTitle (message);
    setSize ((int) std::ceil (widest) + 2, lineHeight * lines.size());
}

void DialogMessage::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (font);
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], 0, i * lineHeight, getWidth(), lineHeight, juce::Justification::centredLeft, false);
}

std::unique_ptr<juce::AccessibilityHandler> DialogMessage::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

FileBrowserParts::FileBrowserParts (const quenmara::editor::FileRequest& request)
    : filter (request.pattern.isNotEmpty() ? request.pattern : juce::String ("*"), {}, {}),
      browser (request.flags, request.startFolder, &filter, nullptr)
{
}
} // namespace quenmara::detail

//==============================================================================
StyledAlertWindow::StyledAlertWindow (const juce::String& title, const juce::String& message, juce::Component* owner,
                                      juce::MessageBoxIconType icon)
    : juce::AlertWindow (title, {}, icon, owner)
{
    setLookAndFeel (&look);
    setDescription (message);

    // JUCE would lay the message out itself, one long line balanced into pieces,
    // which leaves a word alone on a line and cuts paths anywhere.
    if (message.isNotEmpty())
    {
        messageText.setMessage (message, look.getAlertWindowMessageFont());
        addCustomComponent (&messageText);
    }
}

void StyledAlertWindow::childrenChanged()
{
    juce::AlertWindow::childrenChanged();

    // JUCE gives its buttons the first place in the focus order, so the window's
    // focus went to a button: typing went nowhere and Return answered with the text
    // unchanged. A field of the same order comes first, as it sits above them, and
    // takes the focus with its text selected, ready to be typed over.
    for (auto* child : getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->getExplicitFocusOrder() == 0)
            field->setExplicitFocusOrder (1);
}

std::unique_ptr<StyledAlertWindow> StyledAlertWindow::forMessageBox (const juce::MessageBoxOptions& options)
{
    auto window = std::make_unique<StyledAlertWindow> (options.getTitle(), options.getMessage(),
                                                       options.getAssociatedComponent(), options.getIconType());

    const auto numButtons = juce::jlimit (1, 3, options.getNumButtons());
    const auto text = [&] (int index) { return options.getButtonText (index); };
    const auto initial = [&] (int index) { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text (index)[0]), 0, 0); };
    const auto secondInitial = initial (1) == initial (0) ? juce::KeyPress() : initial (1);
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);

    if (numButtons == 1)
    {
        window->addButton (text (0), 0, escape, enter);
    }
    else if (numButtons == 2)
    {
        window->addButton (text (0), 1, enter, initial (0));
        window->addButton (text (1), 0, escape, secondInitial);
    }
    else
    {
        window->addButton (text (0), 1, initial (0));
        window->addButton (text (1), 2, secondInitial);
        window->addButton (text (2), 0, escape);
    }

    return window;
}

void StyledAlertWindow::childBoundsChanged (juce::Component* child)
{
    juce::AlertWindow::childBoundsChanged (child);

    // JUCE sets the buttons 5 % of the height above the bottom: in a tall box that is
    // more than the room it leaves under the message, and they would cover its end.
    if (auto* button = dynamic_cast<juce::TextButton*> (child))
        if (const auto y = getHeight() - buttonBottomMargin - button->getHeight(); button->getY() != y)
            button->setTopLeftPosition (button->getX(), y);
}

//==============================================================================
AboutBox::AboutBox (juce::Component& editor)
    : StyledAlertWindow ("About Quenmara", {}, &editor)
{
    buttonBottomMargin = margin;
    setDescription (message());
    addButton ("Close", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const auto onScreen = editor.getScreenBounds();
    const auto size = sizeFor (onScreen.getWidth(), onScreen.getHeight());
    centreAroundComponent (&editor, size.x, size.y);

    // The window may already have had this size, which would not call resized().
    resized();
}

juce::String AboutBox::message()
{
    return juce::String ("Quenmara v") + JucePlugin_VersionString + " - A small machine for deliberate uncertainty."
           "\n\nQuenmara was built on a suspicion: chaos is not the opposite of order, but one of its raw materials. "
           "Love is a valid signal, life is an improvisation and the universe is stranger than we can possibly suppose."
           "\n\nFATE is repeatable. CHAOS is bounded. The card is not a command. It is a door."
           "\n\nAsk nothing of the Sortil you are unwilling to hear."
           "\n\nDesigned and built by Corvanthe Audio: the delay and its bucket-brigade character, the FATE roll, "
           "the cards of the factory deck and the Deck Builder."
           "\n\nQuenmara is an independent work. It is not affiliated with, endorsed by or connected to any other "
           "maker, brand or trademark, and its cards are prompts, not advice."
           "\n\nCorvanthe Audio, 2026";
}

juce::Point<int> AboutBox::sizeFor (int editorWidth, int editorHeight)
{
    return { juce::jmin (juce::jmax (editorWidth, 500) - 80, 620), juce::jmin (juce::jmax (editorHeight, 440) - 80, 520) };
}

void AboutBox::resized()
{
    auto& lf = getLookAndFeel();
    const auto colour = findColour (juce::AlertWindow::textColourId);

    // The look draws the text from 30 units down, above the button row.
    constexpr int textTop = 30;
    const auto buttonHeight = lf.getAlertWindowButtonHeight();
    const auto buttonTop = getHeight() - margin - buttonHeight;
    const auto textWidth = (float) juce::jmax (0, getWidth() - 2 * margin);
    const auto textHeight = (float) (buttonTop - textTop - margin / 2);

    // The text keeps the look's message font while it fits, and only gets smaller
    // where it would otherwise run into the button.
    const auto messageFont = lf.getAlertWindowMessageFont();
    for (auto height = messageFont.getHeight();; height -= 0.5f)
    {
        juce::AttributedString content;
        content.setJustification (juce::Justification::centredTop);
        content.append (getName(), lf.getAlertWindowTitleFont(), colour);
        content.append ("\n\n" + message(), messageFont.withHeight (height), colour);
        layout.createLayout (content, textWidth);

        if (layout.getHeight() <= textHeight || height <= 10.0f)
            break;
    }

    // Centred in the space above the button.
    messageArea = juce::Rectangle<float> ((float) margin, (float) textTop, textWidth, textHeight)
                   .withSizeKeepingCentre (textWidth, juce::jmin (textHeight, layout.getHeight()));

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setTopLeftPosition ((getWidth() - button->getWidth()) / 2, buttonTop);
}

void AboutBox::paint (juce::Graphics& g)
{
    // The look draws the box; the text goes where this box has room for it.
    juce::TextLayout noText;
    getLookAndFeel().drawAlertBox (g, *this, getLocalBounds().reduced (margin), noText);
    layout.draw (g, messageArea);
}

//==============================================================================
StyledFileChooser::StyledFileChooser (const quenmara::editor::FileRequest& request)
    : quenmara::detail::FileBrowserParts (request),
      juce::FileChooserDialogBox (request.title, {}, browser,
                                  (request.flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
                                  look.findColour (juce::ResizableWindow::backgroundColourId))
{
    setLookAndFeel (&look);
}

void StyledFileChooser::show (std::unique_ptr<StyledFileChooser> chooser, std::function<void (const juce::File&)> onResult)
{
    chooser->centreWithDefaultSize (nullptr);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (juce::Desktop::getMousePosition()))
        chooser->setCentrePosition (display->userArea.getCentre());

    juce::Component::SafePointer<StyledFileChooser> shown (chooser.get());
    auto onClosed = [shown, onResult = std::move (onResult)] (int result)
    {
        if (onResult)
            onResult (result != 0 && shown != nullptr ? shown->browser.getSelectedFile (0) : juce::File());
    };

    // The modal manager owns it from here and deletes it once the callback has run.
    chooser.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), true);
}
