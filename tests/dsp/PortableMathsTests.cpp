// The maths the engine's coefficients and the FATE roll use must not depend on the
// processor (the C library's exp, pow and tanh do: glibc picks code by processor).
// These implementations are held to the correctly rounded result, taken from the x87
// long double functions, over the inputs the plug-in gives them.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/DelayConstants.h"
#include "dsp/FateRoll.h"
#include "dsp/PortableMaths.h"

using namespace quenmara;

namespace
{
float correctlyRounded (long double exact) { return static_cast<float> (exact); }
} // namespace

TEST (PortableMaths, ExpIsCorrectlyRoundedOverEveryFilterCorner)
{
    // The one-pole rule: exp (-2 pi f / sr) for every whole frequency at the common rates,
    // and the wobble's and bandwidth's fractional ones in between.
    int checked = 0;
    for (const auto sampleRate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (float hz = 1.0f; hz <= 0.45f * sampleRate; hz += hz < 2000.0f ? 0.37f : 1.0f, ++checked)
        {
            const auto x = -6.28318548f * hz / sampleRate;
            ASSERT_EQ (dsp::portableExp (x), correctlyRounded (std::exp (static_cast<long double> (x)))) << x;
        }
    EXPECT_GT (checked, 100000);

    EXPECT_EQ (dsp::portableExp (0.0), 1.0);
    EXPECT_EQ (dsp::portableExp (-1000.0), 0.0);
    EXPECT_TRUE (std::isinf (dsp::portableExp (1000.0)));
    EXPECT_TRUE (std::isnan (dsp::portableExp (std::nan (""))));
    for (const auto x : { -700.0, -20.5, -1.0e-9, 0.3, 1.0, 88.7, 700.0 })
        EXPECT_NEAR (dsp::portableExp (x) / std::exp (x), 1.0, 4.0e-16) << x;
}

TEST (PortableMaths, TanhIsCorrectlyRoundedOverTheDriveRange)
{
    // The saturator's normalisation 1 / tanh (1 + 5 drive) for every step of the knob,
    // and a sweep through small and large values.
    for (int step = 0; step <= 1000; ++step)
    {
        const auto g = 1.0f + 5.0f * (static_cast<float> (step) * 0.001f);
        ASSERT_EQ (dsp::portableTanh (g), correctlyRounded (std::tanh (static_cast<long double> (g)))) << g;
    }
    for (float x = -12.0f; x <= 12.0f; x += 0.000731f)
        ASSERT_EQ (dsp::portableTanh (x), correctlyRounded (std::tanh (static_cast<long double> (x)))) << x;
    for (const auto x : { 1.0e-30f, -1.0e-7f, 1.0e-3f, 30.0f, -1.0e30f })
        EXPECT_EQ (dsp::portableTanh (x), correctlyRounded (std::tanh (static_cast<long double> (x)))) << x;
    EXPECT_TRUE (std::signbit (dsp::portableTanh (-0.0f)));
}

TEST (PortableMaths, PowIsCorrectlyRoundedForEveryFreeTimeFateRolls)
{
    // Free times are low * (max / low)^u for the roll's draws u, at any CHAOS.
    for (const auto chaos : { 0.0f, 0.19f, 0.2f, 0.35f, 0.55f, 0.8f, 1.0f })
    {
        const auto maxMs = 700.0f + 3300.0f * chaos;
        for (int seed = 0; seed <= maxFate; ++seed)
        {
            const auto s0 = fate::startingBase (seed);
            for (const auto& [low, k] : { std::pair { 25.0f, 1 }, std::pair { 20.0f, 2 } })
            {
                const auto base = maxMs / low, u = fate::uniform (s0, k);
                ASSERT_EQ (dsp::portablePow (base, u),
                           correctlyRounded (std::pow (static_cast<long double> (base), static_cast<long double> (u))))
                    << "seed " << seed << " chaos " << chaos;
            }
        }
    }
    EXPECT_EQ (dsp::portablePow (160.0f, 0.0f), 1.0f);
    EXPECT_EQ (dsp::portablePow (2.0f, 10.0f), 1024.0f);
}
