#include "UserPresets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include "DataFolder.h"
#include "SafeXml.h"
#include "plugin/ScopedFlag.h"

namespace quenmara
{
namespace
{
const juce::String presetTag { "QuenmaraPreset" };

// Whether anything stands at the path, a link that leads nowhere included (File::exists
// follows links).
bool pathExists (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
   #else
    return file.exists() || file.isSymbolicLink();
   #endif
}

// Not getChildFile: it reads a name starting with "~" as a home folder ("~Echo" as the
// home of a user "Echo.qmpreset", else a path relative to the working folder), which
// would put the preset outside its folder.
juce::File presetFileIn (const juce::File& folder, const juce::String& presetName)
{
    return childFileNamed (folder, presetName + UserPresets::getFileExtension());
}

// Only a preset file sitting directly in the preset folder may be written over or go to
// the trash: the file comes from the editor's list, and nothing handed in here should
// reach any other file, a folder, or a file behind a linked subfolder.
bool isPresetOfTheFolder (const juce::File& file)
{
    return file.getParentDirectory() == UserPresets::getDirectory() && file.hasFileExtension (UserPresets::getFileExtension())
           && ! file.isDirectory();
}

// The file's preset element, or none when the file is not a preset.
std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file)
{
    auto root = parseXmlText (file.loadFileAsString());
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (presetTag))
        return nullptr;
    return root;
}
} // namespace

UserPresets::UserPresets (juce::AudioProcessorValueTreeState& parameters, SharedStateTree& state,
                          OwnWritesFlag& applyingFateFlag)
    : apvts (parameters), stateTree (state), applyingFate (applyingFateFlag)
{
}

juce::File UserPresets::getDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Corvanthe Audio")
        .getChildFile ("Quenmara")
        .getChildFile ("Presets");
}

const juce::String& UserPresets::getFileExtension()
{
    static const juce::String extension (fileExtension.data(), fileExtension.size());
    return extension;
}

juce::String UserPresets::sanitiseName (juce::String name)
{
    // The name becomes a file name: nothing a file system could read as a path or
    // refuse, and no trailing dots (Windows drops them, which would make two presets
    // share a file).
    name = name.trim().removeCharacters ("<>:\"/\\|?*").trim();

    while (name.isNotEmpty() && name.getLastCharacter() == '.')
        name = name.dropLastCharacters (1).trimEnd();

    // Cut by whole characters, so never inside the bytes of one.
    name = name.substring (0, 80);
    while (name.getNumBytesAsUTF8() > static_cast<size_t> (maxNameBytes))
        name = name.dropLastCharacters (1);

    return name;
}

juce::Array<juce::File> UserPresets::list() const
{
    auto presets = getDirectory().findChildFiles (juce::File::findFiles, false, "*" + getFileExtension());

    std::sort (presets.begin(), presets.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0; });
    return presets;
}

bool UserPresets::save (const juce::String& name, juce::String& error)
{
    const auto presetName = sanitiseName (name);
    if (presetName.isEmpty())
    {
        error = "Please give the preset a name.";
        return false;
    }

    const auto folder = getDirectory();
    if (folder.createDirectory().failed())
    {
        error = "Could not create the preset folder:\n" + folder.getFullPathName();
        return false;
    }

    return write (presetFileIn (folder, presetName), error);
}

bool UserPresets::overwrite (const juce::File& file, juce::String& error)
{
    if (! isPresetOfTheFolder (file))
    {
        error = "Could not write the preset:\n" + file.getFullPathName();
        return false;
    }
    return write (file, error);
}

bool UserPresets::write (const juce::File& file, juce::String& error)
{
    const auto presetName = file.getFileNameWithoutExtension();

    juce::XmlElement root (presetTag);
    root.setAttribute ("formatVersion", 1);
    root.setAttribute ("pluginVersion", JucePlugin_VersionString);
    root.setAttribute ("name", presetName);

    for (auto* parameter : apvts.processor.getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            auto* entry = root.createNewChildElement ("PARAM");
            entry->setAttribute ("id", withId->paramID);
            entry->setAttribute ("value", static_cast<double> (withId->getValue()));
        }
    }

    // Replacing an existing preset never leaves half a file behind, and the temporary
    // file stays in the preset folder, whatever the host's working folder is.
    const auto written = replaceFileAtomically (file, [&] (juce::OutputStream& out)
    {
        root.writeTo (out, {});
        return true;
    });

    if (! written)
    {
        error = "Could not write the preset:\n" + file.getFullPathName();
        return false;
    }

    stateTree.setProperty (StateKeys::presetName, presetName);
    error.clear();
    return true;
}

