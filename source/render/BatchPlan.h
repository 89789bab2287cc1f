#pragma once

#include <optional>
#include <vector>

#include "AudioFiles.h"

// Which files a run reads and which it writes, settled before anything is rendered, so
// that a run that cannot complete as asked is refused whole.
namespace quenmara::render
{
struct InputFile
{
    juce::File file;
    // Where a file found inside a folder's subfolders sits below that folder; its output
    // sits as far below the output folder. Empty for everything else.
    juce::String subfolder;
};

// The file a command-line argument names, relative to the working folder unless absolute.
// A name is only ever a name: "~kick.wav" is that file, not a home folder.
juce::File fileFromArgument (const juce::String& argument);

// The files the arguments name: a file as it is (whatever its name), a folder's audio
// files (hidden ones aside) and, when `recursive`, those of its subfolders. Sorted within
// each folder, each file once. False with `error` for an argument that names nothing, or
// a folder without audio files.
bool collectInputs (const std::vector<juce::String>& arguments, bool recursive, std::vector<InputFile>& inputs,
                    juce::String& error);

// The output's name: the input's own followed by the seed, four digits so that a listing
// sorts by seed ("kick_fate0042.wav"), or "_quenmara" when no seed was rolled.
juce::String outputName (const juce::File& input, std::optional<int> seed, FileType);

struct PlannedOutput
{
    size_t input;             // index into the inputs
    std::optional<int> seed;  // rolled, or none
    juce::File file;
};

// One output per input and seed, input by input, seeds in order. Refuses two outputs of
// one name, and an output that would land on an input.
bool planOutputs (const std::vector<InputFile>& inputs, const std::vector<std::optional<int>>& seeds,
                  const juce::File& outputFolder, FileType, std::vector<PlannedOutput>& outputs, juce::String& error);

// The first of `files` that exists already, as an error; true when none does.
bool noneExists (const std::vector<juce::File>& files, juce::String& error);

// Makes the output folder (and the subfolders outputs need) and checks that files can be
// created in it.
bool prepareOutputFolders (const juce::File& outputFolder, const std::vector<PlannedOutput>& outputs, juce::String& error);
} // namespace quenmara::render
