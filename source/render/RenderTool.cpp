/*
 * Carries out one run of the tool in three stages: plan, render, report. makePlan settles the
 * settings, inputs, output names and folders, or throws a Refusal that runRenderTool turns into a
 * message and an exit status. The finished plan is only read from then on: renderAll shares its
 * specs out among threads and gives back one outcome per spec, in the same order. That order ties
 * the stages together, since the report finds each outcome's spec, output and seed by its index.
 */
#include "RenderTool.h"

#include <thread>

#include "BatchPlan.h"
#include "CommandLine.h"
#include "ParameterStore.h"
#include "Progress.h"
#include "RenderFile.h"
#include "Sheet.h"

namespace quenmara::render
{
namespace
{
    // What a run has decided before it renders anything.
    struct Plan
    {
        // outputs, specs and seedIndex have one entry per output at the same index; inputInfo goes
        // with inputs, shownPerSeed with the list of seeds.
        std::vector<InputFile> inputs;
        std::vector<AudioFileInfo> inputInfo;
        std::vector<PlannedOutput> outputs;
        std::vector<RenderSpec> specs;
        // The settings of each seed as the sheet shows them, and each output's seed.
        std::vector<std::vector<ShownValue>> shownPerSeed;
        std::vector<size_t> seedIndex;
        juce::File outputFolder, sheet;
        std::optional<SheetFormat> sheetFormat;
    };

    class Refusal
    {
    public:
        Refusal (juce::String text, int status) : message (std::move (text)), exitStatus (status) {}
        juce::String message;
        int exitStatus;
    };

    // The error must stay a reference: callers pass the string that the condition's own call
    // fills, and a copy could be made before that call has run.
    void require (bool condition, const juce::String& error, int status)
    {
        if (! condition)
            throw Refusal (error, status);
    }

    // Defaults, then the preset, DELAY ACTIVE on (the plug-in starts with it off, but a
    // render is for hearing the delay), then --set and --chaos in the order given.
    void applySettings (const RenderRequest& request, ParameterStore& store)
    {
        juce::String error;
        if (request.preset.isNotEmpty())
            require (store.loadPreset (fileFromArgument (request.preset), error), error, exitBadCommandLine);

        // Placed after the preset, whose own value it replaces, and before --set, which can still
        // turn the delay off.
        require (store.set (ParamIds::delayEnabled, "on", {}, error), error, exitBadCommandLine);

        for (const auto& assignment : request.assignments)
        {
            const auto what = "--set " + assignment;
            const auto equals = assignment.indexOfChar ('=');
            // The first '=' splits, so a value may hold more of them. No '=' gives -1 and an empty
            // ID gives 0; both are refused.
            require (equals > 0, what + ": expected ID=VALUE", exitBadCommandLine);
            const auto id = assignment.substring (0, equals).trim();
            require (! (request.chaos && id.equalsIgnoreCase (ParamIds::chaos)),
                     what + ": CHAOS is set by --chaos too; give it once", exitBadCommandLine);
            require (store.set (id, assignment.substring (equals + 1), what, error), error, exitBadCommandLine);
        }

        if (request.chaos)
            require (store.set (ParamIds::chaos, *request.chaos, "--chaos " + *request.chaos, error), error, exitBadCommandLine);
    }

