#include "EditorSettings.h"

#include "DataFolder.h"
#include "SafeJson.h"

#include <cmath>

namespace quenmara
{
namespace
{
    const juce::Identifier widthKey { "editorWidth" };
    const juce::Identifier heightKey { "editorHeight" };

    // A size as a whole number in a type wide enough for anything a file may hold: an int
    // cast would turn 4294967796 into 500, and a double beyond int's range into anything.
    juce::int64 integerValue (const juce::var& value)
    {
        if (value.isDouble())
        {
            const auto number = static_cast<double> (value);
            return std::isnan (number) ? 0 : static_cast<juce::int64> (juce::jlimit (-1.0e18, 1.0e18, number));
        }
        return static_cast<juce::int64> (value);
    }

    int clampedWidth (const juce::var& value)
    {
        return static_cast<int> (juce::jlimit<juce::int64> (minEditorWidth, maxEditorWidth, integerValue (value)));
    }

    juce::var readSettings()
    {
        const auto file = getSettingsFile();
        // A file nested too deeply to read is treated like one that is no JSON: ignored when
        // an editor opens, replaced when one closes.
        return file.existsAsFile() ? parseJsonWithinDepth (file.loadFileAsString()).value_or (juce::var()) : juce::var();
    }
} // namespace

EditorSize clampEditorSize (int width, int height)
{
    return { juce::jlimit (minEditorWidth, maxEditorWidth, width), juce::jlimit (minEditorHeight, maxEditorHeight, height) };
}

int editorHeightForWidth (int width)
{
    return juce::jlimit (minEditorHeight, maxEditorHeight, juce::roundToInt (width * static_cast<double> (skinHeight) / skinWidth));
}

EditorSize fitEditorSize (EditorSize wanted, int roomWidth, int roomHeight)
{
    if (wanted.width <= roomWidth && wanted.height <= roomHeight)
        return wanted;

    // The widest width whose height fits, found from the room's height and then stepped
    // down past the rounding of the height.
    auto width = juce::jmin (wanted.width, roomWidth,
                             static_cast<int> (std::floor ((roomHeight + 0.5) * skinWidth / static_cast<double> (skinHeight))));
    while (width > minEditorWidth && editorHeightForWidth (width) > roomHeight)
        --width;

    width = juce::jmax (minEditorWidth, width);
    return { width, editorHeightForWidth (width) };
}

juce::File getSettingsFile()
{
    return getQuenmaraDataFolder().getChildFile ("QuenmaraSettings.json");
}

EditorSize getOpeningEditorSize (const juce::var& savedStateWidth)
{
    auto width = clampedWidth (savedStateWidth.isVoid() ? juce::var (defaultEditorWidth) : savedStateWidth);

    const auto settings = readSettings();
    if (auto* object = settings.getDynamicObject())
        if (const auto& saved = object->getProperty (widthKey); ! saved.isVoid())
            width = clampedWidth (saved);

    return { width, editorHeightForWidth (width) };
}

void rememberEditorSize (EditorSize size)
{
    const auto [w, h] = clampEditorSize (size.width, size.height);

    const auto file = getSettingsFile();
    file.getParentDirectory().createDirectory();

    auto settings = readSettings();
    if (settings.getDynamicObject() == nullptr)
        settings = new juce::DynamicObject();

    auto* object = settings.getDynamicObject();
    if (integerValue (object->getProperty (widthKey)) == w && integerValue (object->getProperty (heightKey)) == h)
        return;

    object->setProperty (widthKey, w);
    object->setProperty (heightKey, h);
    replaceFileWithText (file, juce::JSON::toString (settings, true));
}
} // namespace quenmara
