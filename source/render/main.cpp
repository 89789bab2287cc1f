#include <csignal>
#include <iostream>
#include <unistd.h>

#include <juce_events/juce_events.h>

#include "OutputFile.h"
#include "RenderTool.h"

namespace
{
std::atomic<bool> stopRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The first Ctrl-C lets the renders under way drop their unfinished files; a second one
// ends the program at once, the way a terminal user expects.
extern "C" void requestStop (int signalNumber)
{
    stopRequested.store (true);
    std::signal (signalNumber, SIG_DFL);
}
} // namespace

int main (int argc, char** argv)
{
    quenmara::render::OutputFile::rememberFileMode();
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    const juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    return quenmara::render::runRenderTool (arguments, { std::cout, std::cerr, ::isatty (STDERR_FILENO) == 1 }, stopRequested);
}