    Plan makePlan (const RenderRequest& request, ParameterStore& store)
    {
        Plan plan;
        juce::String error;

        applySettings (request, store);

        if (request.sheet.isNotEmpty())
        {
            plan.sheet = fileFromArgument (request.sheet);
            plan.sheetFormat = sheetFormatFor (plan.sheet);
            require (plan.sheetFormat.has_value(), "--sheet " + request.sheet + ": the name must end in .csv or .json",
                     exitBadCommandLine);
        }

        require (collectInputs (request.inputs, request.recursive, plan.inputs, error), error, exitFailed);
        for (const auto& input : plan.inputs)
        {
            // Opening each input now lets an unreadable file refuse the run before any render
            // starts; only its info is kept, and renderFile opens it again.
            const auto reader = AudioReader::open (input.file, error);
            require (reader != nullptr, error, exitFailed);
            plan.inputInfo.push_back (reader->info());
        }

        // Both ends of the range count: 3 to 5 makes three seeds. Without seeds a single empty
        // entry stands for the settings as they are, so the loop over seeds still runs once and
        // the modulo below has a divisor.
        std::vector<std::optional<int>> seeds;
        if (request.seeds)
            for (auto seed = request.seeds->first; seed <= request.seeds->last; ++seed)
                seeds.push_back (seed);
        else
            seeds.push_back (std::nullopt);

        plan.outputFolder = fileFromArgument (request.outputFolder);
        require (planOutputs (plan.inputs, seeds, plan.outputFolder, request.type, plan.outputs, error), error, exitFailed);

        std::vector<juce::File> written;
        for (const auto& output : plan.outputs)
            written.push_back (output.file);
        // The sheet's extension keeps it apart from every audio file written.
        if (plan.sheetFormat)
        {
            // Its folder may be one that the run makes for its outputs.
            const auto sheetFolder = plan.sheet.getParentDirectory();
            require (sheetFolder.isDirectory() || sheetFolder == plan.outputFolder || sheetFolder.isAChildOf (plan.outputFolder),
                     "cannot write the sheet " + plan.sheet.getFullPathName() + ": its folder does not exist", exitFailed);
            written.push_back (plan.sheet);
        }
        // Asked before the output folders are made, so a refusal here leaves no new ones behind.
        if (! request.force)
            require (noneExists (written, error), error, exitFailed);
        require (prepareOutputFolders (plan.outputFolder, plan.outputs, error), error, exitFailed);
        if (plan.sheetFormat)
            require (plan.sheet.getParentDirectory().createDirectory().wasOk(),
                     "cannot write the sheet " + plan.sheet.getFullPathName() + ": its folder cannot be made", exitFailed);

        // One roll per seed, shared by every input rendered with it.
        std::vector<ParameterValues> valuesPerSeed;
        for (const auto seed : seeds)
        {
            if (seed)
                store.roll (*seed);
            valuesPerSeed.push_back (store.values());
            plan.shownPerSeed.push_back (store.describe());
        }

        for (size_t i = 0; i < plan.outputs.size(); ++i)
        {
            const auto& output = plan.outputs[i];
            // Outputs run input by input, through every seed in order.
            const auto seedIndex = i % seeds.size();
            // Counting from 0, with 3 seeds output 7 belongs to input 2 and takes seed index 7 % 3
            // = 1. Each spec holds its own values, so the render threads have no need of the
            // store.
            plan.specs.push_back ({ .input = plan.inputs[output.input].file,
                                    .output = output.file,
                                    .values = valuesPerSeed[seedIndex],
                                    .tempo = request.tempo,
                                    .tailSeconds = request.tailSeconds,
                                    .type = request.type,
                                    .depth = request.depth,
                                    .measureLoudness = plan.sheetFormat.has_value(),
                                    .overwrite = request.force });
            plan.seedIndex.push_back (seedIndex);
        }
        return plan;
    }

