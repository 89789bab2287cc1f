#include "../engine/QuenmaraAudioProcessor.h"

juce::String QuenmaraAudioProcessor::getCurrentSortilId() const
{
    const juce::ScopedLock sl (deck.lock);
    return juce::isPositiveAndBelow (deck.historyIndex, deck.historyIds.size()) ? deck.historyIds[deck.historyIndex]
                                                                                : juce::String();
}

void QuenmaraAudioProcessor::drawNextSortil()
{
    // drawNext takes and releases the deck lock itself; the FATE roll writes parameters
    // and notifies the host, which must never happen under the deck lock.
    deck.drawNext();

    if (raw.invoke->load() > 0.5f)
        applyFateToParameters ((static_cast<int> (raw.fate->load()) + 1) % 10000);
}
