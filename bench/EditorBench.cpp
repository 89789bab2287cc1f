// The editor's two costs that a user feels: one full repaint of the window (every
// resize, and every time the host uncovers it), and what the window costs while it
// sits open and nothing changes.
#include <functional>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "BareXServer.h"
#include "editor/QuenmaraAudioProcessorEditor.h"

namespace juce
{
// JUCE's own per-platform queue pump (modal loops are off in plug-in builds).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Before main, so before JUCE opens its display: the idle benchmark opens a real
// window, and xvfb-run's server has no window manager.
const bool haveDisplay = quenmara::test::prepareBareXServer();

// The editor, counting what it is asked to paint.
struct CountingEditor : QuenmaraAudioProcessorEditor
{
    using QuenmaraAudioProcessorEditor::QuenmaraAudioProcessorEditor;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        QuenmaraAudioProcessorEditor::paint (g);
    }

    int paints = 0;
};

void settleSkin (QuenmaraAudioProcessorEditor& editor, juce::Image& target)
{
    juce::Graphics g (target);
    editor.paintEntireComponent (g, false); // asks for the resampled skin
    for (int i = 0; i < ConsoleFrame::skinRescaleDelayTicks; ++i)
        editor.timerCallback();
}

// The first component inside `parent`, at any depth, that `matches`.
juce::Component* findInside (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (matches (*child))
            return child;
        if (auto* found = findInside (*child, matches))
            return found;
    }
    return nullptr;
}

// A full repaint at the default size into an image, as a window's repaint would,
// with the skin already resampled to the window's size.
void editorFullRepaint (benchmark::State& state)
{
    const auto delayPage = state.range (0) != 0;

    QuenmaraAudioProcessor processor;
    for (int i = 0; i < 5; ++i)
        processor.deck.drawNext();
    CountingEditor editor (processor);
    editor.setSize (1200, 925);
    if (delayPage)
    {
        processor.apvts.getParameter ("mode")->setValueNotifyingHost (1.0f);
        auto* delayPageButton = dynamic_cast<juce::TextButton*> (findInside (editor, [] (juce::Component& c)
        {
            auto* button = dynamic_cast<juce::TextButton*> (&c);
            return button != nullptr && button->getButtonText() == "DELAY";
        }));
        delayPageButton->onClick();
    }

    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    settleSkin (editor, image);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 460));
    }
    state.SetLabel (delayPage ? "1200 x 925, delay page (BBD)" : "1200 x 925, card page");
}
BENCHMARK (editorFullRepaint)->ArgName ("delayPage")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// What the card display's resting animation costs per frame: its own area of the
// window repainted, the editor's skin under it included.
void editorCardDisplayFrame (benchmark::State& state)
{
    QuenmaraAudioProcessor processor;
    CountingEditor editor (processor);
    editor.setSize (1200, 925);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    settleSkin (editor, image);

    auto* display = findInside (editor, [] (juce::Component& c) { return dynamic_cast<SortilDisplay*> (&c) != nullptr; });
    const auto area = editor.getLocalArea (display, display->getLocalBounds());

    // At rest only the border band along the panel's edges is repainted; a new card
    // repaints the whole panel.
    const auto wholePanel = state.range (0) != 0;
    juce::RectangleList<int> region (area);
    if (! wholePanel)
        region.subtract (area.reduced (12));

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 460));
    }
    state.SetLabel (wholePanel ? "whole panel (card change)" : "border band (at rest)");
}
BENCHMARK (editorCardDisplayFrame)->ArgName ("wholePanel")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (timeval t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// A window open for ten seconds with nothing changing: the editor with its own timer,
// the card display's breathing border and whatever JUCE does meanwhile, against a
// plain JUCE window of the same size (JUCE's Linux windows tick at the display's
// refresh rate on their own). The figure is the process's CPU time over wall time,
// in percent of one core.
void editorIdleCpu (benchmark::State& state)
{
    if (! haveDisplay)
    {
        state.SkipWithError ("needs an X display (make bench runs it under xvfb-run)");
        return;
    }

    const auto plainWindow = state.range (0) == 0;
    QuenmaraAudioProcessor processor;
    std::unique_ptr<CountingEditor> editor;
    struct Plain : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } plain;
    plain.setSize (1200, 925);
    if (! plainWindow)
        editor = std::make_unique<CountingEditor> (processor);
    juce::Component& window = plainWindow ? static_cast<juce::Component&> (plain) : *editor;

    window.addToDesktop (juce::ComponentPeer::windowIsResizable);
    window.setVisible (true);

    auto runMessagesFor = [] (double seconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    };

    // The first frames, the resampled skin and the repaint after it.
    runMessagesFor (1.5);

    for (auto _ : state)
    {
        if (editor != nullptr)
            editor->paints = 0;
        const auto cpuStart = processCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        runMessagesFor (10.0);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        const auto cpu = processCpuSeconds() - cpuStart;

        state.SetIterationTime (wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["editor_paints_per_s"] = editor != nullptr ? editor->paints / wall : 0.0;
    }
    state.SetLabel (plainWindow ? "plain JUCE window, for comparison" : "Quenmara editor");

    window.removeFromDesktop();
}
BENCHMARK (editorIdleCpu)->ArgName ("editor")->Arg (0)->Arg (1)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace
