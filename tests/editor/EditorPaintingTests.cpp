/*
 * Paints the editor, or single controls, into images and reads pixels back to check captions,
 * lamps, underlines, recall dots and the resampled skin. Parameters and the card deck are changed
 * on the processor, and the timer callbacks are then called by hand, so state is picked up and
 * countdowns run without real time passing. Positions come from the skin's own layout, converted
 * to the editor's size. The last two tests look at which areas ask to be repainted, using a
 * recording desktop instead of pixels.
 */
#include "EditorTestSupport.h"

#include "editor/SkinLayout.h"

using Access = EditorTestAccess;
using quenmara::test::EditorRig;
using quenmara::test::paintEditor;
using quenmara::test::paintUnderControls;
using quenmara::test::setParameter;

namespace
{
namespace skin = quenmara::skin;

// All three keep the skin's proportions, about 1.297 to 1. Tests that never resize the editor work
// at 1200 x 925, which is why those numbers appear as literals further down.
const std::pair<int, int> allowedSizes[] { { 960, 740 }, { 1200, 925 }, { 1680, 1294 } };

// triggerClick posts the click as a message instead of running it at once, so the page has not
// changed until the pending messages are dispatched.
void showPage (juce::Button& pageButton)
{
    pageButton.triggerClick();
    quenmara::test::dispatchPendingMessages();
}

// Calls the callback directly, so a countdown of n ticks ends after exactly n calls, however slow
// the machine is.
void tick (QuenmaraAudioProcessorEditor& editor, int times)
{
    for (int i = 0; i < times; ++i)
        editor.timerCallback();
}

// Gold and bronze, however faint, against the near-black panel.
bool isGold (juce::Colour c) { return c.getRed() > 40 && c.getRed() > c.getBlue() + 25; }

// The area is clipped to the image first, so one that lies wholly outside counts 0. With isGold, a
// pixel of red 60 and blue 30 counts, since 60 is above 40 and above 55, while red 60 and blue 40
// does not, since 60 is below 65.
int goldPixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int gold = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            gold += isGold (image.getPixelAt (x, y)) ? 1 : 0;
    return gold;
}

// One control on a transparent ground, without the window around it.
juce::Image paintAlone (juce::Component& control)
{
    // The image is cleared and has an alpha channel, so a pixel's alpha tells whether the control
    // drew there at all.
    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
    juce::Graphics g (image);
    control.paintEntireComponent (g, false);
    return image;
}

// Reads the single pixel nearest to the point, so callers aim at the middle of a shape and not at
// its soft edge.
float brightness (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)).getPerceivedBrightness();
}

// Goes through three sizes, five states, two scales and two passes, 60 paints in all, and fails
// with the list of problems that the painting helper collected.
TEST (EditorPainting, NothingJuceWouldAssertOnAtAnyAllowedSizeScaleOrState)
{
    EditorRig rig;
    auto& p = *rig.processor;
    // Drawn before the editor opens, so that it starts with a history. The tick below lets the
    // timer pick that history up, as the dots stay unlit until it has.
    for (int i = 0; i < 6; ++i)
        p.deck.drawNext();
    auto& editor = rig.open();
    tick (editor, 1);

    // Page and parameters are set afresh for each state, so a state does not depend on the one
    // before it.
    struct State { bool delayPage; float sync, mode, invoke, delayEnabled; };
    const State states[] {
        { false, 1, 0, 0, 0 },
        { false, 1, 0, 1, 1 },
        { true, 1, 0, 0, 1 },
        { true, 0, 1, 1, 0 },
        { true, 0, 0, 1, 1 },
    };

    for (const auto& [w, h] : allowedSizes)
    {
        editor.setSize (w, h);
        for (const auto& s : states)
        {
            showPage (s.delayPage ? Access::delayPageButton (editor) : Access::cardPageButton (editor));
            setParameter (p, "sync", s.sync);
            setParameter (p, "mode", s.mode);
            setParameter (p, "invoke", s.invoke);
            setParameter (p, "delayEnabled", s.delayEnabled);

            for (const auto scale : { 1.0f, 2.0f })
            {
                // Once with the skin still to be resampled, once resampled.
                for (int pass = 0; pass < 2; ++pass)
                {
                    const auto painted = paintEditor (editor, scale);
                    EXPECT_TRUE (painted.problems.empty())
                        << w << " x " << h << " at " << scale << "x: " << quenmara::test::joined (painted.problems);
                    // Runs the whole countdown, so the second pass paints from the resampled copy
                    // where the first may have painted from the full-size picture.
                    tick (editor, ConsoleFrame::skinRescaleDelayTicks);
                }
            }
        }
    }
}

