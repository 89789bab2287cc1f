/*
 * Builds one flat list of stops for a container and answers every focus question from it. Parts
 * are replaced by their direct children, these are sorted by place, and each is followed by the
 * components nested in it. The list is rebuilt on every call, so controls that were shown, hidden,
 * moved or disabled since the last step are taken into account without any cached state.
 */
#include "ScreenOrderTraverser.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "EditorPart.h"

namespace
{
bool canBeVisited (const juce::Component& c) { return c.isVisible() && c.isEnabled(); }

// The order JUCE's own traversers give siblings, by position in `container`.
auto orderKey (juce::Component& container, const juce::Component& c)
{
    // Tuples compare from left to right, so a positive explicit order beats everything and an
    // unset one (0) sorts last. Otherwise y decides before x: a control at (50, 10) comes before
    // one at (10, 40).
    const auto explicitOrder = c.getExplicitFocusOrder();
    const auto position = container.getLocalPoint (&c, juce::Point<int>());
    return std::make_tuple (explicitOrder > 0 ? explicitOrder : std::numeric_limits<int>::max(), c.isAlwaysOnTop() ? 0 : 1,
                            position.y, position.x);
}
} // namespace

ScreenOrderTraverser::ScreenOrderTraverser (Purpose p) : purpose (p) {}

juce::Component* ScreenOrderTraverser::containerOf (juce::Component& c) const
{
    return purpose == Purpose::keyboard ? c.findKeyboardFocusContainer() : c.findFocusContainer();
}

std::vector<juce::Component*> ScreenOrderTraverser::getAllComponents (juce::Component* container)
{
    if (container == nullptr)
        return {};

    // The controls of the parts, as if they were the container's own children.
    std::vector<juce::Component*> controls;
    for (auto* child : container->getChildren())
    {
        // Skipping a hidden part here drops its controls too; their own visible flags stay set, so
        // testing those alone would let them through.
        if (! canBeVisited (*child))
            continue;

        if (dynamic_cast<EditorPart*> (child) == nullptr)
            controls.push_back (child);
        else
            for (auto* control : child->getChildren())
                if (canBeVisited (*control))
                    controls.push_back (control);
    }

    // Stable, so controls with equal keys keep the order in which they were collected.
    std::stable_sort (controls.begin(), controls.end(), [container] (const juce::Component* a, const juce::Component* b)
                      { return orderKey (*container, *a) < orderKey (*container, *b); });

    // Within a control (a knob's text box, say), JUCE's own order.
    std::vector<juce::Component*> all;
    for (auto* control : controls)
    {
        // A control that refuses the keyboard is left out itself, but the components inside it are
        // still gathered below.
        const auto focusable = purpose == Purpose::keyboard ? control->getWantsKeyboardFocus() : true;
        if (focusable)
            all.push_back (control);

        // A control that is a focus container forms a group of its own, so its contents stay out
        // of this list.
        const auto isContainer = purpose == Purpose::keyboard ? control->isKeyboardFocusContainer() : control->isFocusContainer();
        if (! isContainer)
        {
            const auto inner = purpose == Purpose::keyboard ? juce::KeyboardFocusTraverser().getAllComponents (control)
                                                            : juce::FocusTraverser().getAllComponents (control);
            all.insert (all.end(), inner.begin(), inner.end());
        }
    }
    return all;
}

juce::Component* ScreenOrderTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    // A part is no stop of its own: focusing it (JUCE does when a focused control is
    // hidden) focuses the window.
    if (dynamic_cast<EditorPart*> (parentComponent) != nullptr)
        parentComponent = parentComponent->getParentComponent();

    const auto all = getAllComponents (parentComponent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* ScreenOrderTraverser::getNextComponent (juce::Component* current) { return neighbourOf (current, 1); }

juce::Component* ScreenOrderTraverser::getPreviousComponent (juce::Component* current) { return neighbourOf (current, -1); }

juce::Component* ScreenOrderTraverser::neighbourOf (juce::Component* current, int step)
{
    if (current == nullptr)
        return nullptr;

    // Without a container the list is empty, and the search below ends in null.
    const auto all = getAllComponents (containerOf (*current));
    const auto found = std::find (all.begin(), all.end(), current);
    // Happens when the current component is hidden, disabled or, for the keyboard, takes no focus.
    if (found == all.end())
        return nullptr;

    const auto index = std::distance (all.begin(), found) + step;
    // The ends don't wrap: in a list of 12, stepping back from 0 gives -1 and forward from 11
    // gives 12, both null.
    return juce::isPositiveAndBelow (index, (std::ptrdiff_t) all.size()) ? all[(size_t) index] : nullptr;
}
