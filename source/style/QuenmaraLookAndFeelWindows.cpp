// The look of what opens around the console: dialogs, the file chooser and the
// window's resize corner.

#include "QuenmaraLookAndFeel.h"

#include "LookDrawing.h"
#include "SortilDisplay.h"

using namespace quenmara::look;

namespace
{
// The first line of a dialog's title starts this far down.
constexpr float alertHeaderTop = 22.0f;
constexpr float emblemSize = 28.0f;
constexpr float emblemGap = 12.0f;

juce::String emblemGlyph (juce::MessageBoxIconType type)
{
    switch (type)
    {
        case juce::MessageBoxIconType::WarningIcon: return "!";
        case juce::MessageBoxIconType::InfoIcon: return "i";
        case juce::MessageBoxIconType::QuestionIcon: return "?";
        case juce::MessageBoxIconType::NoIcon: break;
    }
    return {};
}

// An engraved diamond with the box's sign in it: a question in bronze, a warning
// in bright gold over a faint amber glow.
void drawAlertEmblem (juce::Graphics& g, juce::MessageBoxIconType type, juce::Point<float> centre)
{
    const auto warning = type == juce::MessageBoxIconType::WarningIcon;
    const auto half = 0.5f * emblemSize;

    if (warning)
        fillRadialGlow (g, centre, emblemSize, 0x40ffb84a, 0x1affb84a, 0x00ffb84a);

    const auto diamond = diamondPath (centre, half);
    g.setColour (juce::Colour (Palette::nearBlack));
    g.fillPath (diamond);
    g.setColour (juce::Colour (warning ? Palette::brightGold : Palette::bronze));
    g.strokePath (diamond, juce::PathStrokeType (1.4f));

    g.setColour (juce::Colour (Palette::brightGold));
    g.setFont (QuenmaraLookAndFeel::serif (0.55f * emblemSize, true));
    g.drawText (emblemGlyph (type), juce::Rectangle<float> (emblemSize, emblemSize).withCentre (centre).translated (0.0f, 1.0f),
                juce::Justification::centred, false);
}

// A hairline that fades out towards both ends, with the card display's diamond.
void drawAlertRule (juce::Graphics& g, float left, float right, float y)
{
    if (right - left < 2.0f)
        return;

    const auto strong = juce::Colour (0x9ec69037);
    juce::ColourGradient grad (strong.withAlpha (0.0f), left, y, strong.withAlpha (0.0f), right, y, false);
    grad.addColour (0.5, strong);
    g.setGradientFill (grad);
    g.fillRect (juce::Rectangle<float> (left, y - 0.5f, right - left, 1.0f));

    drawDiamond (g, { 0.5f * (left + right), y }, 3.5f, 0.8f);
}

// A folder or a page with a folded corner, outlined in `colour`, centred in `area`.
void drawFileGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool isFolder, juce::Colour colour)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    if (side < 4.0f)
        return;

    const auto box = juce::Rectangle<float> (side, side).withCentre (area.getCentre()).reduced (0.12f * side);
    juce::Path glyph;

    if (isFolder)
    {
        const auto body = box.withTrimmedTop (0.22f * box.getHeight()).withTrimmedBottom (0.08f * box.getHeight());
        glyph.startNewSubPath (body.getX(), body.getY());
        glyph.lineTo (body.getX(), body.getBottom());
        glyph.lineTo (body.getRight(), body.getBottom());
        glyph.lineTo (body.getRight(), body.getY() + 0.14f * body.getHeight());
        glyph.lineTo (body.getX() + 0.5f * body.getWidth(), body.getY() + 0.14f * body.getHeight());
        glyph.lineTo (body.getX() + 0.4f * body.getWidth(), body.getY());
        glyph.closeSubPath();
    }
    else
    {
        const auto page = box.withSizeKeepingCentre (0.74f * box.getWidth(), box.getHeight());
        const auto fold = 0.3f * page.getWidth();
        glyph.startNewSubPath (page.getX(), page.getY());
        glyph.lineTo (page.getRight() - fold, page.getY());
        glyph.lineTo (page.getRight(), page.getY() + fold);
        glyph.lineTo (page.getRight(), page.getBottom());
        glyph.lineTo (page.getX(), page.getBottom());
        glyph.closeSubPath();
        glyph.startNewSubPath (page.getRight() - fold, page.getY());
        glyph.lineTo (page.getRight() - fold, page.getY() + fold);
        glyph.lineTo (page.getRight(), page.getY() + fold);
    }

    g.setColour (colour);
    g.strokePath (glyph, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved));
}
} // namespace

