#include "EditorSettings.h"

#include "DataFolder.h"
#include "engine/QuenmaraAudioProcessor.h"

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
} // namespace

juce::File getSettingsFile()
{
    return getQuenmaraDataFolder().getChildFile ("QuenmaraSettings.json");
}

EditorSize getOpeningEditorSize (const juce::ValueTree& pluginState)
{
    auto width = clampedWidth (pluginState.getProperty (widthKey, defaultEditorWidth));

    const auto file = getSettingsFile();
    if (file.existsAsFile())
    {
        const auto settings = juce::JSON::parse (file.loadFileAsString());
        if (auto* object = settings.getDynamicObject())
            if (const auto& saved = object->getProperty (widthKey); ! saved.isVoid())
                width = clampedWidth (saved);
    }

    const auto height = juce::jlimit (minEditorHeight, maxEditorHeight,
                                      juce::roundToInt (width * static_cast<double> (skinHeight) / skinWidth));
    return { width, height };
}

void storeClosingEditorSize (QuenmaraAudioProcessor& processor, int width, int height)
{
    const auto w = juce::jlimit (minEditorWidth, maxEditorWidth, width);
    const auto h = juce::jlimit (minEditorHeight, maxEditorHeight, height);
    processor.setSavedEditorSize (w, h);

    const auto file = getSettingsFile();
    file.getParentDirectory().createDirectory();

    juce::var settings;
    if (file.existsAsFile())
        settings = juce::JSON::parse (file.loadFileAsString());
    if (settings.getDynamicObject() == nullptr)
        settings = new juce::DynamicObject();

    auto* object = settings.getDynamicObject();
    if (integerValue (object->getProperty (widthKey)) == w
        && integerValue (object->getProperty (heightKey)) == h)
        return;

    object->setProperty (widthKey, w);
    object->setProperty (heightKey, h);
    replaceFileWithText (file, juce::JSON::toString (settings, true));
}
} // namespace quenmara
