#include <functional>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "dsp/FateRoll.h"

using namespace quenmara;
using namespace quenmara::test;

//==============================================================================
namespace
{
// Records the order of host gestures, the way a DAW writing automation sees them.
struct GestureRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        begun.add (p->getParameters()[index]->getName (100));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

    juce::StringArray begun;
    int ended = 0;
};
} // namespace

TEST (FateProcessor, WritesFifteenGesturesFateFirstAndDoesNotReEnter)
{
    QuenmaraAudioProcessor processor;
    setParameter (processor, "chaos", 0.7f);
    setParameter (processor, "mode", 1.0f);
    GestureRecorder recorder;
    processor.addListener (&recorder);

    processor.applyFateToParameters (1234);
    processor.removeListener (&recorder);

    EXPECT_EQ (recorder.begun.joinIntoString (","),
               "Fate,Division L,Division R,Free Time L,Free Time R,Feedback,Width,High Pass,Low Pass,Ping Pong,"
               "BBD Age,BBD Drive,BBD Noise,BBD Mod,BBD Tone");
    EXPECT_EQ (recorder.ended, 15);

    // Its own write of fate must not queue another roll.
    EXPECT_EQ (processor.pendingFateSeed.load(), -1);
    EXPECT_FALSE (processor.applyingFate.load());

    const auto expected = fate::rollFate ({ 1234, getParameter (processor, "chaos"), true, false, true });
    EXPECT_EQ (getParameter (processor, "fate"), 1234.0f);
    EXPECT_EQ ((int) getParameter (processor, "divisionL"), expected.divisionL);
    EXPECT_EQ ((int) getParameter (processor, "divisionR"), expected.divisionR);
    EXPECT_NEAR (getParameter (processor, "feedback"), expected.feedback, 0.0006f);
    EXPECT_NEAR (getParameter (processor, "lowPass"), expected.lowPass, 0.51f);
    EXPECT_NEAR (getParameter (processor, "bbdTone"), expected.bbdTone, 0.0006f);
    EXPECT_EQ (getParameter (processor, "pingPong") > 0.5f, expected.pingPong);
}

TEST (FateProcessor, RapidChangesCollapseToTheLastOne)
{
    QuenmaraAudioProcessor processor;
    for (const auto value : { 5.0f, 17.0f, 9000.0f, 321.0f })
        setParameter (processor, "fate", value);
    EXPECT_EQ (processor.pendingFateSeed.load(), 321);

    // The message thread's timer picks the seed up on its own.
    GestureRecorder recorder;
    processor.addListener (&recorder);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return processor.pendingFateSeed.load() == -1; }, 2000));
    processor.removeListener (&recorder);

    EXPECT_EQ (recorder.ended, 15) << "exactly one roll";
    EXPECT_EQ (processor.pendingFateSeed.load(), -1);
    const auto expected = fate::rollFate ({ 321, 0.35f, true, false, false });
    EXPECT_EQ ((int) getParameter (processor, "divisionL"), expected.divisionL);
    EXPECT_NEAR (getParameter (processor, "width"), expected.width, 0.0006f);
}

TEST (FateProcessor, EveryHostMoveOfFateRollsItsSeedZeroIncluded)
{
    // Seed 0 is a seed like any other (the lowest FATE, and where 9999 wraps to).
    QuenmaraAudioProcessor processor;
    for (const auto seed : { 5, 0, 9999 })
    {
        setParameter (processor, "fate", static_cast<float> (seed));
        ASSERT_EQ (processor.pendingFateSeed.load(), seed);
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return processor.pendingFateSeed.load() == -1; }, 2000));

        const auto expected = fate::rollFate ({ seed, 0.35f, true, false, false });
        EXPECT_EQ ((int) getParameter (processor, "divisionL"), expected.divisionL) << "seed " << seed;
        EXPECT_NEAR (getParameter (processor, "feedback"), expected.feedback, 0.0006f) << "seed " << seed;
        EXPECT_NEAR (getParameter (processor, "width"), expected.width, 0.0006f) << "seed " << seed;
    }
}

namespace
{
// Runs `during` once, from inside the roll, right after the roll has written the
// parameter `afterId`: a host acting while the message thread is part way through.
struct DuringTheRoll : juce::AudioProcessorListener
{
    DuringTheRoll (QuenmaraAudioProcessor& p, const char* afterId, std::function<void()> action)
        : processor (p), index (parameter (p, afterId).getParameterIndex()), during (std::move (action))
    {
        processor.addListener (this);
    }
    ~DuringTheRoll() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int changed, float) override
    {
        if (changed == index && processor.applyingFate.load() && ! done)
        {
            done = true;
            during();
        }
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    QuenmaraAudioProcessor& processor;
    const int index;
    std::function<void()> during;
    bool done = false;
};
} // namespace

