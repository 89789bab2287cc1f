#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AudioFiles.h"

namespace quenmara::render
{
struct SeedRange
{
    int first = 0, last = 0;
};

// A run as the command line asks for it. Values are still text where the parameters'
// own ranges decide whether they are good (--set, --chaos).
struct RenderRequest
{
    std::vector<juce::String> inputs;
    juce::String outputFolder;
    bool recursive = false;

    juce::String preset;                       // empty: none
    std::vector<juce::String> assignments;     // "id=value", in the order given
    std::optional<juce::String> chaos;
    double tempo = 120.0;
    std::optional<SeedRange> seeds;            // --fate N is N..N

    std::optional<double> tailSeconds;
    FileType type = FileType::wav;
    std::optional<SampleDepth> depth;
    juce::String sheet;                        // empty: none
    int jobs = 1;
    bool quiet = false;
    bool force = false;
};

// The command line read: either a request to run, or what to print and the exit status
// (help, the version, or one line saying what is wrong).
struct CommandLine
{
    std::optional<RenderRequest> request;
    juce::String message;
    int exitStatus = 0;
};

// Exit statuses: a command line that asks for something impossible, and a run that could
// not do what it was asked.
inline constexpr int exitBadCommandLine = 2;
inline constexpr int exitFailed = 1;

CommandLine readCommandLine (const std::vector<std::string>& arguments);

// "A..B" with 0 <= A <= B <= the highest FATE; nothing otherwise.
std::optional<SeedRange> parseSeedRange (const juce::String&);
} // namespace quenmara::render
