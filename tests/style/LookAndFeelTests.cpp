/*
 * Exercises the look-and-feel by drawing into pictures held in memory. allRoutines() builds a
 * table of named closures, and render() runs one on a transparent picture with a border round it,
 * handing back the picture and whatever the checking renderer reported. Some tests walk the whole
 * table and others pick entries by name, so the names are keys shared between table and tests. The
 * remaining tests call the look-and-feel directly and check the colours, fonts, rectangles or
 * pixels it gives. Components that use a look-and-feel must let go of it before it is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "StyleTestSupport.h"
#include "editor/SkinLayout.h"
#include "style/GlowSlider.h"
#include "style/QuenmaraLookAndFeel.h"
#include "style/SortilDisplay.h"

using quenmara::test::CheckingRenderer;
using quenmara::test::isFullyTransparent;

namespace
{
// JUCE measures these angles clockwise from twelve o'clock, so the travel runs from 216 to 504
// degrees, the latter being 144 once round. That leaves a 72-degree gap centred at the bottom, and
// position 0.5 points straight up.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

struct Size { int w, h; };

// The smallest concrete bubble: its content paints nothing, so a mark in the picture comes from
// drawBubble itself.
struct Bubble : juce::BubbleComponent
{
    void getContentSize (int& w, int& h) override { w = h = 10; }
    void paintContent (juce::Graphics&, int, int) override {}
};

// Every drawing routine, in each of the states that change what it draws.
struct Routine
{
    // Both the failure label and the key that tests search for, so it must stay unique: a search
    // stops at the first match.
    juce::String name;
    // The size is an argument, so one entry can be drawn at many sizes. Components are built
    // inside the call, so no state carries over between drawings.
    std::function<void (juce::Graphics&, QuenmaraLookAndFeel&, Size)> draw;
};

// Builds a button whose component name and visible text differ. The constructor uses its argument
// for both, so setName has to follow and replace just the name. The text stays, giving
// drawButtonText something to draw even when the name is empty.
std::unique_ptr<juce::TextButton> textButton (const juce::String& name, Size size, bool enabled, bool on)
{
    auto b = std::make_unique<juce::TextButton> ("EDIT DECK");
    b->setName (name);
    b->setSize (size.w, size.h);
    b->setEnabled (enabled);
    b->setToggleState (on, juce::dontSendNotification);
    return b;
}

// The closures outlive the loops that make them, so they capture loop variables by value; the
// captured names point to string literals, which last for the whole program.
std::vector<Routine> allRoutines()
{
    std::vector<Routine> routines;

    routines.push_back ({ "halo", [] (juce::Graphics& g, QuenmaraLookAndFeel&, Size s) {
        // The shorter side gives a radius that fits an oblong area: 2 by 30 yields 1, and an empty
        // area yields 0.
        const auto r = (float) juce::jmin (s.w, s.h) * 0.5f;
        QuenmaraLookAndFeel::drawHalo (g, { (float) s.w * 0.5f, (float) s.h * 0.5f }, 0.9f * r, 1.3f * r, 1.0f);
    } });

    routines.push_back ({ "glow arc", [] (juce::Graphics& g, QuenmaraLookAndFeel&, Size s) {
        const auto r = (float) juce::jmin (s.w, s.h) * 0.5f;
        QuenmaraLookAndFeel::drawGlowArc (g, { (float) s.w * 0.5f, (float) s.h * 0.5f }, r, startAngle, 5.0f, 1.0f, 0.5f);
    } });

    for (auto name : { "FATE", "", "DELAY_TOGGLE" })
        for (auto glow : { 0.0f, 1.0f })
            for (auto pos : { 0.0f, 0.6f, 1.0f })
                routines.push_back ({ juce::String ("knob '") + name + "' glow " + juce::String (glow) + " at " + juce::String (pos),
                                      [name, glow, pos] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
                                          GlowSlider slider;
                                          slider.setName (name);
                                          // Converted to juce::String because == on two plain
                                          // pointers would compare addresses. The fraction is the
                                          // share of its box that a knob body fills in the skin
                                          // picture: 212 * 40 / 53 = 160 across.
                                          slider.artScale = juce::String (name) == "FATE" ? 40.0f / 53.0f : 1.0f;
                                          slider.pressGlow = glow;
                                          lf.drawRotarySlider (g, 0, 0, s.w, s.h, pos, startAngle, endAngle, slider);
                                      } });

    routines.push_back ({ "knob of a plain slider", [] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
        // A plain slider has neither pressGlow nor artScale, so drawRotarySlider must cope without
        // them.
        juce::Slider slider;
        lf.drawRotarySlider (g, 0, 0, s.w, s.h, 0.5f, startAngle, endAngle, slider);
    } });

    for (auto name : { "SKIN_NAV", "SKIN_HIT", "SKIN_TOGGLE", "" })
        for (auto enabled : { true, false })
            for (auto hot : { false, true })
                routines.push_back ({ juce::String ("text button '") + name + "'" + (enabled ? "" : " disabled") + (hot ? " pressed" : ""),
                                      [name, enabled, hot] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
                                          auto b = textButton (name, s, enabled, hot);
                                          lf.drawButtonBackground (g, *b, juce::Colours::red, hot, hot);
                                          // Background first, then text, as a JUCE text button
                                          // paints itself. Both land in the same picture, so a
                                          // mark from either counts as drawing.
                                          lf.drawButtonText (g, *b, hot, hot);
                                      } });

    for (auto name : { "SKIN_TOGGLE", "SKIN_TOGGLE_HIT", "DELAY_TOGGLE" })
        for (auto on : { false, true })
            routines.push_back ({ juce::String ("toggle '") + name + "'" + (on ? " on" : " off"),
                                  [name, on] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
                                      juce::ToggleButton b ("PING PONG");
                                      b.setName (name);
                                      b.setSize (s.w, s.h);
                                      b.setToggleState (on, juce::dontSendNotification);
                                      lf.drawToggleButton (g, b, true, on);
                                  } });

    routines.push_back ({ "combo box", [] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
        juce::ComboBox box;
        // Needed before painting, because the box draws through its own look-and-feel and not
        // through the closure's argument.
        box.setLookAndFeel (&lf);
        box.addItem ("BUCKET BRIGADE", 1);
        box.setSelectedId (1);
        box.setSize (s.w, s.h);
        box.paintEntireComponent (g, false);
        box.setLookAndFeel (nullptr);
    } });

    routines.push_back ({ "popup menu background", [] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
        lf.drawPopupMenuBackground (g, s.w, s.h);
    } });

    routines.push_back ({ "bubble", [] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
        Bubble bubble;
        // The body fills the area and the tip lies 4 pixels below the middle of its bottom edge:
        // (60, 162) for a 120 by 158 body.
        lf.drawBubble (g, bubble, { (float) s.w * 0.5f, (float) s.h + 4.0f },
                       juce::Rectangle<float> ((float) s.w, (float) s.h));
    } });

    routines.push_back ({ "tooltip", [] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
        lf.drawTooltip (g, "Click to draw a new Sortil", s.w, s.h);
    } });

    routines.push_back ({ "slider with text box", [] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
        GlowSlider slider;
        slider.setLookAndFeel (&lf);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Asks for 78 by 19 whatever the slider's size, so at 1 by 1 the layout has far less room
        // than requested.
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 19);
        slider.setSize (s.w, s.h);
        slider.paintEntireComponent (g, false);
        slider.setLookAndFeel (nullptr);
    } });

    routines.push_back ({ "card display", [] (juce::Graphics& g, QuenmaraLookAndFeel&, Size s) {
        SortilDisplay display;
        display.setSize (s.w, s.h);
        display.setCard ("Let the echo answer", "S042", false);
        display.paint (g);
    } });

    for (auto hot : { false, true })
        routines.push_back ({ juce::String ("corner resizer") + (hot ? " hot" : ""), [hot] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
            lf.drawCornerResizer (g, s.w, s.h, hot, false);
        } });

    for (auto selected : { false, true })
        for (auto directory : { false, true })
            routines.push_back ({ juce::String ("file row") + (selected ? " selected" : "") + (directory ? " folder" : ""),
                                  [selected, directory] (juce::Graphics& g, QuenmaraLookAndFeel& lf, Size s) {
                                      // Never started: the list is only there to be drawn for.
                                      juce::TimeSliceThread thread ("file list");
                                      // The list refers to the contents and the contents to the
                                      // thread, so the declaration order matters: locals are
                                      // destroyed in reverse, users before what they use.
                                      juce::DirectoryContentsList contents (nullptr, thread);
                                      juce::FileListComponent list (contents);
                                      list.setLookAndFeel (&lf);
                                      lf.drawFileBrowserRow (g, s.w, s.h, {}, "deck.json", nullptr, "2 KB", "today", directory,
                                                             selected, 0, list);
                                      list.setLookAndFeel (nullptr);
                                  } });

    routines.push_back ({ "diamond", [] (juce::Graphics& g, QuenmaraLookAndFeel&, Size s) {
        drawDiamond (g, { (float) s.w * 0.5f, (float) s.h * 0.5f }, (float) juce::jmin (s.w, s.h) * 0.5f, 1.0f);
    } });

    return routines;
}

juce::Image render (const Routine& routine, QuenmaraLookAndFeel& lf, Size size, float scale,
                    std::vector<std::string>& problems)
{
    // A margin around the area, so that anything drawn outside it shows up.
    constexpr int margin = 24;
    // At scale 2 a 120 by 158 area gives (120 + 48) * 2 = 336 by (158 + 48) * 2 = 412 pixels. An
    // empty area still gets 48 by 48, so there are pixels to inspect. The final true clears the
    // picture, which the transparency checks depend on.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) (size.w + 2 * margin) * scale),
                       juce::roundToInt ((float) (size.h + 2 * margin) * scale), true);
    {
        CheckingRenderer renderer (image);
        juce::Graphics g (renderer);
        // Scaling comes before the origin so that the offset is measured in unscaled units: 24
        // becomes 48 pixels at scale 2, matching the picture's size. The other way round it would
        // stay at 24.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (margin, margin);
        routine.draw (g, lf, size);
        problems = renderer.problems;
    }
    return image;
}
} // namespace

// Looks only at what the checking renderer reports; the pictures are thrown away. EXPECT rather
// than ASSERT lets one run name every failing combination of routine, size and scale.
TEST (QuenmaraLookAndFeel, EveryRoutineSurvivesZeroAndTinySizes)
{
    QuenmaraLookAndFeel lf;
    // Runs from nothing through slivers to a full control, to catch insets larger than the area: 2
    // pixels off either side of a 2-pixel width would leave -2.
    const Size sizes[] { { 0, 0 }, { 1, 1 }, { 3, 2 }, { 2, 30 }, { 30, 2 }, { 13, 13 }, { 21, 25 }, { 120, 158 } };

    for (const auto& routine : allRoutines())
        for (const auto size : sizes)
            for (const auto scale : { 1.0f, 2.0f })
            {
                std::vector<std::string> problems;
                render (routine, lf, size, scale, problems);
                EXPECT_TRUE (problems.empty()) << routine.name << " at " << size.w << "x" << size.h << " scale " << scale
                                               << ": " << quenmara::test::joined (problems);
            }
}

// The margin matters here: a line stroked along the edge of an empty area lands round (24, 24) in
// the 48 by 48 picture and shows, instead of being clipped away.
TEST (QuenmaraLookAndFeel, NothingIsDrawnForAZeroSizedArea)
{
    QuenmaraLookAndFeel lf;
    for (const auto& routine : allRoutines())
    {
        // A bubble with no body still points its arrow at the tip.
        if (routine.name == "bubble")
            continue;

        std::vector<std::string> problems;
        const auto image = render (routine, lf, { 0, 0 }, 1.0f, problems);
        EXPECT_TRUE (isFullyTransparent (image)) << routine.name;
    }
}

TEST (QuenmaraLookAndFeel, SkinNamesDecideWhatIsDrawn)
{
    // Each case: a routine name from the table, and whether it may leave a mark
    // on a normal-sized control.
    struct Case { const char* routine; bool draws; };
    // The names must match what allRoutines() puts together letter for letter, with " disabled"
    // before " pressed".
    const Case cases[] {
        { "toggle 'SKIN_TOGGLE' off", false },
        { "toggle 'SKIN_TOGGLE' on", false },
        { "toggle 'SKIN_TOGGLE_HIT' off", true }, // drawn highlighted
        { "toggle 'DELAY_TOGGLE' off", true },
        { "text button 'SKIN_HIT'", false },          // idle: no glow, no text
        { "text button 'SKIN_HIT' pressed", true },
        { "text button 'SKIN_HIT' disabled pressed", false },
        { "text button 'SKIN_NAV'", false },
        { "text button 'SKIN_NAV' disabled", true },   // the dark veil
        { "text button 'SKIN_NAV' disabled pressed", true },
        { "text button 'SKIN_TOGGLE'", true },         // the name only acts on toggles
        { "text button ''", true },
    };

    QuenmaraLookAndFeel lf;
    const auto routines = allRoutines();
    for (const auto& c : cases)
    {
        const auto it = std::find_if (routines.begin(), routines.end(), [&] (auto& r) { return r.name == c.routine; });
        // Stops the test before end() is dereferenced, and makes a renamed entry fail instead of
        // being skipped.
        ASSERT_NE (it, routines.end()) << c.routine;
        std::vector<std::string> problems;
        const auto image = render (*it, lf, { 180, 120 }, 1.0f, problems);
        EXPECT_EQ (! isFullyTransparent (image), c.draws) << c.routine;
    }
}

// A pressed SKIN_HIT button is expected to leave a mark, so a picture of the whole button could
// not tell glow from lettering. Calling drawButtonText alone separates them, with the button
// enabled, on, highlighted and down so that no idle state hides the text.
TEST (QuenmaraLookAndFeel, SkinTextButtonsNeverDrawTheirText)
{
    QuenmaraLookAndFeel lf;
    for (auto name : { "SKIN_HIT", "SKIN_NAV" })
    {
        auto b = textButton (name, { 180, 120 }, true, true);
        juce::Image image (juce::Image::ARGB, 180, 120, true);
        juce::Graphics g (image);
        lf.drawButtonText (g, *b, true, true);
        EXPECT_TRUE (isFullyTransparent (image)) << name;
    }
}

TEST (QuenmaraLookAndFeel, PlainSlidersDrawLikeAnIdleGlowSlider)
{
    QuenmaraLookAndFeel lf;
    for (auto name : { "MIX", "" })
    {
        auto draw = [&] (juce::Slider& slider) {
            slider.setName (name);
            juce::Image image (juce::Image::ARGB, 160, 160, true);
            juce::Graphics g (image);
            lf.drawRotarySlider (g, 0, 0, 160, 160, 0.4f, startAngle, endAngle, slider);
            return image;
        };

        juce::Slider plain;
        // The idle slider is left untouched, so the test also ties the default pressGlow and
        // artScale to the look of a plain slider.
        GlowSlider idle, lit;
        lit.pressGlow = 1.0f;
        const auto a = draw (plain), b = draw (idle), c = draw (lit);

        auto same = [] (const juce::Image& x, const juce::Image& y) {
            for (int py = 0; py < x.getHeight(); ++py)
                for (int px = 0; px < x.getWidth(); ++px)
                    if (x.getPixelAt (px, py) != y.getPixelAt (px, py))
                        return false;
            return true;
        };
        EXPECT_TRUE (same (a, b)) << name;
        // Guards the check above: if the glow had no effect, or same() accepted everything,
        // equality would prove nothing.
        EXPECT_FALSE (same (b, c)) << name << ": the glow should show";
    }
}

TEST (QuenmaraLookAndFeel, ColourTable)
{
    QuenmaraLookAndFeel lf;
    // Values are 0xAARRGGBB: 0xcc5c3b12 is the dark bronze at alpha 204 of 255, or 80 per cent,
    // and 0x00000000 is fully transparent.
    const std::pair<int, juce::uint32> expected[] {
        { juce::Slider::textBoxTextColourId, 0xffffdf8a },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0xff5c3b12 },
        { juce::TextEditor::backgroundColourId, 0xff050505 },
        { juce::TextEditor::textColourId, 0xffffdf8a },
        { juce::TextEditor::highlightColourId, 0xff5c3b12 },
        { juce::TextEditor::outlineColourId, 0xff5c3b12 },
        { juce::TextEditor::focusedOutlineColourId, 0xffc69037 },
        { juce::CaretComponent::caretColourId, 0xffffd56a },
        { juce::ComboBox::backgroundColourId, 0xff050505 },
        { juce::ComboBox::textColourId, 0xffffdf8a },
        { juce::ComboBox::outlineColourId, 0xff5c3b12 },
        { juce::PopupMenu::backgroundColourId, 0xff050505 },
        { juce::PopupMenu::textColourId, 0xffffdf8a },
        { juce::PopupMenu::headerTextColourId, 0xffc69037 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xcc5c3b12 },
        { juce::PopupMenu::highlightedTextColourId, 0xfffff1c4 },
        { juce::TextButton::textColourOffId, 0xffffdf8a },
        { juce::TextButton::textColourOnId, 0xffffd56a },
        { juce::BubbleComponent::backgroundColourId, 0xff050505 },
        { juce::BubbleComponent::outlineColourId, 0xffc69037 },
        { juce::TooltipWindow::backgroundColourId, 0xff050505 },
        { juce::TooltipWindow::textColourId, 0xffffdf8a },
        { juce::TooltipWindow::outlineColourId, 0xff5c3b12 },
        { juce::AlertWindow::backgroundColourId, 0xff0b0a08 },
        { juce::AlertWindow::textColourId, 0xffffdf8a },
        { juce::AlertWindow::outlineColourId, 0xff5c3b12 },
    };

    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);
}

TEST (QuenmaraLookAndFeel, FontsAndTextBox)
{
    QuenmaraLookAndFeel lf;
    juce::ComboBox box;
    juce::Slider slider;

    struct Case { const char* what; juce::Font font; float height; bool bold; };
    const Case cases[] {
        { "serif", QuenmaraLookAndFeel::serif (17.0f, true), 17.0f, true },
        { "combo box", lf.getComboBoxFont (box), 11.5f, false },
        { "popup menu", lf.getPopupMenuFont(), 14.0f, false },
        { "slider popup", lf.getSliderPopupFont (slider), 15.0f, true },
        { "dialog title", lf.getAlertWindowTitleFont(), 18.0f, true },
        { "dialog message", lf.getAlertWindowMessageFont(), 15.0f, false },
        { "dialog field label", lf.getAlertWindowFont(), 13.0f, false },
    };
    for (const auto& c : cases)
    {
        // Required of every entry, so a getter that falls back on another typeface fails even when
        // its height and weight are right.
        EXPECT_EQ (c.font.getTypefaceName(), QuenmaraLookAndFeel::serifTypefaceName()) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.what;
    }

    std::unique_ptr<juce::Label> label (lf.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.5f);
    // The gold of the slider text at alpha 0xeb, 235 of 255 or about 92 per cent.
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xebffdf8au);
    EXPECT_EQ (label->findColour (juce::Label::outlineWhenEditingColourId).getARGB(), 0xffc69037u);
    EXPECT_EQ (label->findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xff050505u);

    // The text starts at (6, 1) and gives up 30 of the width and 2 of the height: 190 - 30 = 160
    // and 44 - 2 = 42.
    box.setSize (190, 44);
    juce::Label text;
    lf.positionComboBoxText (box, text);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (6, 1, 160, 42));
    // The same sums would give 10 - 30 = -20 and 1 - 2 = -1, so both sides must stop at zero. The
    // label is reused, so bounds left over from the first call would fail too.
    box.setSize (10, 1);
    lf.positionComboBoxText (box, text);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (6, 1, 0, 0));
}

TEST (QuenmaraLookAndFeel, TooltipOpensAwayFromTheNearerEdgesAndStaysInside)
{
    QuenmaraLookAndFeel lf;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const juce::String tip ("Click to draw a new Sortil");
    // The box's size depends on font metrics, so it is measured by a first call instead of being
    // written down. The cases below then also show that it does not change with the pointer.
    const auto first = lf.getTooltipBounds (tip, { 100, 100 }, parent);
    const juce::Point<int> size (first.getWidth(), first.getHeight());
    ASSERT_GT (size.x, 18);
    ASSERT_GT (size.y, 12);

    struct Case { juce::Point<int> pointer; juce::Rectangle<int> expected; };
    // The side is chosen against the parent's centre, (500, 400). Left of it the box starts 24 to
    // the right of the pointer; right of it the box ends 12 to the left, so 900 gives a right edge
    // of 888. Vertically the gap is 6 either way: 100 gives a top of 106, 700 a bottom of 694.
    const Case cases[] {
        { { 100, 100 }, { 124, 106, size.x, size.y } },                                    // top-left quarter
        { { 900, 100 }, { 900 - 12 - size.x, 106, size.x, size.y } },                     // right half
        { { 100, 700 }, { 124, 700 - 6 - size.y, size.x, size.y } },                      // bottom half
        { { 990, 10 }, { 990 - 12 - size.x, 16, size.x, size.y } },
        { { 995, 795 }, { 995 - 12 - size.x, 795 - 6 - size.y, size.x, size.y } },
        { { 499, 399 }, { 523, 405, size.x, size.y } },                                   // centre is not "right of"
        { { 990, 300 }, { 990 - 12 - size.x, 306, size.x, size.y } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lf.getTooltipBounds (tip, c.pointer, parent), c.expected) << c.pointer.toString();

    // Pushed back inside, and cut to the area when wider than it.
    EXPECT_TRUE (parent.contains (lf.getTooltipBounds (tip, { 990, 790 }, parent)));
    // From x = 10 the box would begin at 34 and run past 60. Being contained and 60 wide together
    // force it to start at 0.
    const juce::Rectangle<int> narrow (0, 0, 60, 400);
    const auto cut = lf.getTooltipBounds (tip, { 10, 10 }, narrow);
    EXPECT_TRUE (narrow.contains (cut)) << cut.toString();
    EXPECT_EQ (cut.getWidth(), 60);
}

TEST (QuenmaraLookAndFeel, ResizeCornerAndFileRowsInTheConsolesColours)
{
    QuenmaraLookAndFeel lf;
    const auto routines = allRoutines();
    // Uses EXPECT_NE because gtest's ASSERT macros return no value and cannot stand in a lambda
    // that returns a picture. A missing name yields an invalid picture, which the isValid
    // assertion below catches.
    const auto rendered = [&] (const juce::String& name, Size size) {
        const auto it = std::find_if (routines.begin(), routines.end(), [&] (auto& r) { return r.name == name; });
        EXPECT_NE (it, routines.end()) << name;
        std::vector<std::string> problems;
        return it == routines.end() ? juce::Image() : render (*it, lf, size, 1.0f, problems);
    };
    // Weights brightness by alpha, so a clear pixel adds nothing and a half-transparent white one
    // about 0.5. The hot corner has to exceed the idle sum by more than a fifth.
    const auto light = [] (const juce::Image& image) {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };

    for (const auto* name : { "corner resizer", "corner resizer hot", "file row", "file row selected", "file row folder",
                              "file row selected folder" })
    {
        const auto image = rendered (name, juce::String (name).startsWith ("corner") ? Size { 18, 18 } : Size { 560, 22 });
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_FALSE (isFullyTransparent (image)) << name;
        EXPECT_EQ (quenmara::test::pixelsOffThePalette (image), 0) << name;
    }

    // The corner lights up under the mouse.
    EXPECT_GT (light (rendered ("corner resizer hot", { 18, 18 })), 1.2 * light (rendered ("corner resizer", { 18, 18 })));
}

// Presses each knob, finds the bubble that opens and compares its rectangle with the caption's at
// three editor sizes. captionOf reaches from 32 to 8 above the knob's area, so it is centred on
// the rule at 20 above.
TEST (QuenmaraLookAndFeel, ValueBubbleOfALargeKnobLeavesItsCaptionClear)
{
    namespace skin = quenmara::skin;

    // The skin engraves each large knob's caption on a rule reaching 96 pixels either
    // side of the knob's centre, 20 above its area, in letters 23 high.
    const auto captionOf = [] (skin::Area knob) { return skin::Area { knob.x + knob.w / 2 - 96, knob.y - 32, 192, 24 }; };

    struct Knob { const char* name; skin::Area area; };
    const Knob knobs[] { { "FATE", skin::fateKnob }, { "CHAOS", skin::chaosKnob }, { "MIX", skin::mixKnob } };

    QuenmaraLookAndFeel lf;
    for (const auto& [w, h] : { std::pair { 960, 740 }, std::pair { 1200, 925 }, std::pair { 1680, 1294 } })
    {
        // Set up as the editor sets up its large knobs.
        juce::Component editor;
        // The sliders set no look-and-feel of their own and inherit this one as children of the
        // editor.
        editor.setLookAndFeel (&lf);
        editor.setSize (w, h);

        for (const auto& knob : knobs)
        {
            GlowSlider slider;
            slider.setName (knob.name);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // Given a parent, the bubble becomes a child of the editor instead of a desktop
            // window, so it can be found among the children and measured in the editor's
            // coordinates. The two flags open it on a drag but not on a hover.
            slider.setPopupDisplayEnabled (true, false, &editor, 2000);
            // Bounds and parent have to be in place before the press, because the bubble is
            // positioned from them.
            slider.setBounds (skin::toEditor (knob.area, w, h));
            editor.addAndMakeVisible (slider);

            slider.mouseDown (quenmara::test::mouseEventFor (slider, quenmara::test::leftButton, false));
            juce::Component* bubble = nullptr;
            for (auto* child : editor.getChildren())
                if (dynamic_cast<juce::BubbleComponent*> (child) != nullptr && child->isVisible())
                    bubble = child;

            ASSERT_NE (bubble, nullptr) << knob.name;
            const auto where = juce::String (knob.name) + " at " + juce::String (w) + ": " + bubble->getBounds().toString();
            EXPECT_FALSE (bubble->getBounds().intersects (skin::toEditor (captionOf (knob.area), w, h))) << where;
            // A bubble could also clear the caption by leaving the editor, so staying inside is
            // checked as well.
            EXPECT_TRUE (editor.getLocalBounds().contains (bubble->getBounds())) << where;
            slider.mouseUp (quenmara::test::mouseEventFor (slider, quenmara::test::leftButton, false));
        }
        editor.setLookAndFeel (nullptr);
    }
}

// getTooltipBounds measures the text and drawTooltip lays it out; the two must agree on line
// breaks, or the lettering would reach the frame of a box measured for something smaller.
TEST (QuenmaraLookAndFeel, TooltipTextStaysInsideTheBoxMeasuredForIt)
{
    QuenmaraLookAndFeel lf;
    const juce::String texts[] {
        "Click to draw a new Sortil",
        "Click: reload your editable deck\nRight-click: load a custom deck file",
        // A cut card, shown whole.
        "Bounce the whole arrangement to one track, then print a second version with only the echoes left in; let that "
        "version choose the next verse, the drum fill and whoever is allowed to sing the last chorus alone tonight",
    };

    for (const auto& text : texts)
    {
        const auto bounds = lf.getTooltipBounds (text, { 100, 100 }, { 0, 0, 2000, 2000 });
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (image);
            lf.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        }

        // The text is pale gold; the frame, dark bronze. Inside the frame, along its
        // bottom and right edges, the text leaves a margin.
        int lettersAtTheEdges = 0;
        // Skips the outermost pixels, where the frame is, and counts in the last three rows and
        // last four columns inside them: rows 36 to 38 and columns 195 to 198 of a 200 by 40 box.
        // Brightness is the strongest channel over 255, so the text colour 0xffffdf8a gives 1.0
        // and the frame's 0xff5c3b12 gives 92 / 255 = 0.36, either side of the threshold.
        for (int y = 1; y < image.getHeight() - 1; ++y)
            for (int x = 1; x < image.getWidth() - 1; ++x)
                if ((y >= image.getHeight() - 4 || x >= image.getWidth() - 5) && image.getPixelAt (x, y).getBrightness() > 0.45f)
                    ++lettersAtTheEdges;
        EXPECT_EQ (lettersAtTheEdges, 0) << text << " in " << bounds.toString();
    }
}
