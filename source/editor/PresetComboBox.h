#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The preset selector. Presets can appear or vanish on disk while the editor is
// open, so the owner gets a call just before the menu opens to rebuild the list.
// It can also mark the name on show as changed since: the settings in force are no
// longer what that name stands for.
class PresetComboBox : public juce::ComboBox
{
public:
    PresetComboBox() = default;

    void showPopup() override;

    void setModifiedMark (bool shouldShow);
    bool isModifiedMarkShown() const noexcept { return modifiedMark; }

    // What the user reads in the box: the name on show, with the mark while it is shown.
    juce::String getShownText() const;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    std::function<void()> onBeforePopup;

    // Drawn after the name, the way a changed document is marked in a title bar.
    static constexpr const char* modifiedMarkText = " *";

private:
    juce::Label* findTextLabel() const;
    juce::String nameOnShow() const;
    void makeRoomForMark();

    bool modifiedMark = false;
    // The label whose inner border holds the mark's room, and how wide that room is.
    juce::Component::SafePointer<juce::Label> labelWithRoom;
    int roomMade = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