    std::vector<RenderOutcome> renderAll (const std::vector<RenderSpec>& specs, int jobs, const std::atomic<bool>& stop,
                                          Progress& progress)
    {
        // Sized before the threads start and never resized, so each can write its own element
        // without a lock.
        std::vector<RenderOutcome> outcomes (specs.size());
        std::atomic<size_t> next { 0 };

        // Each output is a whole render of its own, so the order they finish in changes
        // nothing in any of them.
        auto work = [&]
        {
            // The atomic increment hands each index to one thread. An index taken after the stop
            // keeps its default outcome, neither written nor with an error, and the report passes
            // over it.
            for (auto i = next++; i < specs.size() && ! stop.load(); i = next++)
            {
                // An exception leaving a std::thread would end the whole program; caught here,
                // running out of memory costs one output and the others go on.
                try
                {
                    outcomes[i] = renderFile (specs[i], stop, [&] (int frames) { progress.addFrames (frames); });
                }
                catch (const std::bad_alloc&)
                {
                    outcomes[i].error = "not enough memory to render " + specs[i].input.getFullPathName();
                }
                progress.fileDone();
            }
        };

        // The calling thread takes a share as well, hence helpers from 1: 4 jobs and 2 outputs
        // start one helper. There are never more threads than outputs to give them.
        const auto threads = static_cast<size_t> (std::max (1, jobs));
        std::vector<std::thread> helpers;
        for (size_t t = 1; t < std::min (threads, specs.size()); ++t)
            helpers.emplace_back (work);
        work();
        // The helpers use this function's locals by reference, so they must end before it returns.
        for (auto& helper : helpers)
            helper.join();
        return outcomes;
    }
} // namespace

int runRenderTool (const std::vector<std::string>& arguments, ToolStreams streams, const std::atomic<bool>& stopRequested)
{
    const auto commandLine = readCommandLine (arguments);
    auto say = [&] (const juce::String& line) { streams.err << "quenmara-render: " << line << "\n"; };

    if (! commandLine.request)
    {
        if (commandLine.exitStatus == 0)
            streams.out << commandLine.message;
        else
            say (commandLine.message);
        return commandLine.exitStatus;
    }
    const auto& request = *commandLine.request;

    ParameterStore store;
    Plan plan;
    try
    {
        plan = makePlan (request, store);
    }
    catch (const Refusal& refusal)
    {
        say (refusal.message);
        return refusal.exitStatus;
    }

    // Summed over outputs, not inputs: with 3 seeds an input is rendered, and so counted, three
    // times. A negative frame count adds nothing.
    juce::int64 inputFrames = 0;
    for (const auto& output : plan.outputs)
        inputFrames += std::max<juce::int64> (0, plan.inputInfo[output.input].frames);

    Progress progress (streams.err, streams.errIsTerminal && ! request.quiet, static_cast<int> (plan.specs.size()), inputFrames);
    const auto outcomes = renderAll (plan.specs, request.jobs, stopRequested, progress);
    // Must come before the messages below: they go to the same stream, and the redraw thread would
    // write in between.
    progress.finish();

    int failures = 0;
    std::vector<SheetRow> rows;
    for (size_t i = 0; i < outcomes.size(); ++i)
    {
        const auto& outcome = outcomes[i];
        const auto& spec = plan.specs[i];
        if (! outcome.written)
        {
            // Neither written nor in error means dropped by the stop, which is no failure and gets
            // no row.
            if (outcome.error.isNotEmpty())
            {
                say (outcome.error);
                ++failures;
            }
            continue;
        }

        if (outcome.reading.beyondFullScale > 0 && outcome.depth != SampleDepth::float32)
            say ("warning: " + spec.output.getFullPathName() + ": " + juce::String (outcome.reading.beyondFullScale)
                 + " samples beyond full scale were clipped");

        // The seconds are those of the output, tail included: 96000 frames at 48000 Hz give 2.
        rows.push_back ({ .output = spec.output.getFullPathName(),
                          .input = spec.input.getFullPathName(),
                          .seed = plan.outputs[i].seed,
                          .parameters = plan.shownPerSeed[plan.seedIndex[i]],
                          .reading = outcome.reading,
                          .seconds = static_cast<double> (outcome.frames) / plan.inputInfo[plan.outputs[i].input].sampleRate });
    }

    // Written after an interrupted run too, with rows for the outputs that were finished.
    if (plan.sheetFormat)
    {
        juce::String error;
        if (! writeTextFile (plan.sheet, sheetText (rows, *plan.sheetFormat), request.force, error))
        {
            say (error);
            ++failures;
        }
    }

    // Checked ahead of the failures, so a stopped run returns 130 even when some outputs failed.
    if (stopRequested.load())
    {
        say ("interrupted: " + juce::String (rows.size()) + " of " + juce::String (outcomes.size())
             + " outputs were written; none was left half written");
        return exitInterrupted;
    }

    if (! request.quiet)
        streams.out << "Rendered " << rows.size() << " of " << outcomes.size() << " files into "
                    << plan.outputFolder.getFullPathName() << "\n";
    return failures > 0 ? exitFailed : 0;
}
} // namespace quenmara::render
