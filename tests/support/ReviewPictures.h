#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenmara::test
{
// Review pictures are written as PNG files into the folder named by QUENMARA_REVIEW_DIR.
// Without it they are still rendered (which runs every painting path they show) and
// only checked to be pictures, so ordinary test runs write nothing.
inline juce::File reviewFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENMARA_REVIEW_DIR", {});
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

inline bool keepPicture (const juce::Image& image, const juce::String& fileName)
{
    if (! image.isValid() || image.getWidth() == 0 || image.getHeight() == 0)
        return false;

    const auto folder = reviewFolder();
    if (folder == juce::File())
        return true;

    if (folder.createDirectory().failed())
        return false;

    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace quenmara::test