// Follows the skin's countdown at two pixel scales: a paint at a new scale starts it, the last
// tick makes the copy, and later paints use that copy unchanged.
TEST (EditorPainting, SkinIsResampledOnceTheSizeSettlesThenBlittedPixelForPixel)
{
    EditorRig rig;
    auto& editor = rig.open();

    for (const auto scale : { 1.0f, 2.0f })
    {
        // Until then, the skin is drawn from the full-size picture, and the paint asks
        // for a copy at its own pixel scale (after opening, the layout already has).
        paintEditor (editor, scale);
        // The request has to stand at its full length here, or the tick counts below would not end
        // on the right call.
        ASSERT_EQ (Access::skinRescaleCountdown (editor), ConsoleFrame::skinRescaleDelayTicks);
        tick (editor, ConsoleFrame::skinRescaleDelayTicks - 1);
        // A copy left from the scale before is allowed. In the second round the 1200 wide one may
        // still be held, and it is just the 2400 wide one that must not exist yet.
        EXPECT_FALSE (Access::scaledSkinImage (editor).isValid()
                      && Access::scaledSkinImage (editor).getWidth() == juce::roundToInt (1200 * scale));
        tick (editor, 1);

        const auto& scaled = Access::scaledSkinImage (editor);
        // At scale 2 the copy is 2400 x 1850, in physical pixels and not in the editor's own
        // units.
        ASSERT_EQ (scaled.getWidth(), juce::roundToInt (1200 * scale));
        ASSERT_EQ (scaled.getHeight(), juce::roundToInt (925 * scale));
        // Zero means that no copy is waiting to be made.
        EXPECT_EQ (Access::skinRescaleCountdown (editor), 0);

        // Painting again neither asks for another copy nor scales the one there is.
        const auto painted = paintEditor (editor, scale);
        EXPECT_EQ (Access::skinRescaleCountdown (editor), 0);
        // These points must stay places where nothing is drawn over the skin, since the painted
        // pixel has to equal the copy's exactly. At scale 2, (600, 30) is read at (1200, 60). Even
        // a slight rescale while painting would blend neighbouring pixels and show up as a
        // difference.
        for (const auto& point : { juce::Point<int> (4, 4), juce::Point<int> (600, 30), juce::Point<int> (140, 216),
                                   juce::Point<int> (1100, 700), juce::Point<int> (20, 900) })
        {
            const auto at = (point.toFloat() * scale).roundToInt();
            EXPECT_EQ (painted.image.getPixelAt (at.x, at.y), scaled.getPixelAt (at.x, at.y)) << point.toString() << " at " << scale;
        }
    }
}

TEST (EditorPainting, RecallDotsShowTheHistoryPosition)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    // A loop and not a fixed number of draws, so it ends at three cards whatever the history held
    // at the start. The newest card is then at index 2.
    while (p.deck.getHistoryPlace().size < 3)
        p.deck.drawNext();
    ASSERT_EQ (p.deck.getHistoryPlace().index, 2);

    // Dot positions are in the skin picture's units, 1429 across. The factor is about 0.84, so a
    // dot at 500 would be looked for at about 420. It serves for y as well, because the
    // proportions are the same.
    const auto u = 1200.0f / 1429.0f;
    auto dotCentre = [&] (size_t i) { return juce::Point<float> (skin::recallDotX[i] * u, skin::recallDotY * u); };

    // Until the timer has looked, no dot is lit.
    auto image = paintUnderControls (editor);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT (brightness (image, dotCentre (i)), 0.25f) << "dot " << i;

    tick (editor, 1);
    image = paintUnderControls (editor);
    EXPECT_LT (brightness (image, dotCentre (0)), 0.3f);
    // There are three levels: the card on show is above 0.7, other cards in the history glow
    // faintly, and a place without a card stays below 0.2. Comparing dots 0 and 1 with dot 3 tells
    // the faint level from the empty one.
    EXPECT_GT (brightness (image, dotCentre (0)), brightness (image, dotCentre (3)));
    EXPECT_GT (brightness (image, dotCentre (1)), brightness (image, dotCentre (3)));
    EXPECT_GT (brightness (image, dotCentre (2)), 0.7f);
    EXPECT_LT (brightness (image, dotCentre (3)), 0.2f);

    // Two steps take the index from 2 to 0, so the bright dot moves to the first place and dot 2
    // drops out of the bright level.
    p.deck.stepBack();
    p.deck.stepBack();
    tick (editor, 1);
    image = paintUnderControls (editor);
    EXPECT_GT (brightness (image, dotCentre (0)), 0.7f);
    EXPECT_LT (brightness (image, dotCentre (2)), 0.3f);
}

