#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The black-and-gold look of the whole editor. Controls that sit over artwork the
// skin already shows are recognised by their component name ("FATE", "CHAOS",
// "MIX", "SKIN_NAV", "SKIN_HIT", "SKIN_TOGGLE", "SKIN_TOGGLE_HIT") and only get a
// cap or a glow drawn over the skin, or nothing at all.
class QuenmaraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuenmaraLookAndFeel();
    ~QuenmaraLookAndFeel() override = default;

    // The one font factory of the editor.
    static juce::Font serif (float height, bool bold);

    // The lettering of the controls grows and shrinks with the window: 1 in a window
    // of the opening size. The window sets it before it lays its controls out.
    void setTextScale (float scale);
    float getTextScale() const noexcept { return textScale; }
    // The serif at `heightAtOpeningSize` scaled to the window.
    juce::Font lettering (float heightAtOpeningSize, bool bold) const;

    // The label beside a delay switch's pill, which the pill's size follows.
    juce::Font getToggleLabelFont (const juce::ToggleButton&) const;
    // Georgia, or the closest serif this system has.
    static const juce::String& serifTypefaceName();

    // A soft amber ring that starts at `inner`, peaks just outside it and fades
    // out by `outer`.
    static void drawHalo (juce::Graphics&, juce::Point<float> centre, float inner, float outer, float intensity);

    // A glowing arc with a spark at its end; angles in radians, clockwise from
    // twelve o'clock.
    static void drawGlowArc (juce::Graphics&, juce::Point<float> centre, float radius,
                             float startAngle, float endAngle, float glow, float baseAlpha);

    // JUCE's colour scheme in the console's colours, for every widget the editor
    // does not colour itself (the file chooser's lists and scroll bars, for one).
    static ColourScheme consoleColourScheme();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Dialogs, the file chooser and the resize corner.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    juce::AttributedString createFileChooserHeaderText (const juce::String& title, const juce::String& instructions) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*,
                                     juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

private:
    float textScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenmaraLookAndFeel)
};