TEST (FateProcessor, AHostChangeOfFateOnAnotherThreadDuringARollIsRolledToo)
{
    QuenmaraAudioProcessor processor;
    {
        DuringTheRoll hostMovesFate (processor, "divisionL", [&]
        {
            std::thread host ([&] { setParameter (processor, "fate", 4321.0f); });
            host.join();
        });
        processor.applyFateToParameters (1234);
        ASSERT_TRUE (hostMovesFate.done);
    }

    // The host's seed waits for the message thread and rolls there: FATE and what the
    // delay holds belong to the same roll.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return processor.pendingFateSeed.load() == -1; }, 2000));
    const auto expected = fate::rollFate ({ 4321, 0.35f, true, false, false });
    EXPECT_EQ (getParameter (processor, "fate"), 4321.0f);
    EXPECT_EQ ((int) getParameter (processor, "divisionR"), expected.divisionR);
    EXPECT_NEAR (getParameter (processor, "feedback"), expected.feedback, 0.0006f);
    EXPECT_NEAR (getParameter (processor, "bbdTone"), expected.bbdTone, 0.0006f);
}

TEST (FateProcessor, ARestoreLandingDuringARollEndsIt)
{
    // Whichever thread the restore comes from: the host's own, or the message thread
    // itself, from inside one of the roll's writes.
    for (const bool onAnotherThread : { false, true })
    {
        SCOPED_TRACE (onAnotherThread ? "restore on another thread" : "restore on the rolling thread");

        juce::MemoryBlock saved;
        QuenmaraAudioProcessor reference;
        {
            QuenmaraAudioProcessor other;
            setParameter (other, "chaos", 0.9f);
            other.applyFateToParameters (77);
            other.getStateInformation (saved);
        }
        reference.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

        QuenmaraAudioProcessor processor;
        std::thread host;
        {
            DuringTheRoll restore (processor, "width", [&]
            {
                const auto restoreNow = [&] { processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); };
                if (onAnotherThread)
                    host = std::thread (restoreNow); // waits for the write under way, then ends the roll
                else
                    restoreNow();
            });
            processor.applyFateToParameters (1234);
            ASSERT_TRUE (restore.done);
        }
        if (host.joinable())
            host.join();

        EXPECT_EQ (parameterValues (processor), parameterValues (reference));
        EXPECT_EQ (processor.pendingFateSeed.load(), -1);
    }
}

TEST (FateProcessor, ARestoreInProgressDropsThePendingSeed)
{
    QuenmaraAudioProcessor processor;
    const auto feedbackBefore = getParameter (processor, "feedback");

    processor.restoringState = true;
    setParameter (processor, "fate", 77.0f);   // ignored while restoring
    processor.pendingFateSeed = 78;            // arrived just before the restore began
    processor.applyPendingFate();
    processor.restoringState = false;

    EXPECT_EQ (processor.pendingFateSeed.load(), -1);
    EXPECT_EQ (getParameter (processor, "feedback"), feedbackBefore);
}

TEST (FateProcessor, DestroyedWithASeedPendingRollsNothingAfterwards)
{
    // Under the sanitizer builds a callback into the destroyed processor is a reported
    // use after free; in the plain build it is as likely to crash.
    {
        QuenmaraAudioProcessor processor;
        setParameter (processor, "fate", 12.0f);
        EXPECT_EQ (processor.pendingFateSeed.load(), 12);
    }
    const auto until = juce::Time::getMillisecondCounter() + 5 * QuenmaraAudioProcessor::fatePollIntervalMs;
    dispatchMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > until; }, 1000);
}

TEST (FateProcessor, ChangesThatAreNotNumbersAreIgnored)
{
    QuenmaraAudioProcessor processor;
    for (const auto notANumber : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        processor.parameterChanged ("fate", notANumber);
        EXPECT_EQ (processor.pendingFateSeed.load(), -1);
    }

    // A chaos that is not a number rolls as the tamest chaos, never NaN values.
    const auto roll = fate::rollFate ({ 77, std::numeric_limits<float>::quiet_NaN(), false, false, true });
    EXPECT_EQ (roll.feedback, fate::rollFate ({ 77, 0.0f, false, false, true }).feedback);
    for (const auto value : { roll.timeL, roll.timeR, roll.feedback, roll.width, roll.highPass, roll.lowPass, roll.bbdAge,
                              roll.bbdDrive, roll.bbdNoise, roll.bbdMod, roll.bbdTone })
        EXPECT_TRUE (std::isfinite (value));
}