TEST (EditorPainting, DelayPageCaptionsFollowSyncAndMode)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    showPage (Access::delayPageButton (editor));

    // A band 16 pixels high that ends 2 pixels above the control. For a control at y 300 it covers
    // rows 282 to 297, so the control's own gold is not counted.
    auto captionStrip = [] (const juce::Component& c) { return juce::Rectangle<int> (c.getX(), c.getY() - 18, c.getWidth(), 16); };
    const auto timeCaption = captionStrip (Access::timeLKnob (editor));
    const auto divisionCaption = captionStrip (Access::divisionLBox (editor));
    const auto sy = 925.0f / 1101.0f;
    const auto cx = Access::cardDisplay (editor).getBounds().getCentreX();
    // digitalHintY is in the skin's 1101 rows, and sy brings it to the editor's 925. The box
    // starts 2 pixels higher and is centred on the card panel.
    const juce::Rectangle<int> hint (cx - 150, juce::roundToInt (skin::digitalHintY * sy) - 2, 300, 36);

    setParameter (p, "sync", 0.0f);
    setParameter (p, "mode", 0.0f);
    // No tick comes between setting the parameters and painting, so the captions have to follow
    // the parameters themselves.
    auto image = paintUnderControls (editor);
    EXPECT_GT (goldPixelsIn (image, timeCaption), 20);
    // A caption that is hidden must leave no gold at all, while one on show needs only to pass a
    // floor, so the exact shape of the letters does not matter.
    EXPECT_EQ (goldPixelsIn (image, divisionCaption), 0);
    EXPECT_GT (goldPixelsIn (image, hint), 40);

    setParameter (p, "sync", 1.0f);
    setParameter (p, "mode", 1.0f);
    image = paintUnderControls (editor);
    EXPECT_EQ (goldPixelsIn (image, timeCaption), 0);
    EXPECT_GT (goldPixelsIn (image, divisionCaption), 20);
    EXPECT_EQ (goldPixelsIn (image, hint), 0);
    // Index 3 is the last knob this test looks at, and its caption belongs to mode 1, the same
    // mode in which the hint goes away.
    EXPECT_GT (goldPixelsIn (image, captionStrip (*Access::bbdKnobs (editor)[3])), 20);

    // The header captions are on both pages; the delay page's are not on the card page.
    EXPECT_GT (goldPixelsIn (image, skin::toEditor (skin::presetCaption, 1200, 925)), 20);
    showPage (Access::cardPageButton (editor));
    image = paintUnderControls (editor);
    EXPECT_GT (goldPixelsIn (image, skin::toEditor (skin::libraryCaption, 1200, 925)), 20);
    EXPECT_EQ (goldPixelsIn (image, divisionCaption), 0);
}

