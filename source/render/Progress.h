#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include <juce_core/juce_core.h>

namespace quenmara::render
{
// A one-line progress bar on a terminal: files done of all, and the time left, estimated
// from how much of the input has been rendered so far. Redrawn a few times a second from
// a thread of its own; renders only count. Does nothing when not enabled.
class Progress
{
public:
    Progress (std::ostream& terminal, bool enabled, int totalFiles, juce::int64 totalInputFrames);
    ~Progress();

    void addFrames (juce::int64 frames) noexcept { framesDone += frames; }
    void fileDone() noexcept { ++filesDone; }

    // Draws the last state and moves to a fresh line.
    void finish();

    // The bar's text for a state, without the carriage return.
    static juce::String line (int filesDone, int totalFiles, double fractionDone, double secondsElapsed);

private:
    void draw();

    std::ostream& out;
    const bool enabled;
    const int totalFiles;
    const juce::int64 totalFrames;
    const double startSeconds;
    std::atomic<int> filesDone { 0 };
    std::atomic<juce::int64> framesDone { 0 };

    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread redraw;
};
} // namespace quenmara::render
