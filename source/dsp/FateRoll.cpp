#include "FateRoll.h"

#include <algorithm>
#include <cmath>

#include "PortableMaths.h"
namespace quenmara::fate
{
namespace
{
    constexpr int lastDivision = numDivisions - 1;
    // Free times leave the divisions on "1/8" for both sides, ready for a switch to SYNC.
    constexpr int freeTimeDivision = 6;
    static_assert (divisions[freeTimeDivision].quarterNotes == 0.5);

    // Log-uniform between lowMs and highMs: equal odds per octave, as ears hear delay times.
    float logUniformMs (float lowMs, float highMs, float u) noexcept
    {
        return lowMs * dsp::portablePow (highMs / lowMs, u);
    }
} // namespace

Roll rollFate (const Inputs& in) noexcept
{
    Roll r;
    r.fate = std::clamp (in.seed, 0, maxFate);
    // Written so that a chaos that is not a number rolls tame rather than rolling NaNs.
    const auto c = in.chaos > 0.0f ? std::min (in.chaos, 1.0f) : 0.0f;
    const auto s0 = startingBase (r.fate);
    std::uint64_t t = 0; // base of the draws after the times

    if (in.sync)
    {
        const auto plain = plainDivisions[static_cast<size_t> (drawModulo (s0, 1, static_cast<int> (plainDivisions.size())))];

        if (c < 0.18f)
        {
            r.divisionL = r.divisionR = plain;
            t = s0 + gamma;
        }
        else if (c < 0.55f)
        {
            r.divisionL = plain;
            r.divisionR = std::clamp (plain + drawModulo (s0, 2, 3) - 1, 0, lastDivision);
            t = s0 + 2 * gamma;
        }
        else
        {
            r.divisionL = drawModulo (s0, 2, lastDivision + 1);
            r.divisionR = drawModulo (s0, 3, lastDivision + 1);
            t = s0 + 3 * gamma;
        }

        r.timeL = defaultTimeLMs;
        r.timeR = defaultTimeRMs;
    }
    else
    {
        const auto maxMs = 700.0f + 3300.0f * c;
        r.timeL = logUniformMs (25.0f, maxMs, uniform (s0, 1));

        if (c < 0.2f)
        {
            r.timeR = r.timeL;
            t = s0 + gamma;
        }
        else
        {
            r.timeR = logUniformMs (20.0f, maxMs, uniform (s0, 2));
            t = s0 + 2 * gamma;
        }

        r.divisionL = r.divisionR = freeTimeDivision;
    }

    if (in.link)
    {
        r.divisionR = r.divisionL;
        r.timeR = r.timeL;
    }

    r.feedback = 0.18f + uniform (t, 1) * ((0.42f + 0.4f * c) - 0.18f);

    const auto widthLow = 0.88f - 0.43f * c;
    r.width = widthLow + uniform (t, 2) * ((1.12f + 0.73f * c) - widthLow);

    r.pingPong = uniform (t, 3) < 0.12f + 0.6f * c;

    r.highPass = 20.0f + uniform (t, 4) * ((120.0f + 1680.0f * c) - 20.0f);

    const auto lowPassLow = 8500.0f - 7700.0f * c;
    r.lowPass = lowPassLow + uniform (t, 5) * (18000.0f - lowPassLow);
    // Keep a usable band open between the two filters.
    if (r.lowPass < r.highPass + 250.0f)
        r.lowPass = r.highPass + 250.0f;

    if (in.bbd)
    {
        r.bbdAge = 0.05f + uniform (t, 6) * ((0.35f + 0.6f * c) - 0.05f);
        r.bbdDrive = 0.05f + uniform (t, 7) * ((0.30f + 0.6f * c) - 0.05f);
        r.bbdNoise = uniform (t, 8) * (0.12f + 0.43f * c);
        r.bbdMod = uniform (t, 9) * (0.18f + 0.67f * c);
        const auto toneLow = 0.55f - 0.43f * c;
        r.bbdTone = toneLow + uniform (t, 10) * (0.95f - toneLow);
    }
    else
    {
        // Digital mode never hears these; fixed values keep a later switch to BBD tame.
        r.bbdAge = 0.15f;
        r.bbdDrive = 0.10f;
        r.bbdNoise = 0.0f;
        r.bbdMod = 0.0f;
        r.bbdTone = 0.80f;
    }

    return r;
}
} // namespace quenmara::fate
