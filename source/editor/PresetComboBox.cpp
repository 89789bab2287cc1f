#include "PresetComboBox.h"

#include "style/LookDrawing.h"

namespace
{
float markWidth (const juce::Font& font)
{
    return font.getStringWidthFloat (PresetComboBox::modifiedMarkText);
}
} // namespace

void PresetComboBox::showPopup()
{
    if (onBeforePopup != nullptr)
        onBeforePopup();

    juce::ComboBox::showPopup();
}

void PresetComboBox::setModifiedMark (bool shouldShow)
{
    if (modifiedMark == shouldShow)
        return;

    modifiedMark = shouldShow;
    // A screen reader reads the name; the mark it cannot see is told in words.
    setDescription (shouldShow ? "modified" : "");
    makeRoomForMark();
    repaint();
}

juce::String PresetComboBox::getShownText() const
{
    return nameOnShow() + (modifiedMark ? juce::String (modifiedMarkText) : juce::String());
}

juce::String PresetComboBox::nameOnShow() const
{
    // An empty label shows the text for no selection in its place.
    return getText().isNotEmpty() ? getText() : getTextWhenNothingSelected();
}

juce::Label* PresetComboBox::findTextLabel() const
{
    // The combo box's one child; the look-and-feel makes it afresh when it changes.
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;
    return nullptr;
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    makeRoomForMark();
}

void PresetComboBox::makeRoomForMark()
{
    // The mark needs room of its own: a long name is squeezed into what is left beside
    // it rather than drawn under it. The room comes out of the label's inner border,
    // since the label's own edge is where the combo box draws its arrow.
    auto* textLabel = findTextLabel();
    if (textLabel == nullptr)
        return;

    if (textLabel != labelWithRoom.getComponent()) // the look-and-feel made a fresh one
    {
        labelWithRoom = textLabel;
        roomMade = 0;
    }

    const auto room = modifiedMark ? juce::roundToInt (std::ceil (markWidth (textLabel->getFont()))) : 0;
    auto border = textLabel->getBorderSize();
    border.setRight (border.getRight() - roomMade + room);
    textLabel->setBorderSize (border);
    roomMade = room;
}

void PresetComboBox::paintOverChildren (juce::Graphics& g)
{
    auto* textLabel = findTextLabel();
    if (! modifiedMark || textLabel == nullptr)
        return;

    const auto font = textLabel->getFont();
    const auto textArea = textLabel->getBorderSize().subtractedFrom (textLabel->getBounds()).toFloat();
    // The name as the label draws it: at its width, or squeezed into the room it has.
    const auto nameWidth = juce::jmin (font.getStringWidthFloat (nameOnShow()), textArea.getWidth());
    const juce::Rectangle<float> markArea (textArea.getX() + nameWidth, textArea.getY(), markWidth (font) + 1.0f,
                                           textArea.getHeight());

    // The lamp's amber: the mark tells of a state, like the console's lamps do.
    g.setColour (juce::Colour (quenmara::look::Palette::amberRgb));
    g.setFont (font);
    g.drawText (modifiedMarkText, markArea, juce::Justification::centredLeft, false);
}
