#pragma once

#include <optional>
#include <vector>

#include "OutputMeter.h"
#include "ParameterText.h"

// The sheet beside the outputs: per output file what was set and what came out. A
// row's parameter values are written as `--set` reads them, so a row can be rendered
// again from the command line.
namespace quenmara::render
{
enum class SheetFormat
{
    csv,
    json
};

// By the file's extension, ".csv" or ".json"; nothing for any other.
std::optional<SheetFormat> sheetFormatFor (const juce::File&);

struct SheetRow
{
    juce::String output, input;
    std::optional<int> seed; // the FATE rolled, if one was
    std::vector<ShownValue> parameters;
    OutputReading reading;
    double seconds = 0.0;
};

// CSV: a header line, then one line per row (RFC 4180 quoting, "\n" line ends).
// JSON: an array with one flat object per row; switches as booleans, numbers as numbers.
// Levels in dB with two decimals; a level that does not exist (the peak of silence, the
// loudness of a file too short to measure) is "-inf" in CSV and null in JSON.
juce::String sheetText (const std::vector<SheetRow>& rows, SheetFormat);
} // namespace quenmara::render
