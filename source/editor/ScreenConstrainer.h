#pragma once

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "persistence/EditorSettings.h"

// Keeps the window on the screen. Sizes keep the skin's proportions and the limits, as
// any constrainer's would, and then shrink to the room that the user area of the display
// showing the editor leaves it (the screen less task bars and docks, less what the
// window adds around the editor), down to the smallest size, which holds even where it
// does not fit. A size the screen forced down remembers the size asked for, so that
// closing on a small screen does not forget the size chosen on a larger one.
class ScreenConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    // The user area of the display showing a component (before it is shown, of the main
    // display); empty where there is no display, which limits nothing. Tests put a
    // display of their own in.
    using UserAreaLookup = std::function<juce::Rectangle<int> (const juce::Component&)>;
    static UserAreaLookup& userAreaLookup();

    explicit ScreenConstrainer (juce::Component& editor);

    // The size the editor takes for `wanted` on its display, wherever the window is put.
    quenmara::EditorSize fitOnScreen (quenmara::EditorSize wanted);

    // The size asked for when the screen forced the editor down to `given`; else `given`.
    quenmara::EditorSize sizeAskedFor (quenmara::EditorSize given) const;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

private:
    // The largest editor size that keeps the window in the user area: anywhere on it, or,
    // while an edge is dragged, from where the window is now. Nothing when unknown.
    std::optional<quenmara::EditorSize> room (bool fromWhereItIs) const;
    quenmara::EditorSize fitInRoom (quenmara::EditorSize wanted, bool fromWhereItIs);

    juce::Component& editor;
    quenmara::EditorSize lastAsked, lastGiven;

    JUCE_DECLARE_NON_COPYABLE (ScreenConstrainer)
};
