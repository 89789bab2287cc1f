#include "engine/QuenmaraAudioProcessor.h"
#include "engine/ScopedFlag.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier presetNameKey { "presetName" };
const juce::String presetExtension { ".qmpreset" };
const juce::String presetTag { "QuenmaraPreset" };

// Not getChildFile: it reads a name starting with "~" as a home folder ("~Echo" as the
// home of a user "Echo.qmpreset", else a path relative to the working folder), which
// would put the preset outside its folder.
juce::File presetFileIn (const juce::File& folder, const juce::String& presetName)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + presetName + presetExtension);
}

bool moveToTrash (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE names the file in the trash through getChildFile too, so a preset named
    // "~Echo" would be moved beside the working folder instead. Same trash folders,
    // a name that stays inside them.
    if (file.getFileName().startsWithChar ('~') && file.exists())
    {
        juce::File trash ("~/.Trash");
        if (! trash.isDirectory())
            trash = juce::File ("~/.local/share/Trash/files");
        if (! trash.isDirectory())
            return false;

        return file.moveFileTo (trash.getNonexistentChildFile ("./" + file.getFileNameWithoutExtension(),
                                                               file.getFileExtension()));
    }
   #endif
    return file.moveToTrash();
}
} // namespace

juce::File QuenmaraAudioProcessor::getUserPresetDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Corvanthe Audio")
        .getChildFile ("Quenmara")
        .getChildFile ("Presets");
}

juce::String QuenmaraAudioProcessor::sanitisePresetName (juce::String name)
{
    // The name becomes a file name: nothing a file system could read as a path or
    // refuse, and no trailing dots (Windows drops them, which would make two presets
    // share a file).
    name = name.trim().removeCharacters ("<>:\"/\\|?*").trim();

    while (name.isNotEmpty() && name.getLastCharacter() == '.')
        name = name.dropLastCharacters (1).trimEnd();

    return name.substring (0, 80);
}

juce::Array<juce::File> QuenmaraAudioProcessor::getUserPresets() const
{
    auto presets = getUserPresetDirectory().findChildFiles (juce::File::findFiles, false, "*" + presetExtension);

    std::sort (presets.begin(), presets.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0; });
    return presets;
}

bool QuenmaraAudioProcessor::saveUserPreset (const juce::String& name, juce::String& error)
{
    const auto presetName = sanitisePresetName (name);
    if (presetName.isEmpty())
    {
        error = "Please give the preset a name.";
        return false;
    }

    const auto folder = getUserPresetDirectory();
    if (folder.createDirectory().failed())
    {
        error = "Could not create the preset folder:\n" + folder.getFullPathName();
        return false;
    }

    juce::XmlElement root (presetTag);
    root.setAttribute ("formatVersion", 1);
    root.setAttribute ("pluginVersion", JucePlugin_VersionString);
    root.setAttribute ("name", presetName);

    for (auto* parameter : getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            auto* entry = root.createNewChildElement ("PARAM");
            entry->setAttribute ("id", withId->paramID);
            entry->setAttribute ("value", static_cast<double> (withId->getValue()));
        }
    }

    // writeTo goes through a temporary file and swaps it in, so replacing an existing
    // preset never leaves half a file behind.
    const auto file = presetFileIn (folder, presetName);
    if (! root.writeTo (file))
    {
        error = "Could not write the preset:\n" + file.getFullPathName();
        return false;
    }

    apvts.state.setProperty (presetNameKey, presetName, nullptr);
    error.clear();
    return true;
}

bool QuenmaraAudioProcessor::loadUserPreset (const juce::File& file, juce::String& error)
{
    const auto root = juce::parseXML (file);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (presetTag))
    {
        error = "This is not a Quenmara preset:\n" + file.getFileName();
        return false;
    }

    // A preset sets fate along with everything else; its own values must win over a re-roll.
    quenmara::ScopedFlag applying (applyingFate);

    for (auto* entry : root->getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        auto* parameter = apvts.getParameter (entry->getStringAttribute ("id"));
        if (parameter == nullptr)
            continue;

        const auto current = static_cast<double> (parameter->getValue());
        auto value = entry->getDoubleAttribute ("value", current);
        if (std::isnan (value)) // "nan" parses, but has no place in the range to clamp to
            value = current;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, static_cast<float> (value)));
        parameter->endChangeGesture();
    }

    apvts.state.setProperty (presetNameKey,
                             root->hasAttribute ("name") ? root->getStringAttribute ("name")
                                                         : file.getFileNameWithoutExtension(),
                             nullptr);
    error.clear();
    return true;
}

bool QuenmaraAudioProcessor::deleteUserPreset (const juce::File& file, juce::String& error)
{
    // Only a preset file sitting directly in the preset folder may go: the file comes
    // from the editor's list, and nothing handed in here should reach any other file,
    // a folder, or a file behind a linked subfolder.
    const bool isDeletablePreset = file.getParentDirectory() == getUserPresetDirectory()
                                   && file.hasFileExtension (presetExtension)
                                   && ! file.isDirectory();

    if (isDeletablePreset)
    {
        if (getCurrentPresetName() == file.getFileNameWithoutExtension())
            apvts.state.setProperty (presetNameKey, juce::String(), nullptr);

        if (moveToTrash (file))
        {
            error.clear();
            return true;
        }
    }

    error = "Could not delete the preset:\n" + file.getFullPathName();
    return false;
}

juce::String QuenmaraAudioProcessor::getCurrentPresetName() const
{
    return apvts.state.getProperty (presetNameKey).toString();
}
