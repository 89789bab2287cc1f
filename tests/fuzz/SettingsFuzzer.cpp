// The settings file holding anything at all, read when an editor opens and rewritten when
// it closes.
//
// Reading never writes and always gives a size within the editor's limits, in the skin's
// proportions; a file without a usable width leaves the instance's own width in charge.
// Closing stores exactly the closing size, keeps every other key of the user's object,
// leaves no temporary file behind and does not rewrite a file that already holds it.

#include "FuzzSupport.h"
#include "persistence/DataFolder.h"
#include "persistence/EditorSettings.h"

namespace
{
using namespace quenmara::fuzz;
using quenmara::EditorSize;

// Widths an instance may have saved in its state: none, ordinary, text, far too large.
const juce::var savedWidths[] { juce::var(), juce::var (1300), juce::var ("1700"), juce::var (2.5e9) };

struct Fixture
{
    juce::File file = quenmara::getSettingsFile();
    juce::File folder = file.getParentDirectory();
    std::vector<EditorSize> withoutFile;

    Fixture()
    {
        folder.createDirectory();
        file.deleteFile();
        for (const auto& width : savedWidths)
            withoutFile.push_back (quenmara::getOpeningEditorSize (width));
    }
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

void checkWithinLimits (EditorSize size)
{
    using namespace quenmara;
    QUENMARA_FUZZ_CHECK (size.width >= minEditorWidth && size.width <= maxEditorWidth, "width " << size.width);
    const auto proportional = juce::jlimit (minEditorHeight, maxEditorHeight,
                                            juce::roundToInt (size.width * static_cast<double> (skinHeight) / skinWidth));
    QUENMARA_FUZZ_CHECK (size.height == proportional, "height " << size.height << " for width " << size.width);
}

juce::int64 wholeNumber (const juce::var& value)
{
    return value.isDouble() ? static_cast<juce::int64> (static_cast<double> (value)) : static_cast<juce::int64> (value);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home();
    fixture();
    return 0;
}

namespace
{
void fuzzOne (const std::uint8_t* data, size_t size)
{
    const auto& f = fixture();
    writeInput (f.file, data, size);
    const auto filesBefore = pictureOf (f.folder);
    const auto original = jsonOf (f.file.loadFileAsString());

    // Opening.
    auto* object = original.getDynamicObject();
    const bool fileHasWidth = object != nullptr && ! object->getProperty ("editorWidth").isVoid();
    for (size_t i = 0; i < std::size (savedWidths); ++i)
    {
        const auto opening = quenmara::getOpeningEditorSize (savedWidths[i]);
        checkWithinLimits (opening);
        if (! fileHasWidth)
            QUENMARA_FUZZ_CHECK (opening == f.withoutFile[i], "a file without a width changed the size");
    }
    QUENMARA_FUZZ_CHECK (differences (filesBefore, pictureOf (f.folder)).isEmpty(), "reading the settings wrote files");

    // Closing at a size of the editor's range.
    const EditorSize closing { 960 + static_cast<int> (size % 721), 740 + static_cast<int> (size % 561) };
    quenmara::rememberEditorSize (closing);
    const auto filesAfter = pictureOf (f.folder);
    const auto fileName = f.file.getFileName();
    QUENMARA_FUZZ_CHECK (differences (filesBefore, filesAfter, fileName).isEmpty(),
                         "closing touched other files:\n" << differences (filesBefore, filesAfter, fileName));

    const auto stored = jsonOf (f.file.loadFileAsString());
    QUENMARA_FUZZ_CHECK (isJsonObject (stored), "the settings file is no JSON object after closing");
    QUENMARA_FUZZ_CHECK (wholeNumber (stored["editorWidth"]) == closing.width && wholeNumber (stored["editorHeight"]) == closing.height,
                         "stored " << jsonText (stored));

    if (object != nullptr)
        for (const auto& property : object->getProperties())
            if (property.name.toString() != "editorWidth" && property.name.toString() != "editorHeight")
                QUENMARA_FUZZ_CHECK (stored.getDynamicObject()->hasProperty (property.name)
                                         && jsonText (stored[property.name]) == jsonText (property.value),
                                     "the key " << property.name.toString().quoted() << " was not kept");

    QUENMARA_FUZZ_CHECK (quenmara::getOpeningEditorSize ({}).width == closing.width, "");

    // Closing again at the same size leaves the file alone.
    quenmara::rememberEditorSize (closing);
    QUENMARA_FUZZ_CHECK (differences (filesAfter, pictureOf (f.folder)).isEmpty(), "the same size was written again");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    onHostThreadStack ([&] { fuzzOne (data, size); });
    return 0;
}
