#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Tab and screen readers visit the controls of every part of the window as one
// group, in the order they sit on screen: top to bottom, then left to right. A part
// is a layer the size of the window, not a stop of its own, so JUCE's own traversers,
// which would finish one part before starting the next, would lead the user back and
// forth across the console.
class ScreenOrderTraverser : public juce::ComponentTraverser
{
public:
    enum class Purpose
    {
        keyboard,     // only the controls that take the keyboard
        accessibility // every control
    };

    explicit ScreenOrderTraverser (Purpose);

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    juce::Component* neighbourOf (juce::Component* current, int step);
    juce::Component* containerOf (juce::Component& c) const;

    Purpose purpose;
};
