#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The preset selector. Presets can appear or vanish on disk while the editor is
// open, so the owner gets a call just before the menu opens to rebuild the list.
class PresetComboBox : public juce::ComboBox
{
public:
    PresetComboBox() = default;

    void showPopup() override
    {
        if (onBeforePopup != nullptr)
            onBeforePopup();

        juce::ComboBox::showPopup();
    }

    std::function<void()> onBeforePopup;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
