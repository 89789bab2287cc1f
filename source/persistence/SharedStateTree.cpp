/*
 * Forwards each call to the parameter tree under one lock held for that call alone, so a get
 * followed by a set is not atomic.
 */
#include "SharedStateTree.h"

namespace quenmara
{
juce::var SharedStateTree::getProperty (const juce::Identifier& name, const juce::var& fallback) const
{
    const juce::ScopedLock sl (lock);
    return apvts.state.getProperty (name, fallback);
}

void SharedStateTree::setProperty (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock sl (lock);
    apvts.state.setProperty (name, value, nullptr);
}

juce::ValueTree SharedStateTree::copy()
{
    const juce::ScopedLock sl (lock);
    // copyState first flushes the current parameter values into the tree, so even saving writes to
    // it.
    return apvts.copyState();
}

void SharedStateTree::replace (const juce::ValueTree& tree)
{
    const juce::ScopedLock sl (lock);
    apvts.replaceState (tree);
}

juce::Identifier SharedStateTree::getType() const
{
    const juce::ScopedLock sl (lock);
    return apvts.state.getType();
}
} // namespace quenmara
