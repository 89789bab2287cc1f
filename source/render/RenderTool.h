#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace quenmara::render
{
struct ToolStreams
{
    std::ostream& out;       // help, version and the closing summary
    std::ostream& err;       // errors, warnings and the progress bar
    bool errIsTerminal;      // the bar is drawn only where someone watches it
};

// Exit status of a run stopped by `stopRequested` (the shell's for a SIGINT).
inline constexpr int exitInterrupted = 130;

// quenmara-render as a whole, its arguments without the program's name: reads the command
// line, settles the settings, the inputs and the outputs and refuses the run before
// anything is written if any of them is wrong, renders, writes the sheet. Once
// `stopRequested` is set no further output is started and those under way are dropped
// unfinished. Returns the exit status. Needs JUCE's message manager (the parameter tree
// lives on it) and runs on its thread.
int runRenderTool (const std::vector<std::string>& arguments, ToolStreams streams, const std::atomic<bool>& stopRequested);
} // namespace quenmara::render
