#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "SkinLayout.h"

// One part of the window (the console frame, the card panel, the delay page, ...):
// a layer as large as the editor that owns its controls and paints its own marks.
// Layers lie on top of each other, so a layer is see-through and takes a click only
// where one of its controls is; the skin's coordinates are then the same in every
// layer and in the editor.
class EditorPart : public juce::Component
{
public:
    EditorPart() { setInterceptsMouseClicks (false, true); }

    // The editor's timer asks every part to catch up with changes made elsewhere (the
    // host, another view of the processor, the disk).
    virtual void refresh() {}

protected:
    juce::Rectangle<int> skinRect (quenmara::skin::Area area) const
    {
        return quenmara::skin::toEditor (area, getWidth(), getHeight());
    }

    void placeOnSkin (std::initializer_list<std::pair<juce::Component*, quenmara::skin::Area>> placements)
    {
        for (const auto& [component, area] : placements)
            component->setBounds (skinRect (area));
    }

private:
    // A screen reader meets the controls, never the layer that holds them.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }
};
