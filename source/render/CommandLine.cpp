/*
 * Parses the arguments with CLI11 into local variables, then checks the values and copies them
 * into a RenderRequest. The result carries either that request or a message: the texts for help
 * and version leave the exit status alone, while a parse error or a refused value sets
 * exitBadCommandLine. Checks run one after another and the first bad value ends the reading.
 * Paths, the preset, assignments and CHAOS are passed on as text without being looked into here.
 */
#include "CommandLine.h"

#include <thread>

#include <CLI/CLI.hpp>

#include "RenderFile.h"
#include "plugin/Parameters.h"

namespace quenmara::render
{
namespace
{
    // Longer than any tail a delay of 16 s at the top feedback needs to fade, short
    // enough that a slip of the finger does not fill the disk.
    constexpr double longestFixedTailSeconds = 600.0;
    // Beyond these a tempo is a typing error rather than music; at or below 1 BPM the
    // plug-in itself ignores a host's tempo.
    constexpr double slowestTempo = 1.0, fastestTempo = 999.0;

    // Printed at the end of --help, so it has to keep pace with the options declared in
    // readCommandLine.
    const char* examples = R"(
Examples:
  Ten FATE variations of every audio file in a folder, with a sheet of what each seed set:
    quenmara-render stems/ --seeds 1..10 --chaos 60 --out renders --sheet renders/seeds.csv
  One file through a preset of the plug-in, its feedback raised, in the BBD character:
    quenmara-render vocal.wav --preset "Dub Space.qmpreset" --set feedback=70 --set mode=bbd --out renders
  Synced echoes at the song's tempo, written as 16-bit FLAC, four files at a time:
    quenmara-render drums/*.wav --tempo 92 --set divisionL="1/8 D" --format flac --depth 16 --jobs 4 --out renders
)";

    juce::String oneLine (const std::string& text)
    {
        // A parser message may span several lines, while an error is reported as one.
        return juce::String (text).replace ("\n", " ").trim();
    }

    int numberOfCores()
    {
        // hardware_concurrency gives 0 when the number is unknown; as the default for --jobs that
        // would be refused as below 1.
        return static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    }
} // namespace

std::optional<SeedRange> parseSeedRange (const juce::String& text)
{
    // "1..10" splits at index 1 into "1" and "10". With "1...5" the second part is ".5", which
    // isCount refuses.
    const auto dots = text.indexOf ("..");
    // Covers both a missing ".." (-1) and one with nothing in front of it (0).
    if (dots <= 0)
        return std::nullopt;

    const auto first = text.substring (0, dots), last = text.substring (dots + 2);
    // Digits alone rule out signs and spaces, and four of them at most keep getIntValue far from
    // overflow.
    const auto isCount = [] (const juce::String& s) { return s.isNotEmpty() && s.length() <= 4 && s.containsOnly ("0123456789"); };
    // Equal ends pass: "7..7" is a single seed.
    if (! isCount (first) || ! isCount (last) || first.getIntValue() > last.getIntValue())
        return std::nullopt;
    return SeedRange { first.getIntValue(), last.getIntValue() };
}

CommandLine readCommandLine (const std::vector<std::string>& arguments)
{
    CLI::App app { "Puts audio files through the Quenmara delay, with the plug-in's settings and its FATE rolls.",
                   "quenmara-render" };
    app.footer (examples);
    app.set_version_flag ("--version", std::string ("quenmara-render ") + JucePlugin_VersionString);

    // CLI11 keeps references to these variables and fills them during parse; an option that is not
    // given leaves its variable at the value set here.
    std::vector<std::string> inputs, assignments;
    std::string out, preset, seeds, chaos, sheet, format = "wav", depth;
    double tempo = 120.0, tail = -1.0;
    // The -1 here and for the tail are mere fillers. Whether an option was given is asked of
    // app.count, so --fate=-1 is refused as out of range rather than taken for absent.
    int fate = -1, jobs = numberOfCores();
    bool recursive = false, quiet = false, force = false;

    app.add_option ("INPUT", inputs, "Audio files (WAV, AIFF, FLAC, Ogg and what else libsndfile reads) or folders of them, "
                                     "e.g. kick.wav loops/")->required()->type_name ("INPUT");
    app.add_option ("-o,--out", out, "Folder the outputs go to (made if missing), e.g. --out renders")->required()->type_name ("DIR");
    app.add_flag ("-r,--recursive", recursive, "Also the audio files in subfolders of a folder given; their outputs keep their "
                                               "subfolders, e.g. --recursive");
    app.add_option ("--preset", preset, "A preset saved by the plug-in, e.g. --preset \"Dub Space.qmpreset\"")->type_name ("FILE");
    // One value per --set: an option bound to a vector would otherwise go on collecting, and
    // "--set mode=bbd kick.wav" would take the input for an assignment. Repeated --set options add
    // up in order.
    app.add_option ("--set", assignments,
                    "One parameter in the units the editor shows (percent, ms, Hz, x; on/off; a choice by its name), "
                    "after the preset, e.g. --set feedback=60 --set mode=bbd --set divisionL=\"1/8 D\". IDs: "
                        + juce::StringArray (parameterIdsInOrder.data(), numParameters).joinIntoString (", ").toStdString())
        ->type_name ("ID=VALUE")
        ->allow_extra_args (false);
    app.add_option ("--tempo", tempo, "Tempo for the synced divisions (default 120), e.g. --tempo 92")->type_name ("BPM");
    auto* fateOption = app.add_option ("--fate", fate, "Rolls FATE from this seed (0 to 9999) as the plug-in's FATE control "
                                                       "does, e.g. --fate 42")->type_name ("N");
    auto* seedsOption = app.add_option ("--seeds", seeds, "One output per seed from A to B, each rolled like --fate, "
                                                          "e.g. --seeds 1..100")->type_name ("A..B");
    // Giving both is a parse error, so the two blocks further down that set the seeds cannot both
    // run.
    fateOption->excludes (seedsOption);
    app.add_option ("--chaos", chaos, "CHAOS in percent, how far a roll may stray (same as --set chaos=X), e.g. --chaos 60")
        ->type_name ("X");
    app.add_option ("--tail", tail, "Seconds after the input ends, instead of until the echoes stay below -90 dBFS for a "
                                    "second (at most 16 s), e.g. --tail 4")->type_name ("SECONDS");
    // A value outside the list fails in the parse, which is why the later comparisons can treat
    // everything but "flac" as WAV. The same holds for --depth.
    app.add_option ("--format", format, "wav (default) or flac, e.g. --format flac")->type_name ("FORMAT")->check (CLI::IsMember ({ "wav", "flac" }));
    app.add_option ("--depth", depth, "16, 24 or float (WAV only); default: float for float input, else 24, e.g. --depth 16")
        ->type_name ("DEPTH")->check (CLI::IsMember ({ "16", "24", "float" }));
    app.add_option ("--sheet", sheet, "Writes what each output was set to and its peak and loudness, CSV or JSON by the "
                                      "extension, e.g. --sheet renders/sheet.csv")->type_name ("FILE");
    app.add_option ("-j,--jobs", jobs, "Files rendered at once (default: the number of cores), e.g. --jobs 2")->type_name ("N");
    app.add_flag ("-q,--quiet", quiet, "No progress bar and no summary, e.g. --quiet");
    app.add_flag ("-f,--force", force, "Replaces outputs (and the sheet) that exist already, e.g. --force");

    CommandLine result;
    // The help and version exceptions derive from ParseError too, so their handlers have to stand
    // before the general one.
    try
    {
        // CLI11 takes a vector from its back: "a.wav --out r" is handed over as "r", "--out",
        // "a.wav". The program's name must not be among the arguments, or it would count as an
        // INPUT.
        std::vector<std::string> reversed (arguments.rbegin(), arguments.rend());
        app.parse (reversed);
    }
    catch (const CLI::CallForHelp&)
    {
        result.message = app.help();
        return result;
    }
    catch (const CLI::CallForVersion&)
    {
        result.message = std::string ("quenmara-render ") + JucePlugin_VersionString + "\n";
        return result;
    }
    catch (const CLI::ParseError& e)
    {
        result.message = oneLine (e.what()) + " (--help lists the options)";
        result.exitStatus = exitBadCommandLine;
        return result;
    }

    // Returns a copy of a result whose request is still empty, since that is filled in at the very
    // end.
    auto refuse = [&] (const juce::String& message)
    {
        result.message = message;
        result.exitStatus = exitBadCommandLine;
        return result;
    };

    RenderRequest request;
    for (const auto& input : inputs)
        request.inputs.push_back (juce::String (input));
    request.outputFolder = out;
    request.recursive = recursive;
    request.preset = preset;
    for (const auto& assignment : assignments)
        request.assignments.push_back (juce::String (assignment));
    // Left unset without the option, so that leaving CHAOS alone differs from giving it a value.
    if (app.count ("--chaos") > 0)
        request.chaos = juce::String (chaos);

    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. 1
    // itself is out, 999 is in.
    if (! (tempo > slowestTempo && tempo <= fastestTempo))
        return refuse ("--tempo " + juce::String (tempo) + ": out of range (above 1 up to 999 BPM)");
    request.tempo = tempo;

    if (app.count ("--fate") > 0)
    {
        if (fate < 0 || fate > maxFate)
            return refuse ("--fate " + juce::String (fate) + ": out of range (0 to " + juce::String (maxFate) + ")");
        // A single seed is a range of one, so --fate 42 and --seeds 42..42 make the same request.
        request.seeds = SeedRange { fate, fate };
    }
    if (app.count ("--seeds") > 0)
    {
        request.seeds = parseSeedRange (seeds);
        // parseSeedRange has seen to the form and to A <= B, so testing the upper end covers both.
        if (! request.seeds || request.seeds->last > maxFate)
            return refuse ("--seeds " + juce::String (seeds) + ": expected A..B with 0 <= A <= B <= " + juce::String (maxFate));
    }

    if (app.count ("--tail") > 0)
    {
        // 0 is allowed and adds nothing after the input. NaN fails here as it does for the tempo.
        if (! (tail >= 0.0 && tail <= longestFixedTailSeconds))
            return refuse ("--tail " + juce::String (tail) + ": out of range (0 to " + juce::String (longestFixedTailSeconds) + " s)");
        request.tailSeconds = tail;
    }

    request.type = format == "flac" ? FileType::flac : FileType::wav;
    // Without --depth the field stays empty, leaving room for a default that depends on the input,
    // as defaultDepth gives.
    if (! depth.empty())
        request.depth = depth == "16" ? SampleDepth::int16 : depth == "24" ? SampleDepth::int24 : SampleDepth::float32;
    // Checked once both options are known, so their order on the command line does not matter.
    if (request.depth && ! canHold (request.type, *request.depth))
        return refuse ("--depth float: FLAC holds 16 or 24 bits; float needs --format wav");

    request.sheet = sheet;
    if (jobs < 1)
        return refuse ("--jobs " + juce::String (jobs) + ": at least 1");
    request.jobs = jobs;
    request.quiet = quiet;
    request.force = force;

    // The one place where the result gets a request: reaching it means that no check above has
    // refused.
    result.request = std::move (request);
    return result;
}
} // namespace quenmara::render
