#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The diamond ornament of the card display's rules; the editor's own painting
// uses it too.
void drawDiamond (juce::Graphics&, juce::Point<float> centre, float size, float alpha);

// The central card panel: the card's text in engraved capitals between two
// ornamental rules, a footer with the id, a breathing border and a hover rim.
// Background and text are rendered once into images at the physical pixel scale
// so that animation ticks only composite them.
class SortilDisplay : public juce::Component,
                      public juce::SettableTooltipClient,
                      public juce::Timer
{
public:
    SortilDisplay() = default;
    ~SortilDisplay() override = default;

    // Shows a card. The same text and id again change nothing; with `animate`
    // the old card cross-fades out, provided there is a rendered card to fade
    // from and the panel is on screen.
    void setCard (const juce::String& text, const juce::String& id, bool animate);

    // Shows a message of the window's own where a card goes (why the deck in use is not
    // the one expected, which deck is in use while no card is on show). Its lines are
    // set as written, smaller than a card and not in capitals, so that a file's name and
    // path read exactly. A card set afterwards replaces it, as it replaces a card.
    void setMessage (const juce::String& message, bool animate);
    bool isShowingMessage() const { return showingMessage; }

    // The text layer of one card: a transparent full-panel image at `scale`
    // pixels per unit, or a null image when that is smaller than a pixel.
    juce::Image renderText (const juce::String& text, const juce::String& id, float scale) const;

    // Whether the card on show is too long for the panel and ends in an ellipsis.
    bool isCardCut() const { return cardCut; }

    // While the card is cut, its whole text; otherwise the tooltip set.
    juce::String getTooltip() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    std::function<void()> onClick;

    static constexpr int transitionIntervalMs = 16;
    static constexpr int restingIntervalMs = 66;
    static constexpr int transitionTicks = 36;

protected:
    // Whether a card change can be seen, and so is worth animating.
    virtual bool isOnScreen() const { return isShowing(); }

private:
    friend struct SortilDisplayTestAccess;

    void show (const juce::String& text, const juce::String& id, bool isMessage, bool animate);
    juce::Image renderLayer (const juce::String& text, const juce::String& id, bool isMessage, float scale) const;
    void drawCardText (juce::Graphics&, const juce::String& text) const;
    void drawMessageText (juce::Graphics&, const juce::String& message) const;
    juce::Image renderBackground (float scale) const;
    juce::Font cardFont() const;
    juce::Rectangle<int> textArea() const;
    void updateCardCut();

    juce::String cardText, cardId, previousText, previousId;
    juce::Image backgroundImage, textImage, previousTextImage;
    float backgroundScale = 0.0f;
    bool textDirty = true;
    float breathPhase = 0.0f;
    float transitionProgress = 1.0f;
    float hoverAmount = 0.0f;
    bool mouseInside = false;
    bool cardCut = false;
    bool showingMessage = false, previousWasMessage = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SortilDisplay)
};
