#include <cstring>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "dsp/FateRoll.h"

using namespace quenmara;
using namespace quenmara::test;

namespace
{
constexpr int plainDivisions[] { 3, 6, 9, 12 };
bool isPlain (int division) { return std::find (std::begin (plainDivisions), std::end (plainDivisions), division) != std::end (plainDivisions); }

bool sameTimesAndTone (const fate::Roll& a, const fate::Roll& b)
{
    return a.fate == b.fate && a.divisionL == b.divisionL && a.divisionR == b.divisionR && a.timeL == b.timeL
        && a.timeR == b.timeR && a.feedback == b.feedback && a.width == b.width && a.pingPong == b.pingPong
        && a.highPass == b.highPass && a.lowPass == b.lowPass;
}

bool sameBbd (const fate::Roll& a, const fate::Roll& b)
{
    return a.bbdAge == b.bbdAge && a.bbdDrive == b.bbdDrive && a.bbdNoise == b.bbdNoise && a.bbdMod == b.bbdMod
        && a.bbdTone == b.bbdTone;
}
} // namespace

TEST (FateStream, SplitMix64MatchesThePublishedSequenceAndTheKeySpellsQuenmara)
{
    // The first three outputs of the reference SplitMix64 seeded with 0.
    EXPECT_EQ (fate::draw (0, 1), 0xE220A8397B1DCDAFull);
    EXPECT_EQ (fate::draw (0, 2), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ (fate::draw (0, 3), 0x06C45D188009454Full);

    std::string key;
    for (int shift = 56; shift >= 0; shift -= 8)
        key += static_cast<char> ((fate::streamKey >> shift) & 0xff);
    EXPECT_EQ (key, "QUENMARA");

    EXPECT_EQ (fate::uniform (0, 1), static_cast<float> (0xE220A8397B1DCDAFull >> 40) / 16777216.0f);
    EXPECT_LT (fate::uniform (0, 1), 1.0f);
}

TEST (FateRoll, IsRepeatableAndModeOnlyTouchesTheBbdValues)
{
    for (int seed : { 0, 1, 41, 9999 })
        for (float chaos : { 0.0f, 0.35f, 1.0f })
            for (bool sync : { false, true })
            {
                const fate::Inputs digital { seed, chaos, sync, false, false };
                auto bbd = digital;
                bbd.bbd = true;

                const auto a = fate::rollFate (digital), b = fate::rollFate (digital), c = fate::rollFate (bbd);
                EXPECT_TRUE (sameTimesAndTone (a, b) && sameBbd (a, b));
                EXPECT_TRUE (sameTimesAndTone (a, c)) << seed << " " << chaos;
                EXPECT_FALSE (sameBbd (a, c)) << seed << " " << chaos;
                EXPECT_EQ (a.bbdAge, 0.15f);
                EXPECT_EQ (a.bbdDrive, 0.10f);
                EXPECT_EQ (a.bbdNoise, 0.0f);
                EXPECT_EQ (a.bbdMod, 0.0f);
                EXPECT_EQ (a.bbdTone, 0.80f);
            }
}

TEST (FateRoll, BranchesSwitchExactlyAtTheirThresholds)
{
    // Across many seeds: which kinds of outcome each chaos value can produce.
    struct Outcomes { bool unequalDivisions = false, nonPlainLeft = false, unequalTimes = false; };
    auto survey = [] (float chaos, bool sync)
    {
        Outcomes o;
        for (int seed = 0; seed < 300; ++seed)
        {
            const auto r = fate::rollFate ({ seed, chaos, sync, false, false });
            o.unequalDivisions |= r.divisionL != r.divisionR;
            o.nonPlainLeft |= ! isPlain (r.divisionL);
            o.unequalTimes |= r.timeL != r.timeR;
        }
        return o;
    };

    const auto low = survey (std::nextafter (0.18f, 0.0f), true);
    EXPECT_FALSE (low.unequalDivisions);
    EXPECT_FALSE (low.nonPlainLeft);

    const auto middle = survey (0.18f, true);
    EXPECT_TRUE (middle.unequalDivisions);
    EXPECT_FALSE (middle.nonPlainLeft);
    EXPECT_FALSE (survey (std::nextafter (0.55f, 0.0f), true).nonPlainLeft);
    EXPECT_TRUE (survey (0.55f, true).nonPlainLeft);

    EXPECT_FALSE (survey (std::nextafter (0.2f, 0.0f), false).unequalTimes);
    EXPECT_TRUE (survey (0.2f, false).unequalTimes);
}

TEST (FateRoll, StaysWithinItsBoundsAndKeepsTheFiltersApart)
{
    struct Bounds { float chaos; float feedbackMax, widthMin, widthMax, highPassMax, lowPassMin, timeMax; };
    const Bounds table[] {
        { 0.0f, 0.42f, 0.88f, 1.12f, 120.0f, 8500.0f, 700.0f },
        { 1.0f, 0.82f, 0.45f, 1.85f, 1800.0f, 800.0f, 4000.0f },
    };

    for (const auto& b : table)
    {
        int pingPongs = 0;
        for (int seed = 0; seed < 2000; ++seed)
            for (bool sync : { false, true })
            {
                const auto r = fate::rollFate ({ seed, b.chaos, sync, false, true });
                ASSERT_GE (r.feedback, 0.18f);
                ASSERT_LE (r.feedback, b.feedbackMax + 1e-6f);
                ASSERT_GE (r.width, b.widthMin - 1e-6f);
                ASSERT_LE (r.width, b.widthMax + 1e-6f);
                ASSERT_GE (r.highPass, 20.0f);
                ASSERT_LE (r.highPass, b.highPassMax + 1e-3f);
                ASSERT_GE (r.lowPass, std::max (b.lowPassMin, r.highPass + 250.0f) - 1e-3f);
                ASSERT_LE (r.lowPass, 18000.0f + 1e-3f);
                if (sync)
                {
                    ASSERT_EQ (r.timeL, 250.0f);
                    ASSERT_EQ (r.timeR, 375.0f);
                    if (b.chaos == 0.0f)
                    {
                        ASSERT_TRUE (r.divisionL == r.divisionR && isPlain (r.divisionL));
                    }
                }
                else
                {
                    ASSERT_GE (r.timeL, 25.0f - 1e-3f);
                    ASSERT_LE (r.timeL, b.timeMax + 1e-2f);
                    ASSERT_GE (r.timeR, 20.0f - 1e-3f);
                    ASSERT_LE (r.timeR, b.timeMax + 1e-2f);
                    ASSERT_EQ (r.divisionL, 6);
                    ASSERT_EQ (r.divisionR, 6);
                }
                pingPongs += r.pingPong ? 1 : 0;
            }

        const auto share = pingPongs / 4000.0;
        EXPECT_NEAR (share, 0.12 + 0.6 * b.chaos, 0.03) << "ping-pong share at chaos " << b.chaos;
    }
}

TEST (FateRoll, LinkForcesEqualSidesInEveryBranch)
{
    for (const auto chaos : { 0.0f, 0.18f, 0.3f, 0.55f, 0.9f })
        for (bool sync : { false, true })
            for (int seed = 0; seed < 200; ++seed)
            {
                const auto r = fate::rollFate ({ seed, chaos, sync, true, false });
                ASSERT_EQ (r.divisionL, r.divisionR) << chaos << " " << sync << " " << seed;
                ASSERT_EQ (r.timeL, r.timeR) << chaos << " " << sync << " " << seed;
            }
}

// A roll reaches the sound and the session through the parameters: each value goes to
// the normalised range and back (JUCE's skewed ranges call the C library's pow, exp and
// log, which glibc picks by processor) and is then snapped to the parameter's interval.
// Every seed at several CHAOS values, in both time modes, written through the
// plug-in's own parameters: the checksum of what the parameters then hold is kept
// here, and the ctest EngineWithoutFmaMaths checks it again with glibc's code for
// processors without AVX2 and FMA. A value that landed on the other side of a snapping
// boundary on some processor would change it.
TEST (FateRoll, SnappedParameterValuesAreTheSameWhicheverMathsLibraryCodeRuns)
{
    QuenmaraAudioProcessor processor;
    setParameter (processor, ParamIds::mode, 1.0f); // BBD, so that its five values roll too

    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a over the values' bits
    for (const auto sync : { false, true })
        for (const auto chaos : { 0.0f, 0.19f, 0.35f, 0.6f, 0.85f, 1.0f })
        {
            setParameter (processor, ParamIds::sync, sync ? 1.0f : 0.0f);
            setParameter (processor, ParamIds::chaos, chaos);
            const auto heldChaos = getParameter (processor, ParamIds::chaos);
            for (int seed = 0; seed <= maxFate; ++seed)
            {
                processor.applyFateToParameters (seed);
                for (const auto& [id, rolled] : rolledParameters (fate::rollFate ({ seed, heldChaos, sync, false, true })))
                {
                    const auto held = getParameter (processor, id);
                    // Snapping moves a value by half an interval at most, and no interval is
                    // coarser than one.
                    ASSERT_LE (std::abs (held - rolled), 0.5f) << id << " for seed " << seed << " at CHAOS " << chaos;
                    std::uint32_t bits;
                    std::memcpy (&bits, &held, sizeof bits);
                    for (int shift = 0; shift < 32; shift += 8)
                        hash = (hash ^ ((bits >> shift) & 0xffu)) * 0x100000001b3ull;
                }
            }
        }

    EXPECT_EQ (hash, 0x83d6ea77f4d336d2ull) << "0x" << std::hex << hash;
}
