// The progress bar's line: how much is done, and the time left at the pace so far.

#include <gtest/gtest.h>

#include "render/Progress.h"

namespace
{
TEST (RenderProgress, TheLineShowsFilesDoneAndTheTimeLeftAtThePaceSoFar)
{
    struct Case
    {
        int done, files;
        double fraction, elapsed;
        const char* line;
    };
    const Case cases[] {
        { 0, 10, 0.0, 0.0, "[------------------------------] 0/10 files" },
        { 2, 10, 0.25, 10.0, "[#######-----------------------] 2/10 files  0:30 left" },
        { 5, 8, 0.5, 3725.0, "[###############---------------] 5/8 files  1:02:05 left" },
        { 0, 1, 0.999, 99.9, "[#############################-] 0/1 files  0:01 left" },
        { 3, 3, 1.0, 12.0, "[##############################] 3/3 files" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (quenmara::render::Progress::line (c.done, c.files, c.fraction, c.elapsed), juce::String (c.line));
}
} // namespace