bool UserPresets::load (const juce::File& file, juce::String& error)
{
    const auto root = readPreset (file);
    if (root == nullptr)
    {
        error = "This is not a Quenmara preset:\n" + file.getFileName();
        return false;
    }

    // A preset sets fate along with everything else; its own values must win over a re-roll.
    const ScopedFlag applying (applyingFate);

    for (auto* entry : root->getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        auto* parameter = apvts.getParameter (entry->getStringAttribute ("id"));
        if (parameter == nullptr)
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (presetEntryValue (*entry).value_or (parameter->getValue()));
        parameter->endChangeGesture();
    }

    // The file's own name, not the one written inside it: a copy of "Tape" saved as
    // "Tape copy" is "Tape copy", and SAVE, DELETE and the arrows follow that file.
    stateTree.setProperty (StateKeys::presetName, file.getFileNameWithoutExtension());
    error.clear();
    return true;
}

std::optional<PresetSettings> UserPresets::readSettings (const juce::File& file) const
{
    if (const auto root = readPreset (file))
        return presetSettingsOf (*root, apvts);
    return std::nullopt;
}

bool UserPresets::remove (const juce::File& file, juce::String& error)
{
    // A preset already gone counts as deleted, also one that went (to another instance's
    // delete, say) between the look and the move. A failed move changes nothing, not even
    // the name on show.
    if (isPresetOfTheFolder (file) && (moveFileToTrash (file) || ! pathExists (file)))
    {
        if (getCurrentName() == file.getFileNameWithoutExtension())
            stateTree.setProperty (StateKeys::presetName, juce::String());

        error.clear();
        return true;
    }

    error = "Could not delete the preset:\n" + file.getFullPathName();
    return false;
}

void UserPresets::resetToDefaults()
{
    // Resetting fate is not a roll: the defaults must stay the defaults.
    const ScopedFlag applying (applyingFate);

    for (auto* parameter : apvts.processor.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }

    stateTree.setProperty (StateKeys::presetName, juce::String());
}

juce::String UserPresets::getCurrentName() const
{
    return stateTree.getProperty (StateKeys::presetName).toString();
}

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // A trash record names the original path as a URL path: every byte outside the
    // unreserved characters and "/" is percent-encoded.
    juce::String trashInfoPath (const juce::String& path)
    {
        juce::String encoded;
        for (auto* c = path.toRawUTF8(); *c != 0; ++c)
        {
            const auto byte = static_cast<unsigned char> (*c);
            if (juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (byte)) && byte < 0x80)
                encoded += static_cast<char> (byte);
            else if (juce::String ("-_.~/").containsChar (static_cast<juce::juce_wchar> (byte)))
                encoded += static_cast<char> (byte);
            else
                encoded += "%" + juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
        }
        return encoded;
    }

    // Moves `file` to `target`, which must not exist (the caller claimed its name). Within
    // one file system a rename; across two (the documents on a drive of their own) a copy,
    // as JUCE makes it. Never replaces a file already at `target`.
    bool moveToFreeName (const juce::File& file, const juce::File& target)
    {
        if (pathExists (target))
            return false;

        if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        return errno == EXDEV && file.moveFileTo (target);
    }

    // Creates `record` only if nothing of that name exists yet, and fills it.
    bool createRecordExclusively (const juce::File& record, const juce::String& text)
    {
        const auto fd = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;

        const auto* bytes = text.toRawUTF8();
        const auto size = static_cast<ssize_t> (std::strlen (bytes));
        const auto written = ::write (fd, bytes, static_cast<size_t> (size));
        ::close (fd);
        if (written == size)
            return true;

        record.deleteFile();
        return false;
    }
} // namespace
#endif

bool moveFileToTrash (const juce::File& file)
{
    if (! pathExists (file))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // The freedesktop trash: files/ holds the file, info/ a record of where it came
    // from, which lets the desktop put it back. JUCE's own move gives up when files/
    // is missing, as on a fresh desktop, writes no record, and names the file through
    // getChildFile, which reads a leading "~" as a home folder.
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto dataHome = juce::File::isAbsolutePath (xdgDataHome)
                              ? juce::File (xdgDataHome)
                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    const auto trash = dataHome.getChildFile ("Trash");
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (files.createDirectory().failed() || info.createDirectory().failed())
        return false;

    const auto record = "[Trash Info]\nPath=" + trashInfoPath (file.getFullPathName())
                        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    // The record is claimed first, exclusively, so two deletions of equally named files
    // never end up under one name in the trash.
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();
    for (int attempt = 1; attempt <= trashNameAttempts; ++attempt)
    {
        const auto name = stem + (attempt == 1 ? juce::String() : " " + juce::String (attempt)) + extension;
        const auto target = childFileNamed (files, name);
        const auto recordFile = childFileNamed (info, name + ".trashinfo");
        if (pathExists (target) || ! createRecordExclusively (recordFile, record))
            continue;

        if (moveToFreeName (file, target))
            return true;

        recordFile.deleteFile();
        return false;
    }
    return false;
   #else
    return file.moveToTrash();
   #endif
}
} // namespace quenmara