TEST (EditorPainting, LampAndUnderlinesShowTheSwitches)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();

    auto underlineCentre = [] (skin::Area groove) { return skin::toEditorExact (groove, 1200, 925).getCentre(); };
    const auto lampCentre = skin::toEditor (skin::delayActiveLamp, 1200, 925).toFloat().getCentre();

    // Taken on the card page with both switches still off. The pair is compared both ways: the
    // card page's underline is lit in this image, the other two in the later one.
    const auto before = paintEditor (editor, 1.0f).image;

    setParameter (p, "invoke", 1.0f);
    setParameter (p, "delayEnabled", 1.0f);
    showPage (Access::delayPageButton (editor));
    const auto after = paintEditor (editor, 1.0f).image;

    // The skin draws every plate's underline unlit; lit ones are clearly brighter.
    auto lit = [] (const juce::Image& on, const juce::Image& off, juce::Point<float> at)
    {
        // A fixed margin over the same point in the other image, because the skin's own groove
        // already has some brightness there.
        return brightness (on, at) > brightness (off, at) + 0.15f;
    };
    EXPECT_TRUE (lit (before, after, underlineCentre (skin::cardPageGroove)));
    EXPECT_TRUE (lit (after, before, underlineCentre (skin::delayPageGroove)));
    EXPECT_TRUE (lit (after, before, underlineCentre (skin::invokeGroove)));
    EXPECT_LT (brightness (before, lampCentre), 0.2f);
    EXPECT_GT (brightness (after, lampCentre), 0.7f);
}

TEST (EditorPainting, UnderlinesLightTheSkinsGroovesAtEverySize)
{
    EditorRig rig;
    // INVOKE is on before the editor opens, and it opens on the card page, so both grooves checked
    // below are lit without a click.
    setParameter (*rig.processor, "invoke", 1.0f);
    auto& editor = rig.open();

    for (const auto& [w, h] : allowedSizes)
    {
        editor.setSize (w, h);
        const auto image = paintEditor (editor, 1.0f).image;

        for (const auto groove : { skin::cardPageGroove, skin::invokeGroove })
        {
            // The brightest row a little above and below the groove, at its middle.
            const auto r = skin::toEditorExact (groove, w, h);
            const auto x = juce::roundToInt (r.getCentreX());
            int brightestRow = -1;
            float brightest = -1.0f;
            for (int y = (int) r.getY() - 12; y <= (int) r.getBottom() + 12; ++y)
            {
                // The strict comparison keeps the topmost of equally bright rows.
                if (const auto b = image.getPixelAt (x, y).getPerceivedBrightness(); b > brightest)
                {
                    brightest = b;
                    brightestRow = y;
                }
            }

            // The groove's edges are fractional, so the row may be one that the groove covers in
            // part. A groove from 100.4 to 103.2 allows rows 100 to 103.
            EXPECT_GE (brightestRow, (int) std::floor (r.getY())) << "at " << w << ", groove " << r.toString();
            EXPECT_LE (brightestRow, (int) std::ceil (r.getBottom()) - 1) << "at " << w << ", groove " << r.toString();
        }
    }
}

TEST (EditorPainting, SwitchesShowTheirDotWhenOffAtEverySize)
{
    EditorRig rig;
    // The dot under test is the one for the off state, so the switch is turned off before the
    // editor is built and checked below.
    setParameter (*rig.processor, "link", 0.0f);
    auto& editor = rig.open();
    auto& link = Access::linkButton (editor);
    ASSERT_FALSE (link.getToggleState());

    for (const auto& [w, h] : allowedSizes)
    {
        editor.setSize (w, h);
        const auto image = paintAlone (link);

        // The off dot's bronze ring, in the pill left of the label: a ring, not a speck.
        const auto labelFont = dynamic_cast<QuenmaraLookAndFeel&> (editor.getLookAndFeel()).getToggleLabelFont (link);
        // The pill is measured in label heights: with a label font 15 high, the first 45 columns
        // are searched and the text to the right of them is left out.
        const auto pillEnd = juce::roundToInt (3.0f * labelFont.getHeight());
        int ringPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < pillEnd; ++x)
                ringPixels += image.getPixelAt (x, y).getRed() > 150 && image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
        // The floor grows with the font, so a ring at a large size is not passed by a speck that
        // would do at a small one. With a font 15 high it takes at least 16 pixels.
        EXPECT_GT (ringPixels, juce::roundToInt (labelFont.getHeight())) << "at " << w;
    }
}

