// Review pictures of the whole editor.
//
// Set QUENMARA_REVIEW_DIR to a folder and run this test to write PNG files of the
// editor at its smallest, default and largest size, on both pages, in Digital and
// BBD, with INVOKE and DELAY ACTIVE off and on, at twice the pixel density, and
// with the FATE knob's value bubble up:
//
//   QUENMARA_REVIEW_DIR=/tmp/review xvfb-run -a ./build/QuenmaraGuiTests --gtest_filter='EditorReview.*'
//
// Without the variable the test is skipped, so ordinary test runs write nothing.

#include "EditorTestSupport.h"

using Access = EditorTestAccess;

namespace
{
juce::File reviewFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENMARA_REVIEW_DIR", {});
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// As the window would show it: the skin already resampled for this size and scale.
juce::Image snapshot (QuenmaraAudioProcessorEditor& editor, float scale)
{
    editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    for (int i = 0; i < editor.skinRescaleDelayTicks; ++i)
        editor.timerCallback();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

struct Look
{
    const char* name;
    bool delayPage;
    float sync, mode, invoke, delayEnabled;
};

const Look looks[] {
    { "sortil", false, 1, 0, 0, 0 },
    { "sortil-invoke-active", false, 1, 0, 1, 1 },
    { "delay-digital-sync", true, 1, 0, 0, 1 },
    { "delay-bbd-free-invoke", true, 0, 1, 1, 0 },
};
} // namespace

TEST (EditorReview, WritesReviewPictures)
{
    const auto folder = reviewFolder();
    if (folder == juce::File())
        GTEST_SKIP() << "set QUENMARA_REVIEW_DIR to write the review pictures";
    ASSERT_TRUE (folder.createDirectory());

    quenmara::test::EditorRig rig;
    auto& p = *rig.processor;
    // A history to show in the recall dots: five cards, the fourth on show.
    while (p.deck.getHistoryPlace().size < 5)
        p.deck.drawNext();
    p.deck.stepBack();

    auto& editor = rig.open();
    editor.timerCallback();

    auto apply = [&] (const Look& look)
    {
        auto& page = look.delayPage ? Access::delayPageButton (editor) : Access::cardPageButton (editor);
        page.onClick();
        quenmara::test::setParameter (p, "sync", look.sync);
        quenmara::test::setParameter (p, "mode", look.mode);
        quenmara::test::setParameter (p, "invoke", look.invoke);
        quenmara::test::setParameter (p, "delayEnabled", look.delayEnabled);
    };

    for (const auto& [w, h] : { std::pair { 960, 740 }, std::pair { 1200, 925 }, std::pair { 1680, 1294 } })
    {
        editor.setSize (w, h);
        for (const auto& look : looks)
        {
            apply (look);
            const auto name = "editor-" + juce::String (w) + "-" + look.name;
            EXPECT_TRUE (writePng (snapshot (editor, 1.0f), folder.getChildFile (name + ".png")));
            if (w == 1200 && (look.name == juce::String ("sortil-invoke-active") || look.name == juce::String ("delay-bbd-free-invoke")))
            {
                EXPECT_TRUE (writePng (snapshot (editor, 2.0f), folder.getChildFile (name + "@2x.png")));
            }
        }
    }

    // The value bubble of a large knob while it is held.
    editor.setSize (1200, 925);
    apply (looks[0]);
    auto& fate = Access::fateKnob (editor);
    quenmara::test::setParameter (p, "fate", 42.0f);
    fate.mouseDown (quenmara::test::mouseEventFor (fate, quenmara::test::leftButton, false));
    EXPECT_TRUE (writePng (snapshot (editor, 1.0f), folder.getChildFile ("editor-1200-fate-bubble.png")));
    fate.mouseUp (quenmara::test::mouseEventFor (fate, quenmara::test::leftButton, false));
}
