#include "FateReadout.h"

#include "style/QuenmaraLookAndFeel.h"

namespace
{
const juce::String seedDigits ("0123456789");
const int seedDigitCount = FateReadout::textForSeed (FateReadout::highestSeed).length();

// The digits fill most of the engraved window, as the skin's own numerals do theirs.
constexpr float digitHeightShare = 0.74f;
} // namespace

FateReadout::FateReadout()
{
    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (1.0f);
    // The window is small; the digits need all of it.
    setBorderSize ({});
    setTitle ("FATE number");
    setTooltip ("Double-click to type a FATE number");
    setMouseCursor (juce::MouseCursor::IBeamCursor);

    // Reached with Tab, where Return opens the entry, as a double-click does; a click
    // leaves the keys with the host.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    setColour (juce::Label::textColourId, juce::Colour (0xffffdf8a));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffdf8a));
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff050505));
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xffc69037));

    showSeed (0);
}

juce::String FateReadout::textForSeed (int seed) { return juce::String (seed).paddedLeft ('0', 4); }

std::optional<int> FateReadout::seedFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly (seedDigits))
        return std::nullopt;

    // Beyond int's reach a long run of digits would wrap round; it is past the range.
    if (trimmed.length() > seedDigitCount)
        return highestSeed;

    return juce::jlimit (0, highestSeed, trimmed.getIntValue());
}

void FateReadout::showSeed (int seed)
{
    shownSeed = seed;
    setText (textForSeed (seed), juce::dontSendNotification);
}

bool FateReadout::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey || isBeingEdited())
        return false;

    showEditor();
    return true;
}

void FateReadout::resized()
{
    setFont (QuenmaraLookAndFeel::serif (digitHeightShare * (float) getHeight(), true));
    // The entry, while open, covers the window.
    juce::Label::resized();
}

juce::TextEditor* FateReadout::createEditorComponent()
{
    auto* entry = juce::Label::createEditorComponent();
    entry->setInputRestrictions (seedDigitCount, seedDigits);
    entry->setJustification (juce::Justification::centred);
    entry->setSelectAllWhenFocused (true);
    entry->setTitle ("Type a FATE number");
    return entry;
}

void FateReadout::textWasEdited()
{
    const auto seed = seedFromText (getText());

    // What the knob holds now (the typed seed, or the old one when the text was
    // refused) is shown the way it always is.
    showSeed (seed.value_or (shownSeed));
    if (seed.has_value() && onSeedEntered != nullptr)
        onSeedEntered (*seed);
}