// What decides is the width in physical pixels. 1200 at 1.5 gives 1800, more than 1429, and takes
// the double picture, while exactly 1429 still takes the single one.
TEST (EditorPainting, TheDoubleDensitySkinServesWindowsWithMorePixelsThanTheSkin)
{
    struct Case { int width; float pixelScale; bool doubleDensity; };
    const Case cases[] {
        { 960, 1.0f, false }, { 1200, 1.0f, false }, { 1429, 1.0f, false },
        { 1680, 1.0f, true }, { 960, 2.0f, true },   { 1200, 1.5f, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skin::wantsDoubleDensitySkin (c.width, c.pixelScale), c.doubleDensity) << c.width << " at " << c.pixelScale;

    EditorRig rig;
    auto& editor = rig.open();
    EXPECT_EQ (Access::skinSourceFor (editor, 1.0f).getWidth(), quenmara::skinWidth);
    // The source for scale 2 must be twice the single picture both ways, since a different ratio
    // would shift the drawn skin against the layout.
    const auto& sharp = Access::skinSourceFor (editor, 2.0f);
    EXPECT_EQ (sharp.getWidth(), 2 * quenmara::skinWidth);
    EXPECT_EQ (sharp.getHeight(), 2 * quenmara::skinHeight);
}

TEST (EditorPainting, DelaySwitchesStayWholeAtEverySize)
{
    EditorRig rig;
    setParameter (*rig.processor, "sync", 1.0f);
    auto& editor = rig.open();
    auto& sync = Access::syncButton (editor);
    ASSERT_TRUE (sync.getToggleState());

    for (const auto& [w, h] : allowedSizes)
    {
        editor.setSize (w, h);
        const auto image = paintAlone (sync);

        // The lit knob is drawn, and nothing of it is cut off at the left edge.
        int litPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            // Fully opaque and nearly full red together pick out the lit knob and leave its softer
            // surroundings out.
            for (int x = 0; x < image.getWidth(); ++x)
                litPixels += image.getPixelAt (x, y).getAlpha() == 255 && image.getPixelAt (x, y).getRed() > 240 ? 1 : 0;
            // Checked in each row of the first column. A faint edge is let through, but a shape
            // cut off by the component's bounds would leave strong alpha here.
            EXPECT_LT ((int) image.getPixelAt (0, y).getAlpha(), 40) << "at " << w << ", row " << y;
        }
        EXPECT_GT (litPixels, 8) << "at " << w;
    }
}

TEST (EditorPainting, TooltipsStayAboveTheLamp)
{
    EditorRig rig;
    setParameter (*rig.processor, "delayEnabled", 1.0f);
    auto& editor = rig.open();
    const auto lamp = skin::toEditor (skin::delayActiveLamp, 1200, 925);

    juce::TooltipWindow* tip = nullptr;
    // The tooltip window is a child of the editor, so the order in which lamp and children are
    // painted decides which is on top.
    for (auto* child : editor.getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (child))
            tip = t;
    ASSERT_NE (tip, nullptr);
    // Placed over the lamp and shown by hand, so the test needs neither a hovering mouse nor the
    // tooltip's delay.
    tip->setBounds (lamp.expanded (8));
    tip->setVisible (true);

    const auto image = paintEditor (editor, 1.0f).image;
    EXPECT_LT (brightness (image, lamp.toFloat().getCentre()), 0.2f);
    tip->setVisible (false);
    // Proves that the lamp was lit all along. Without this, the dark reading above could come from
    // a lamp that was simply off.
    EXPECT_GT (brightness (paintEditor (editor, 1.0f).image, lamp.toFloat().getCentre()), 0.7f);
}