//==============================================================================
juce::LookAndFeel_V4::ColourScheme QuenmaraLookAndFeel::consoleColourScheme()
{
    return { juce::Colour (Palette::alertBlack), // window background
             juce::Colour (Palette::nearBlack),  // widget background
             juce::Colour (Palette::nearBlack),  // menu background
             juce::Colour (Palette::darkBronze), // outline
             juce::Colour (Palette::paleGold),   // default text
             juce::Colour (Palette::bronze),     // default fill: scroll bars, sliders
             juce::Colour (Palette::cream),      // highlighted text
             juce::Colour (Palette::darkBronze), // highlighted fill: selected rows
             juce::Colour (Palette::paleGold) }; // menu text, also the file list's
}

void QuenmaraLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                        juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    // A dialog is a window of its own, square and opaque: the panel fills it, lit
    // faintly from the top like the card display, inside a double frame.
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (bounds);

    const juce::Point<float> glowCentre (bounds.getCentreX(), 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c1a140a), glowCentre,
                                             juce::Colour (0x001a140a), glowCentre.translated (bounds.getWidth() * 0.6f, 0.0f), true));
    g.fillRect (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (bounds, 1.0f);
    g.setColour (withAlphaClamped (juce::Colour (Palette::bronze), 0.3f));
    g.drawRect (bounds.reduced (4.0f), 1.0f);

    if (textLayout.getNumLines() == 0)
        return;

    // JUCE sets a dialog's fields in from a tenth of its width on either side; the
    // heading lines up with them.
    const auto left = (float) alert.proportionOfWidth (0.1f);
    const auto right = bounds.getRight() - left;
    const auto type = alert.getAlertType();
    const auto textHeight = textLayout.getHeight();

    if (type == juce::MessageBoxIconType::NoIcon)
    {
        // Laid out centred on its own width.
        const auto width = textLayout.getWidth();
        textLayout.draw (g, { bounds.getCentreX() - 0.5f * width, alertHeaderTop, width, textHeight });
    }
    else
    {
        const auto firstLineHeight = textLayout.getLine (0).ascent + textLayout.getLine (0).descent;
        drawAlertEmblem (g, type, { left + 0.5f * emblemSize, alertHeaderTop + 0.5f * firstLineHeight });

        const auto textLeft = left + emblemSize + emblemGap;
        textLayout.draw (g, { textLeft, alertHeaderTop, juce::jmax (0.0f, bounds.getRight() - textLeft), textHeight });
    }

    drawAlertRule (g, left, right, alertHeaderTop + textHeight + 8.0f);
}

int QuenmaraLookAndFeel::getAlertWindowButtonHeight()
{
    return 30;
}

juce::Font QuenmaraLookAndFeel::getAlertWindowTitleFont()
{
    return serif (18.0f, true);
}

juce::Font QuenmaraLookAndFeel::getAlertWindowMessageFont()
{
    return serif (15.0f, false);
}

juce::Font QuenmaraLookAndFeel::getAlertWindowFont()
{
    return serif (13.0f, false);
}

juce::Array<int> QuenmaraLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    // Measured in the face the buttons are drawn in, with room either side; "OK"
    // alone would otherwise make a button hardly wider than a key.
    constexpr int minimumWidth = 90;
    constexpr int padding = 44;

    juce::Array<int> widths;
    for (auto* button : buttons)
        widths.add (juce::jmax (minimumWidth, juce::roundToInt (serif (12.0f, false).getStringWidthFloat (button->getButtonText())) + padding));
    return widths;
}

