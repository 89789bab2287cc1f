#include "EditorSettings.h"

#include "DataFolder.h"
#include "engine/QuenmaraAudioProcessor.h"

namespace quenmara
{
namespace
{
    const juce::Identifier widthKey { "editorWidth" };
    const juce::Identifier heightKey { "editorHeight" };
} // namespace

juce::File getSettingsFile()
{
    return getQuenmaraDataFolder().getChildFile ("QuenmaraSettings.json");
}

EditorSize getOpeningEditorSize (const juce::ValueTree& pluginState)
{
    auto width = static_cast<int> (pluginState.getProperty (widthKey, defaultEditorWidth));

    const auto file = getSettingsFile();
    if (file.existsAsFile())
    {
        const auto settings = juce::JSON::parse (file.loadFileAsString());
        if (auto* object = settings.getDynamicObject())
            if (const auto& saved = object->getProperty (widthKey); ! saved.isVoid())
                width = static_cast<int> (saved);
    }

    width = juce::jlimit (minEditorWidth, maxEditorWidth, width);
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
    if (static_cast<int> (object->getProperty (widthKey)) == w
        && static_cast<int> (object->getProperty (heightKey)) == h)
        return;

    object->setProperty (widthKey, w);
    object->setProperty (heightKey, h);
    replaceFileWithText (file, juce::JSON::toString (settings, true));
}
} // namespace quenmara
