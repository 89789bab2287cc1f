#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenmara::test
{
// Where the review tests write their pictures: the folder named by QUENMARA_REVIEW_DIR,
// or no folder (and no pictures) when it is not set.
inline juce::File reviewFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENMARA_REVIEW_DIR", {});
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace quenmara::test
