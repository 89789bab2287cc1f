#include "EditorDialogs.h"

StyledAlertWindow::StyledAlertWindow (const juce::String& title, const juce::String& message, juce::Component* owner,
                                      juce::MessageBoxIconType icon)
    : juce::AlertWindow (title, message, icon, owner)
{
    setLookAndFeel (&look);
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

//==============================================================================
AboutBox::AboutBox (juce::Component& editor)
    : StyledAlertWindow ("About Quenmara", message(), &editor)
{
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