TEST (EditorPainting, SmallChangesRepaintOnlyTheirOwnArea)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.open();
    // From here the editor's repaint requests are collected as rectangles in the peer's list.
    quenmara::test::OnRecordingDesktop desktop (editor);
    auto& repaints = desktop.peer().repaints;
    // Lets a pending skin countdown end now, so that it cannot come due during the ticks below and
    // add to the list.
    tick (editor, ConsoleFrame::skinRescaleDelayTicks);
    const auto whole = editor.getLocalBounds();

    auto allWithinAny = [&] (std::initializer_list<juce::Rectangle<int>> areas)
    {
        // An empty list would pass the loop below without proving anything, so at least one
        // repaint is required.
        EXPECT_FALSE (repaints.empty());
        // Each rectangle must fit into one of the areas as a whole. One that spans two of them
        // fails, which catches small repaints merged into a large one.
        for (const auto& r : repaints)
            EXPECT_TRUE (std::any_of (areas.begin(), areas.end(), [&] (auto area) { return area.contains (r); }))
                << r.toString() << " is outside " << areas.begin()->toString() << " and the rest";
        // Leaves the list empty for the next step, so each check sees just the repaints since the
        // one before.
        repaints.clear();
    };
    auto allWithin = [&] (juce::Rectangle<int> area) { allWithinAny ({ area }); };

    // A card drawn elsewhere: the dot strip, the card shown and the history buttons,
    // each in its own area.
    repaints.clear();
    p.deck.drawNext();
    tick (editor, 1);
    const auto dots = skin::toEditor (skin::recallDotStrip, 1200, 925);
    allWithinAny ({ dots, Access::cardDisplay (editor).getBounds(), skin::toEditor (skin::previousCard, 1200, 925),
                    skin::toEditor (skin::nextCard, 1200, 925) });

    // The lamp lies inside its switch.
    setParameter (p, "delayEnabled", 1.0f);
    allWithin (skin::toEditor (skin::delayActiveButton, 1200, 925));

    // INVOKE's underline glows a little below the button.
    setParameter (p, "invoke", 1.0f);
    // Grows the button's area by 40 pixels above and below, and not sideways.
    const auto invokeArea = skin::toEditor (skin::invokeButton, 1200, 925).expanded (0, 40);
    allWithin (invokeArea);
    // Guards the check itself: an area that held the whole window would accept a full repaint.
    ASSERT_FALSE (invokeArea.contains (whole));

    // A quiet tick repaints nothing.
    tick (editor, 5);
    EXPECT_TRUE (repaints.empty());

    // On the delay page, SYNC and the mode repaint the panel, not the window; the preset
    // row marks the settings as no longer INIT's.
    showPage (Access::delayPageButton (editor));
    // Changing the page repaints much more than the parameters do, so those requests are dropped
    // before the part under test.
    repaints.clear();
    setParameter (p, "sync", 0.0f);
    setParameter (p, "mode", 1.0f);
    tick (editor, 1);
    allWithinAny ({ Access::cardDisplay (editor).getBounds(), Access::presetBox (editor).getBounds() });
}
TEST (EditorPainting, RestingCardDisplayRepaintsOnlyItsBreathingBorder)
{
    EditorRig rig;
    auto& editor = rig.open();
    quenmara::test::OnRecordingDesktop desktop (editor);
    auto& repaints = desktop.peer().repaints;
    auto& display = Access::cardDisplay (editor);
    const auto panel = display.getBounds();
    // Everything at least 12 pixels in from the panel's edge. The ring outside it is where the
    // breathing border and the hover rim may draw.
    const auto inner = panel.reduced (12);

    auto paintPanel = [&]
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        // Calls paint directly, so the image starts at the panel's own corner and holds no child
        // components.
        display.paint (g);
        return image;
    };
    auto sameInside = [&] (const juce::Image& a, const juce::Image& b)
    {
        // Moves the inner area from the editor's coordinates to the panel's, where it starts at
        // (12, 12).
        const auto r = inner - panel.getPosition();
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto before = paintPanel();
    repaints.clear();
    for (int i = 0; i < 40; ++i)
        display.timerCallback();
    // The first 40 calls cover the breathing at rest. Entering with the mouse adds the hover rim,
    // and 40 more let it develop.
    display.mouseEnter (quenmara::test::mouseEventFor (display, {}, false));
    for (int i = 0; i < 40; ++i)
        display.timerCallback();

    // Breathing and the hover rim change the border only, and only the border is
    // asked to be repainted.
    const auto after = paintPanel();
    EXPECT_TRUE (sameInside (before, after));
    // The checks in the loop hold for an empty list too, so the border must have asked for at
    // least one repaint.
    EXPECT_FALSE (repaints.empty());
    for (const auto& r : repaints)
    {
        EXPECT_TRUE (panel.contains (r)) << r.toString();
        EXPECT_FALSE (r.intersects (inner)) << r.toString();
    }

    // A new card cross-fades across the whole panel.
    repaints.clear();
    display.setCard ("Another card", "T-2", true);
    display.timerCallback();
    // One request that covers the whole panel is enough. Smaller ones for the border may be in the
    // list beside it.
    EXPECT_NE (std::find_if (repaints.begin(), repaints.end(), [&] (auto r) { return r.contains (panel); }), repaints.end());
}
} // namespace
