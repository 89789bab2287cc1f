/*
 * Turns arguments into a list of inputs, then inputs and seeds into a list of outputs, and checks
 * that list against the disk. Files are compared by their resolved paths, so two spellings of one
 * file count as one. Planned outputs refer to inputs by index, so the input list must keep its
 * order once planOutputs has run. Each step stops at the first problem with false and a line in
 * `error`, and may leave its list partly filled.
 */
#include "BatchPlan.h"

#include <climits>
#include <cstdlib>
#include <map>

namespace quenmara::render
{
namespace
{
    // The path with links and "." and ".." resolved, so that two names of one file compare
    // equal. A path that does not exist yet resolves as far as it does.
    juce::String canonicalPath (const juce::File& file)
    {
        char resolved[PATH_MAX];
        // realpath fails for a path that does not exist, as an output's usually does not yet; the
        // parent is then resolved instead. With /out a link to /mnt/r and no folder "new" in it,
        // /out/new/a.wav becomes /mnt/r/new/a.wav.
        if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);

        const auto parent = file.getParentDirectory();
        // The root is its own parent, which ends the recursion.
        if (parent == file)
            return file.getFullPathName();
        return canonicalPath (parent) + "/" + file.getFileName();
    }

    void sortByPath (juce::Array<juce::File>& files)
    {
        // Natural order compares runs of digits as numbers: "take2" comes before "take10".
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0; });
    }

    juce::String subfolderOf (const juce::File& file, const juce::File& folder)
    {
        const auto parent = file.getParentDirectory();
        // For the folder "loops", loops/a/b/kick.wav gives "a/b" and loops/kick.wav gives an empty
        // string.
        return parent == folder ? juce::String() : parent.getRelativePathFrom (folder);
    }

    // Joins a name under a folder as text: File::getChildFile would read a name starting
    // with "~" as a home folder.
    juce::File below (const juce::File& folder, const juce::String& relative)
    {
        return relative.isEmpty() ? folder : juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + relative);
    }
} // namespace

juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::isAbsolutePath (argument) ? juce::File (argument) : below (juce::File::getCurrentWorkingDirectory(), argument);
}

bool collectInputs (const std::vector<juce::String>& arguments, bool recursive, std::vector<InputFile>& inputs,
                    juce::String& error)
{
    // Shared by all arguments, so a file named both directly and through its folder is taken once.
    std::map<juce::String, bool> seen;
    auto add = [&] (const juce::File& file, const juce::String& subfolder)
    {
        // The first mention decides the subfolder: after "loops/a/kick.wav", a recursive "loops"
        // finds the file again but leaves its subfolder empty.
        if (seen.emplace (canonicalPath (file), true).second)
            inputs.push_back ({ file, subfolder });
    };

    for (const auto& argument : arguments)
    {
        const auto path = fileFromArgument (argument);
        if (path.isDirectory())
        {
            auto files = path.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, recursive, "*",
                                              juce::File::FollowSymlinks::noCycles);
            files.removeIf ([] (const juce::File& f) { return ! hasAudioFileExtension (f); });
            // Tested after the filter, so a folder holding nothing but text files is refused too.
            if (files.isEmpty())
            {
                error = "no audio files in " + path.getFullPathName() + (recursive ? "" : " (--recursive looks in its subfolders)");
                return false;
            }
            sortByPath (files);
            for (const auto& file : files)
                add (file, subfolderOf (file, path));
        }
        else if (path.existsAsFile())
            add (path, {});
        else
        {
            error = "cannot read " + path.getFullPathName() + ": no such file or folder";
            return false;
        }
    }
    return true;
}

juce::String outputName (const juce::File& input, std::optional<int> seed, FileType type)
{
    // The test is for a seed being there, not for its value: seed 0 gives "_fate0000".
    const auto tag = seed ? "_fate" + juce::String (*seed).paddedLeft ('0', 4) : juce::String ("_quenmara");
    // The input's extension is dropped, so kick.wav and kick.aif get the same output name;
    // planOutputs refuses that clash when they share a folder.
    return input.getFileNameWithoutExtension() + tag + extensionOf (type);
}

bool planOutputs (const std::vector<InputFile>& inputs, const std::vector<std::optional<int>>& seeds,
                  const juce::File& outputFolder, FileType type, std::vector<PlannedOutput>& outputs, juce::String& error)
{
    // All inputs are entered before the first output is planned, since an output may land on an
    // input that comes later in the list.
    std::map<juce::String, size_t> inputByPath;
    for (size_t i = 0; i < inputs.size(); ++i)
        inputByPath[canonicalPath (inputs[i].file)] = i;

    std::map<juce::String, size_t> outputByPath;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // A run without FATE needs one empty seed here; an empty list would plan nothing.
        for (const auto seed : seeds)
        {
            const auto file = below (below (outputFolder, inputs[i].subfolder), outputName (inputs[i].file, seed, type));
            const auto path = canonicalPath (file);

            if (const auto clash = outputByPath.find (path); clash != outputByPath.end())
            {
                error = inputs[clash->second].file.getFullPathName() + " and " + inputs[i].file.getFullPathName()
                        + " would both be written to " + file.getFullPathName();
                return false;
            }
            // Happens when the output folder is also the input folder: kick.wav with seed 42 would
            // replace an input kick_fate0042.wav.
            if (inputByPath.count (path) > 0)
            {
                error = file.getFullPathName() + " is an input; it would be written over by the render of "
                        + inputs[i].file.getFullPathName();
                return false;
            }

            outputByPath[path] = i;
            outputs.push_back ({ i, seed, file });
        }
    }
    return true;
}

bool noneExists (const std::vector<juce::File>& files, juce::String& error)
{
    for (const auto& file : files)
    {
        if (file.exists())
        {
            error = file.getFullPathName() + " already exists (--force replaces it)";
            return false;
        }
    }
    return true;
}

bool prepareOutputFolders (const juce::File& outputFolder, const std::vector<PlannedOutput>& outputs, juce::String& error)
{
    if (outputFolder.existsAsFile())
    {
        error = "the output folder " + outputFolder.getFullPathName() + " is a file";
        return false;
    }

    for (const auto& output : outputs)
    {
        const auto folder = output.file.getParentDirectory();
        // Creates missing parents as well, and succeeds when the folder is already there.
        if (const auto made = folder.createDirectory(); made.failed())
        {
            error = "cannot create the output folder " + folder.getFullPathName() + ": " + made.getErrorMessage();
            return false;
        }
    }

    // Permissions say little (root passes them, a read-only mount does not show in them):
    // only creating a file tells.
    return OutputFile::create (below (outputFolder, "quenmara-render-probe"), error) != nullptr;
}
} // namespace quenmara::render
