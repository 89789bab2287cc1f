#pragma once

#include <array>

#include <juce_graphics/juce_graphics.h>

#include "persistence/EditorSettings.h"

// Where things sit on the skin picture, in its own pixels. The editor keeps the
// picture's proportions and maps every area to the window by the same rule, so the
// controls land on the artwork at any allowed size.
namespace quenmara::skin
{
struct Area
{
    float x, y, w, h;
};

// Each of the four values is scaled and rounded on its own, so neighbouring
// controls may differ by a pixel at their shared edge; the skin is drawn by the
// same factors, so they still meet its artwork.
inline juce::Rectangle<int> toEditor (Area a, int editorWidth, int editorHeight)
{
    const auto sx = static_cast<float> (editorWidth) / static_cast<float> (skinWidth);
    const auto sy = static_cast<float> (editorHeight) / static_cast<float> (skinHeight);
    return { juce::roundToInt (a.x * sx), juce::roundToInt (a.y * sy), juce::roundToInt (a.w * sx),
             juce::roundToInt (a.h * sy) };
}

// The same area unrounded, for marks finer than a pixel (a 4 px groove is under 3 px
// at the smallest size, where rounding its edge and height apart can miss it).
inline juce::Rectangle<float> toEditorExact (Area a, int editorWidth, int editorHeight)
{
    const auto sx = static_cast<float> (editorWidth) / static_cast<float> (skinWidth);
    const auto sy = static_cast<float> (editorHeight) / static_cast<float> (skinHeight);
    return { a.x * sx, a.y * sy, a.w * sx, a.h * sy };
}

// The lettering painted over the skin was set in a window of the opening width and
// grows and shrinks with the window, as the skin's own engraving does.
inline constexpr float letteringDesignWidth = 1200.0f;
inline float letteringScale (int editorWidth) { return static_cast<float> (editorWidth) / letteringDesignWidth; }

// The skin is also drawn at twice its size. A window that shows more pixels than the
// skin has (a large window, a dense screen, or both) resamples that one down rather
// than this one up, so lines and lettering stay sharp.
inline bool wantsDoubleDensitySkin (int editorWidth, float pixelScale)
{
    return static_cast<float> (editorWidth) * pixelScale > static_cast<float> (skinWidth);
}

// Controls.
inline constexpr Area logo { 455, 20, 520, 205 };
inline constexpr Area previousPreset { 58, 108, 42, 40 };
inline constexpr Area presetBox { 106, 108, 266, 40 };
inline constexpr Area nextPreset { 378, 108, 42, 40 };
inline constexpr Area savePreset { 1008, 108, 112, 40 };
inline constexpr Area saveAsPreset { 1133, 108, 112, 40 };
inline constexpr Area deletePreset { 1258, 108, 112, 40 };
inline constexpr Area cardDisplay { 307, 268, 795, 585 };
inline constexpr Area previousCard { 48, 327, 84, 78 };
inline constexpr Area nextCard { 149, 327, 84, 78 };
inline constexpr Area chaosKnob { 34, 597, 212, 212 };
inline constexpr Area fateKnob { 1173, 294, 212, 212 };
inline constexpr Area mixKnob { 1174, 599, 212, 212 };
inline constexpr Area delayActiveButton { 38, 911, 224, 150 };
inline constexpr Area invokeButton { 310, 916, 206, 147 };
inline constexpr Area cardPageButton { 528, 916, 206, 147 };
inline constexpr Area delayPageButton { 747, 917, 205, 146 };
inline constexpr Area editDeckButton { 965, 917, 209, 146 };
inline constexpr Area reloadDeckButton { 1186, 917, 207, 146 };

// The delay page, all inside the card display's area.
inline constexpr Area modeBox { 330, 348, 190, 44 };
inline constexpr Area syncButton { 548, 344, 122, 52 };
inline constexpr Area linkButton { 680, 344, 142, 52 };
inline constexpr Area pingPongButton { 835, 344, 166, 52 };
inline constexpr Area timeLKnob { 320, 430, 120, 158 };
inline constexpr Area timeRKnob { 445, 430, 120, 158 };
inline constexpr Area feedbackKnob { 570, 430, 120, 158 };
inline constexpr Area widthKnob { 695, 430, 120, 158 };
inline constexpr Area highPassKnob { 820, 430, 120, 158 };
inline constexpr Area lowPassKnob { 945, 430, 120, 158 };
// Over the time knobs, which they replace while SYNC is on.
inline constexpr Area divisionLBox { 320, 477, 120, 42 };
inline constexpr Area divisionRBox { 445, 477, 120, 42 };
inline constexpr Area bbdAgeKnob { 330, 672, 128, 160 };
inline constexpr Area bbdDriveKnob { 480, 672, 128, 160 };
inline constexpr Area bbdNoiseKnob { 630, 672, 128, 160 };
inline constexpr Area bbdModKnob { 780, 672, 128, 160 };
inline constexpr Area bbdToneKnob { 930, 672, 128, 160 };

// Painted by the parts of the window themselves.
inline constexpr Area presetCaption { 58, 78, 362, 22 };
inline constexpr Area libraryCaption { 1008, 78, 362, 22 };
inline constexpr Area delayActiveLamp { 60, 937, 88, 88 };

// The groove the skin cuts near the foot of a bottom-row key, where that key's live
// underline lights up: 17 px above the key's lower edge, a little under half the
// key's face wide, 4 px deep. The skin generator cuts it from this same rule.
constexpr Area grooveUnder (Area key)
{
    const auto halfWidth = 0.23f * (key.w - 10.0f) + 4.0f;
    const auto centreY = key.y + key.h - 17.0f;
    return { key.x + 0.5f * key.w - halfWidth, centreY - 2.0f, 2.0f * halfWidth, 4.0f };
}
inline constexpr Area invokeGroove = grooveUnder (invokeButton);
inline constexpr Area cardPageGroove = grooveUnder (cardPageButton);
inline constexpr Area delayPageGroove = grooveUnder (delayPageButton);

// The FATE number, engraved between the 0 and 9999 of the knob's scale.
inline constexpr Area fateReadout { 1239, 504, 80, 24 };
// The strip under the history buttons that holds the four recall dots.
inline constexpr Area recallDotStrip { 55, 420, 172, 44 };
inline constexpr std::array<float, 4> recallDotX { 77.5f, 119.5f, 162.5f, 203.75f };
inline constexpr float recallDotY = 441.25f;
// Where the hint line sits on the delay page in Digital mode.
inline constexpr float digitalHintY = 752.0f;
} // namespace quenmara::skin
