/*
 * Works out how large the editor may be on its display and trims requested sizes to that. Both
 * fitOnScreen and checkBounds go through fitInRoom, which measures the room, shrinks the size and
 * records the pair of asked and given sizes. sizeAskedFor reads that pair to turn a forced size
 * back into the one wanted, so its answer holds only until another fit replaces the pair.
 */
#include "ScreenConstrainer.h"

#include <cmath>

ScreenConstrainer::UserAreaLookup& ScreenConstrainer::userAreaLookup()
{
    // One lookup serves every constrainer in the process: it is built on the first call and handed
    // out by reference, so assigning to it changes all later measurements.
    static UserAreaLookup lookup = [] (const juce::Component& c)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = c.getPeer() != nullptr ? displays.getDisplayForRect (c.getScreenBounds()) : displays.getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    };
    return lookup;
}

ScreenConstrainer::ScreenConstrainer (juce::Component& e) : editor (e) {}

std::optional<quenmara::EditorSize> ScreenConstrainer::room (bool fromWhereItIs) const
{
    const auto area = userAreaLookup() (editor);
    if (area.isEmpty())
        return std::nullopt;

    // The window around the editor: a host's or the standalone's own bars, and the frame
    // where the system draws one.
    const auto editorOnScreen = editor.getScreenBounds();
    auto window = editorOnScreen;
    if (auto* top = editor.getTopLevelComponent(); top != nullptr && top != &editor)
        window = top->getScreenBounds();
    if (auto* peer = editor.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            window = frame->addedTo (window);

    // A host may scale the editor: the room is in the editor's own units.
    const auto scale = editor.getWidth() > 0 && editorOnScreen.getWidth() > 0 ? (double) editorOnScreen.getWidth() / editor.getWidth() : 1.0;
    // Rounds down, since a rounded-up size could overstep the area by a pixel. With 1920 px of
    // area, a window 16 px wider than the editor and a scale of 1.5, 1904 / 1.5 gives 1269.
    const auto inEditorUnits = [scale] (int screenPixels) { return (int) std::floor (screenPixels / scale); };

    // The left and top edges count as fixed here: an area ending at 1920, an 8 px right border and
    // an editor at x = 500 leave 1412 px before scaling.
    if (fromWhereItIs && editor.getPeer() != nullptr)
        return quenmara::EditorSize { inEditorUnits (area.getRight() - (window.getRight() - editorOnScreen.getRight()) - editorOnScreen.getX()),
                                      inEditorUnits (area.getBottom() - (window.getBottom() - editorOnScreen.getBottom()) - editorOnScreen.getY()) };

    return quenmara::EditorSize { inEditorUnits (area.getWidth() - (window.getWidth() - editorOnScreen.getWidth())),
                                  inEditorUnits (area.getHeight() - (window.getHeight() - editorOnScreen.getHeight())) };
}

quenmara::EditorSize ScreenConstrainer::fitInRoom (quenmara::EditorSize wanted, bool fromWhereItIs)
{
    const auto space = room (fromWhereItIs);
    const auto given = space ? quenmara::fitEditorSize (wanted, space->width, space->height) : wanted;

    // A size that fits clears the pair, so an old forced size can't be mistaken for a new choice.
    // If 1400 wide was asked and 1000 given, sizeAskedFor turns 1000 back into 1400 until the next
    // fit.
    lastAsked = given == wanted ? quenmara::EditorSize() : wanted;
    lastGiven = given == wanted ? quenmara::EditorSize() : given;
    return given;
}

quenmara::EditorSize ScreenConstrainer::fitOnScreen (quenmara::EditorSize wanted) { return fitInRoom (wanted, false); }

quenmara::EditorSize ScreenConstrainer::sizeAskedFor (quenmara::EditorSize given) const
{
    return given == lastGiven ? lastAsked : given;
}

// The base class goes first, so the size fitted to the screen already obeys the limits and
// proportions. Shrinking then moves the dragged edge: with the left edge dragged, a right edge at
// 1000 and 600 given, x becomes 400.
void ScreenConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                                     bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                                                   isStretchingRight);

    // A dragged corner grows the window from where it is; a host's resize may move it.
    const auto dragged = isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight;
    const auto given = fitInRoom ({ bounds.getWidth(), bounds.getHeight() }, dragged);

    // The edges not being dragged stay where they are.
    bounds = bounds.withSize (given.width, given.height)
                 .withPosition (isStretchingLeft ? bounds.getRight() - given.width : bounds.getX(),
                                isStretchingTop ? bounds.getBottom() - given.height : bounds.getY());
}