juce::AttributedString QuenmaraLookAndFeel::createFileChooserHeaderText (const juce::String& title, const juce::String& instructions)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (title, serif (18.0f, true), juce::Colour (Palette::brightGold));
    if (instructions.isNotEmpty())
        s.append ("\n\n" + instructions, serif (14.0f, false), findColour (juce::FileChooserDialogBox::titleTextColourId));
    return s;
}

void QuenmaraLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                              const juce::String& filename, juce::Image*, const juce::String& fileSizeDescription,
                                              const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                                              int, juce::DirectoryContentsDisplayComponent& list)
{
    // The list's own colours, where it has been given any.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colour = [&] (int id) { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    if (width <= 0 || height <= 0)
        return;

    if (isItemSelected)
        g.fillAll (colour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The system's file icons come in its own colours; an outline in bronze stands in.
    constexpr int glyphWidth = 32;
    drawFileGlyph (g, { 2.0f, 2.0f, (float) glyphWidth - 4.0f, (float) height - 4.0f }, isDirectory,
                   juce::Colour (isItemSelected ? Palette::brightGold : Palette::bronze));

    g.setColour (colour (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (serif ((float) height * 0.62f, false));

    // Size and date only where the row is wide enough to keep them clear of the name.
    if (width > 450 && ! isDirectory)
    {
        const auto sizeX = juce::roundToInt ((float) width * 0.7f);
        const auto dateX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (filename, glyphWidth, 0, sizeX - glyphWidth, height, juce::Justification::centredLeft, 1);

        g.setFont (serif ((float) height * 0.5f, false));
        g.setColour (withAlphaClamped (juce::Colour (Palette::bronze), 0.85f));
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
        return;
    }

    g.drawFittedText (filename, glyphWidth, 0, juce::jmax (0, width - glyphWidth), height, juce::Justification::centredLeft, 1);
}

void QuenmaraLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                                      juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                      juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    juce::LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, pathBox, filenameBox, goUpButton);

    // The file name and its label are the browser's only texts that take no font
    // from the look.
    if (filenameBox == nullptr)
        return;

    filenameBox->applyFontToAllText (serif (14.0f, false));
    for (auto* child : browser.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == filenameBox)
            label->setFont (serif (13.0f, false));
}

juce::Button* QuenmaraLookAndFeel::createFileBrowserGoUpButton()
{
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath image;
    image.setFill (juce::Colour (Palette::brightGold));
    image.setPath (arrow);
    button->setImages (&image);
    return button;
}

void QuenmaraLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const auto size = (float) juce::jmin (w, h);
    if (size < 4.0f)
        return;

    // Six studs in a triangle towards the corner, bronze like the console's fittings,
    // lit while the corner is under the mouse or held.
    const auto hot = isMouseOver || isMouseDragging;
    const auto pitch = size / 4.0f;
    const auto stud = juce::jmax (1.5f, 0.5f * pitch);
    const auto corner = juce::Point<float> ((float) w, (float) h) - juce::Point<float> (0.75f * pitch, 0.75f * pitch);

    if (hot)
        fillRadialGlow (g, corner, 1.6f * size, isMouseDragging ? 0x40ffb84a : 0x2affb84a, 0x14ffb84a, 0x00ffb84a);

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3 - row; ++column)
        {
            const auto centre = corner - juce::Point<float> ((float) column * pitch, (float) row * pitch);
            const auto dot = juce::Rectangle<float> (stud, stud).withCentre (centre);
            g.setColour (juce::Colour (0xcc000000));
            g.fillEllipse (dot.translated (0.6f, 0.6f));
            g.setColour (hot ? juce::Colour (Palette::brightGold) : withAlphaClamped (juce::Colour (Palette::bronze), 0.8f));
            g.fillEllipse (dot);
        }
}
