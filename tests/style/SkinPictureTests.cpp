/*
 * Checks the two embedded skin pictures against the positions the layout relies on. Each is
 * decoded once, on first use, and shared by the tests, which check format and size and then sort
 * sampled pixels into gold or near black. Probe coordinates belong to the single-density picture
 * and are multiplied by the density, so one table serves both.
 */
#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
const juce::Image& skin()
{
    static const juce::Image image = juce::ImageFileFormat::loadFrom (BinaryData::QuenmaraSkin_png,
                                                                      (size_t) BinaryData::QuenmaraSkin_pngSize);
    return image;
}

const juce::Image& doubleDensitySkin()
{
    static const juce::Image image = juce::ImageFileFormat::loadFrom (BinaryData::QuenmaraSkin2x_png,
                                                                      (size_t) BinaryData::QuenmaraSkin2x_pngSize);
    return image;
}

bool isGold (juce::Colour c)
{
    // Red has to lead blue clearly, so a bright grey fails: (198, 144, 55) passes, (198, 198, 198)
    // does not.
    return c.getRed() > 90 && c.getRed() > c.getBlue() + 30;
}

bool isClear (juce::Colour c)
{
    // Not the opposite of isGold: (60, 60, 60) is neither, so it fails both kinds of probe.
    return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 24;
}

TEST (SkinPicture, IsAnOpaqueRgbPictureOfTheLayoutSize)
{
    struct Case { const char* what; const char* png; int pngSize; const juce::Image& image; int density; };
    const Case cases[] {
        { "skin", BinaryData::QuenmaraSkin_png, BinaryData::QuenmaraSkin_pngSize, skin(), 1 },
        { "double-density skin", BinaryData::QuenmaraSkin2x_png, BinaryData::QuenmaraSkin2x_pngSize, doubleDensitySkin(), 2 },
    };
    for (const auto& c : cases)
    {
        // PNG colour type 2 (truecolour, no alpha) sits right after the IHDR size fields.
        ASSERT_GT (c.pngSize, 26) << c.what;
        // The signature, chunk length, chunk type and two sizes fill offsets 0 to 23; the bit
        // depth is at 24 and the colour type at 25.
        EXPECT_EQ (static_cast<const unsigned char*> (static_cast<const void*> (c.png))[25], 2) << c.what;

        ASSERT_TRUE (c.image.isValid()) << c.what;
        EXPECT_EQ (c.image.getWidth(), 1429 * c.density) << c.what;
        EXPECT_EQ (c.image.getHeight(), 1101 * c.density) << c.what;
        EXPECT_EQ (c.image.getFormat(), juce::Image::RGB) << c.what;
        EXPECT_FALSE (c.image.hasAlphaChannel()) << c.what;
    }
}

// The CHAOS body is centred on (140, 703), so y = 625 lies 78 above the centre, inside the radius
// of 80, and y = 616 lies 87 above, outside it.
struct Probe
{
    const char* what;
    int x, y;
    bool gold; // false: must be left clear (near black)
};

// Knob bodies fill 40/53 of their 212-pixel boxes (radius 80): gold just inside
// that radius, nothing just outside it, a gold spindle round the centre.
const Probe probes[] {
    { "CHAOS spindle", 140, 696, true },
    { "CHAOS bezel top", 140, 625, true },
    { "CHAOS bezel left", 62, 703, true },
    { "CHAOS beyond body", 140, 616, false },
    { "FATE spindle", 1279, 393, true },
    { "FATE bezel top", 1279, 322, true },
    { "FATE beyond body", 1279, 313, false },
    { "MIX spindle", 1280, 698, true },
    { "MIX bezel left", 1202, 705, true },
    { "DELAY ACTIVE lamp bezel", 104, 931, true },
    { "previous card arrow", 90, 366, true },
    { "next card arrow", 191, 366, true },
    { "INVOKE edge", 413, 918, true },
    { "RELOAD DECK edge", 1289, 919, true },
    { "PRESET caption", 239, 89, false },
    { "preset box", 239, 128, false },
    { "previous preset", 79, 128, false },
    { "next preset", 399, 128, false },
    { "LIBRARY caption", 1189, 89, false },
    { "SAVE", 1064, 128, false },
    { "SAVE AS", 1189, 128, false },
    { "DELETE", 1314, 128, false },
    { "card display", 704, 560, false },
    { "FATE number window", 1279, 516, false },
    { "SORTIL groove", 631, 1046, false },
};

TEST (SkinPicture, FurnitureSitsWhereTheLayoutExpectsIt)
{
    ASSERT_TRUE (skin().isValid());

    ASSERT_TRUE (doubleDensitySkin().isValid());

    // The double-density picture is the same console: its pixel pairs meet the same layout.
    for (const auto& probe : probes)
    {
        for (const auto& [picture, density] : { std::pair { &skin(), 1 }, std::pair { &doubleDensitySkin(), 2 } })
        {
            // At density 2 the pixel read is the top-left one of its group of four: (140, 696)
            // becomes (280, 1392).
            const auto colour = picture->getPixelAt (probe.x * density, probe.y * density);
            EXPECT_EQ (probe.gold ? isGold (colour) : isClear (colour), true)
                << probe.what << " at (" << probe.x << ", " << probe.y << ") x" << density << " is " << colour.toDisplayString (false);
        }
    }
}

TEST (SkinPicture, LogoLetteringFillsTheMiddleOfTheHeader)
{
    ASSERT_TRUE (skin().isValid());

    int goldPixels = 0;
    // Samples a single row of 520 pixels, of which at least 61, about 12 per cent, have to be
    // gold.
    for (int x = 455; x < 975; ++x)
        goldPixels += isGold (skin().getPixelAt (x, 125)) ? 1 : 0;

    EXPECT_GT (goldPixels, 60);
}
} // namespace
