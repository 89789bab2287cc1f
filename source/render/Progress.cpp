/*
 * Turns counts raised by other threads into one terminal line that is rewritten in place. When
 * enabled, the constructor starts a thread that wakes every 200 ms and draws from the atomic
 * counters, so renders never wait for it. The mutex guards `finished`; setting that flag ends the
 * thread, and finish() then draws the last state itself.
 */
#include "Progress.h"

#include <cmath>

namespace quenmara::render
{
namespace
{
    constexpr int barWidth = 30;
    // Often enough to look alive, seldom enough to cost nothing.
    constexpr auto redrawInterval = std::chrono::milliseconds (200);

    double now() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

    // Rounds up to whole seconds and shows hours only from 60 minutes on: 65.2 gives 1:06, 3725
    // gives 1:02:05.
    juce::String clock (double seconds)
    {
        const auto whole = static_cast<int> (std::ceil (seconds));
        const auto minutes = whole / 60;
        return (minutes >= 60 ? juce::String (minutes / 60) + ":" + juce::String (minutes % 60).paddedLeft ('0', 2)
                              : juce::String (minutes))
               + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }
} // namespace

Progress::Progress (std::ostream& terminal, bool isEnabled, int files, juce::int64 frames)
    : out (terminal), enabled (isEnabled), totalFiles (files), totalFrames (frames), startSeconds (now())
{
    if (! enabled)
        return;

    redraw = std::thread ([this]
    {
        std::unique_lock lock (mutex);
        while (! wake.wait_for (lock, redrawInterval, [this] { return finished; }))
            draw();
    });
}

Progress::~Progress() { finish(); }

void Progress::finish()
{
    {
        const std::lock_guard lock (mutex);
        // The destructor calls this again after an explicit finish, and a thread can be joined
        // only once.
        if (finished)
            return;
        finished = true;
    }
    wake.notify_all();
    if (! enabled)
        return;

    // Joined first, so that the two draws never write at once.
    redraw.join();
    draw();
    out << "\n" << std::flush;
}

// The time left assumes the pace so far: a quarter done in 30 s leaves 30 * 0.75 / 0.25 = 90 s,
// shown as 1:30.
juce::String Progress::line (int done, int files, double fraction, double elapsed)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);
    const auto filled = static_cast<int> (std::floor (fraction * barWidth));
    auto text = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled) + "] "
                + juce::String (done) + "/" + juce::String (files) + " files";

    // Nothing to go on before the first samples are through.
    if (fraction > 0.0 && done < files)
        text << "  " << clock (elapsed * (1.0 - fraction) / fraction) << " left";
    return text;
}

void Progress::draw()
{
    const auto files = filesDone.load();
    // A failed render counts as a file but may add fewer frames, so the file count alone decides
    // when all is done.
    const auto fraction = files >= totalFiles ? 1.0
                          : totalFrames > 0   ? static_cast<double> (framesDone.load()) / static_cast<double> (totalFrames)
                                              : static_cast<double> (files) / std::max (1, totalFiles);
    // "\r" returns to the start of the line, and erasing to its end clears a longer
    // line drawn before.
    out << "\r" << line (files, totalFiles, fraction, now() - startSeconds) << "\x1b[K" << std::flush;
}
} // namespace quenmara::render
