// Hand-checked values of the model's individual formulas: preparation values,
// clipper and vintage-curve points, quantiser rounding, rate laws, fades, weights.

#include "engine/ChorusEngine.h"
#include "engine/SyncDivisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace tessaline;

// setCutoff limits the requested corner before prewarping: above 19 kHz it is capped at 19 kHz for
// rates of 44.1 kHz and up, and at 0.43 × rate below that. Then g = tan(π·fc/fs) is computed in
// double and rounded once to float, and G = 1/(1+g). For example, 25000 Hz at 44.1 kHz becomes
// 19000 Hz, and 18812 Hz at 22.05 kHz becomes 9481.5 Hz.
TEST (EngineFormulas, CutoffCeilingAndOnePoleCoefficients)
{
    // One row per sample rate: the corner requested and the corner the filter must actually use
    // after limiting.
    struct Case
    {
        double rate;
        float corner;
        float expectedCorner;
    };
    const Case cases[] = {
        { 44100.0, 10.0f, 10.0f },
        { 44100.0, 25000.0f, 19000.0f }, // limited to 19 kHz at 44.1 kHz and above
        { 96000.0, 18812.0f, 18812.0f },
        { 32000.0, 15915.0f, 0.43f * 32000.0f }, // 13760 Hz below 44.1 kHz
        { 22050.0, 18812.0f, 0.43f * 22050.0f },
    };
    for (const auto& c : cases)
    {
        Zem_OnePole f;
        f.setSampleRate (c.rate);
        f.setCutoff (c.corner);
        // The expected g is rebuilt from the limited corner, so exact equality holds only if the
        // clamp happens before the tangent and the result is rounded to float just once.
        const float g = (float) std::tan (3.141592653589793 * (double) c.expectedCorner / c.rate);
        EXPECT_EQ (f.g, g) << c.rate << " " << c.corner;
        EXPECT_EQ (f.G, (float) (1.0 / (1.0 + (double) g)));
    }

    // lp = (g x + s) G; s = 2 lp − s; the state survives a new corner.
    Zem_OnePole f;
    f.setSampleRate (44100.0);
    f.setCutoff (1000.0f);
    // From a zero state, an input of 1 gives lp = g·G. The trapezoidal update then leaves s = 2·lp
    // − 0.
    const float lp = f.lowpass (1.0f);
    EXPECT_EQ (lp, (f.g * 1.0f + 0.0f) * f.G);
    EXPECT_EQ (f.s, 2.0f * lp);
    const float state = f.s;
    // A new corner only recomputes g and G. The integrator state s carries over, so the output
    // stays continuous when the cutoff moves while audio runs.
    f.setCutoff (2000.0f);
    EXPECT_EQ (f.s, state);
}

TEST (EngineFormulas, SmootherCorners)
{
    Zem_Smoother s;
    s.setSamplesPerCycle (0.01 * 44100.0); // 100 Hz
    EXPECT_EQ (s.c, (float) std::exp (-2.0 * 3.141592653589793 / 441.0));
    EXPECT_EQ (s.oneMinusC, 1.0f - s.c);
    s.target = 1.0f;
    EXPECT_EQ (s.next(), 1.0f * s.oneMinusC);

    // Rounding leaves the smoother a hair below a target of 1 (the fixed point of
    // the single-precision recursion), and exactly at a target of 0 once flushed.
    for (int i = 0; i < 20000; ++i)
        s.next();
    EXPECT_NEAR (s.current, 1.0f, 1.0e-5f);
    // Strictly below 1 shows that float rounding stalls the recursion short of the target instead
    // of reaching or overshooting it.
    EXPECT_LT (s.current, 1.0f);
}

// Cases cover a rising ramp, a falling ramp, negative zero toward positive zero, current already
// equal to target, an arbitrary interior ramp, and a far start toward a tiny target at a long time
// constant.
TEST (EngineFormulas, SmootherFillEqualsStepByStepPastItsFixedPoint)
{
    // fill skips the recursion once a step changes nothing; the values must stay
    // those of next(), bit for bit, through the ramp and long after it settles.
    struct Case
    {
        double samplesPerCycle;
        float current;
        float target;
    };
    const Case cases[] = { { 441.0, 0.0f, 1.0f }, { 4410.0, 1.0f, 0.0f }, { 441.0, -0.0f, 0.0f }, { 960.0, 0.3f, 0.7f }, { 441.0, 1.0f, 1.0f }, { 19200.0, -2.0f, 1.0e-30f } };
    for (const auto& c : cases)
    {
        Zem_Smoother filled, stepped;
        filled.setSamplesPerCycle (c.samplesPerCycle);
        stepped.setSamplesPerCycle (c.samplesPerCycle);
        filled.current = stepped.current = c.current;
        filled.target = stepped.target = c.target;

        std::vector<float> block (97);
        // Block lengths cycle 1, 2, …, 97, 1, …, so fill is run at every length up to the buffer
        // size and over many block boundaries within 60000 samples.
        for (int done = 0, length = 1; done < 60000; done += length, length = length % 97 + 1)
        {
            filled.fill (block.data(), length);
            for (int i = 0; i < length; ++i)
            {
                const float expected = stepped.next();
                // memcmp compares bit patterns. −0 versus +0 therefore counts as a mismatch, which
                // float == would accept.
                ASSERT_EQ (std::memcmp (&block[(size_t) i], &expected, sizeof (float)), 0) << c.samplesPerCycle << " sample " << done + i;
            }
            // The stored state must match after every block as well, so fill cannot leave current
            // at a value that next() would not have produced.
            ASSERT_EQ (std::memcmp (&filled.current, &stepped.current, sizeof (float)), 0);
        }
    }
}

// Preparing at 44.1 kHz with chipInUse() sets the buffer length, the level count, a write index of
// 0, distortion 0.004, the non-RD5106A rule, a 5 ms delay target and an all-zero buffer.
TEST (EngineFormulas, BbdPreparationAt44100)
{
    Zem_BbdLine line;
    line.prepare (44100.0, chipInUse());
    EXPECT_EQ (line.getBufferLength(), 2257);
    EXPECT_EQ (line.getLevels(), 8192);
    EXPECT_EQ (line.getWriteIndex(), 0);
    EXPECT_FLOAT_EQ (line.getDistortion(), 0.004f);
    EXPECT_FALSE (line.isRd5106aRule());
    // 5 ms × 44.1 samples per ms = 220.5 samples; the target is held in fractional samples.
    EXPECT_EQ (line.getDelayTarget(), 220.5f); // 5 ms
    for (float v : line.getBuffer())
        ASSERT_EQ (v, 0.0f);

    // 6000 × 1024 ÷ (5 ms × 44100) = 27864 Hz: the ceiling decides.
    EXPECT_EQ (line.getAntiAliasCutoff(), 19000.0f);
}

// The buffer lengths per host rate are pinned exactly, so any change to the sizing formula shows
// up here.
TEST (EngineFormulas, BbdBufferLengthsAndDelayFloor)
{
    const std::pair<double, int> lengths[] = { { 44100.0, 2257 }, { 48000.0, 2457 }, { 88200.0, 4515 }, { 96000.0, 4915 }, { 192000.0, 9830 } };
    for (auto [rate, expected] : lengths)
    {
        Zem_BbdLine line;
        line.prepare (rate, chipInUse());
        EXPECT_EQ (line.getBufferLength(), expected) << rate;
    }

    Zem_BbdLine line;
    line.prepare (44100.0, chipInUse());
    // A zero request is raised to the 0.1 ms floor (4.41 samples at 44.1 kHz). A NaN request lands
    // on the same floor instead of propagating into the read position.
    line.setDelayTime (0.0f);
    EXPECT_FLOAT_EQ (line.getDelayTarget(), 4.41f); // 0.1 ms
    line.setDelayTime (std::nanf (""));
    EXPECT_FLOAT_EQ (line.getDelayTarget(), 4.41f);

    // At 88.2 kHz a 4 ms delay brings the anti-alias corner below the ceiling:
    // stageStep × 6000 = (1024 / 0.004 / 88200) × 6000 ≈ 17414.97 Hz.
    Zem_BbdLine hq;
    hq.prepare (88200.0, chipInUse());
    hq.setDelayTime (4.0f);
    // Stage rate = 1024 stages ÷ 0.004 s = 256000 Hz. The expected value repeats the code's order
    // of operations ((1/fs as float) × stage rate × 6000), so the float rounding matches exactly.
    const float stageRate = 1024.0f / (4.0f * 0.001f);
    EXPECT_EQ (hq.getAntiAliasCutoff(), ((float) (1.0 / 88200.0) * stageRate) * 6000.0f);
    EXPECT_NEAR (hq.getAntiAliasCutoff(), 17414.97f, 0.05f);
}

TEST (EngineFormulas, Rd5106aRuleUsesOneSixthOfTheStageRate)
{
    Zem_BbdLine line;
    // Catalogue entry 6 is the chip that selects the RD5106A rule, which changes both the level
    // count and the anti-alias formula.
    line.prepare (44100.0, bbdChipCatalogue[6]);
    EXPECT_TRUE (line.isRd5106aRule());
    EXPECT_EQ (line.getLevels(), 4096); // 70 / 6.02 = 11.63 → 12
    // 2 × 256 ÷ 5 ms = 102400 Hz, ÷ 6 = 17066.67 Hz (below the ceiling)
    EXPECT_NEAR (line.getAntiAliasCutoff(), 17066.67f, 0.01f);
}

// clipCurve is the identity up to knees at +0.7 and −0.83. Beyond them a parabola meets the line
// with slope 1 and flattens at the rails: 1 − (1.3 − h)² / (2 × 0.6) reaches 1 at h = 1.3, and (h
// + 1.17)² / (2 × 0.34) − 1 reaches −1 at h = −1.17. Inputs past the rails stay at ±1.
TEST (EngineFormulas, SoftClipperPoints)
{
    Zem_InputStage stage;
    struct Case
    {
        float h;
        float expected;
    };
    const Case cases[] = {
        { 0.0f, 0.0f },
        { 0.5f, 0.5f },
        { 0.7f, 0.7f }, // knee: still linear
        { 1.1307693f, 1.0f - (1.3f - 1.1307693f) * (1.3f - 1.1307693f) * 0.8333333f },
        { 1.3f, 1.0f },
        { 5.0f, 1.0f },
        { -0.83f, -0.83f },
        { -1.0f, (-1.0f + 1.17f) * (-1.0f + 1.17f) * 1.4705881f - 1.0f },
        { -1.17f, -1.0f },
        { -5.0f, -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stage.clipCurve (c.h), c.expected) << c.h;

    // e = 1 with the clipper engaged becomes about 12.69 (≈ 0.97613 × 13).
    EXPECT_NEAR (stage.clipCurve (1.0f * 1.1307693f), 0.97613f, 1.0e-5f);
    // 1.3 − 1.1307693 = 0.1692307. Squared and × 0.8333 that is about 0.02387, so the curve gives
    // 0.97613, and × 13 gives about 12.69.
    EXPECT_NEAR (stage.clipCurve (1.1307693f) * 13.0f, 12.69f, 0.01f);
    // −1 + 1.17 = 0.17; 0.0289 × 1.4706 ≈ 0.0425, so the output is −0.9575.
    EXPECT_NEAR (stage.clipCurve (-1.0f), -0.9575f, 1.0e-5f);
}

// The vintage curve is asymmetric: −1 maps to −0.90588 and +1 to about 0.99412. Its internal
// position t saturates at 0 and 15, so inputs beyond ±1 return the end values unchanged.
TEST (EngineFormulas, VintageCurveAndDistortion)
{
    EXPECT_EQ (Zem_BbdLine::applyVintageCurve (-1.0f), -0.90588f);
    EXPECT_NEAR (Zem_BbdLine::applyVintageCurve (1.0f), 0.99412f, 1.0e-6f);
    EXPECT_NEAR (Zem_BbdLine::applyVintageCurve (0.0f), 0.0f, 1.0e-5f);
    EXPECT_EQ (Zem_BbdLine::applyVintageCurve (-3.0f), -0.90588f);                            // t limited to 0
    EXPECT_EQ (Zem_BbdLine::applyVintageCurve (3.0f), Zem_BbdLine::applyVintageCurve (1.0f)); // t limited to 15

    EXPECT_EQ (Zem_BbdLine::distort (0.0f, 0.004f), 0.0f);
    // At ±1 with d = 0.004, the 0.0005 term keeps its sign and the 0.00025 term flips. This shows
    // one even-order and one odd-order term around a half-scale output, and both vanish at 0.
    EXPECT_NEAR (Zem_BbdLine::distort (1.0f, 0.004f), 0.5f * (1.0f - 0.0005f - 0.00025f), 1.0e-7f);
    EXPECT_NEAR (Zem_BbdLine::distort (-1.0f, 0.004f), 0.5f * (-1.0f - 0.0005f + 0.00025f), 1.0e-7f);
}

TEST (EngineFormulas, QuantiserRoundsHalvesUpwardAndAddsDither)
{
    using numerics::roundHalfUp;
    // roundHalfUp sends exact ties toward +∞ (−0.5 → 0, −2.5 → −2). Values one ulp off a tie go to
    // the nearer integer.
    const std::pair<float, float> rounding[] = { { 0.5f, 1.0f }, { -0.5f, 0.0f }, { 2.5f, 3.0f }, { -2.5f, -2.0f }, { 1.4999999f, 1.0f }, { -1.5000001f, -2.0f }, { 4095.0f, 4095.0f } };
    for (auto [x, expected] : rounding)
        EXPECT_EQ (roundHalfUp (x), expected) << x;

    // The results show the quantiser output is 0.25 × quantised + 0.75 × input. At input 0 only
    // the quantised quarter remains, and at ±5 the code is clamped to ±1 full scale while the 0.75
    // share passes unclamped.
    const float step = 1.0f / 4095.0f; // half = 8192 × 0.5 − 1
    // Silence with no dither stays 0; r1 + r2 = 1 adds exactly one step (0.99975 rounds up).
    EXPECT_EQ (Zem_BbdLine::quantise (0.0f, 0.0f, 0.0f, 8192), 0.0f);
    EXPECT_EQ (Zem_BbdLine::quantise (0.0f, 0.5f, 0.5f, 8192), step * 0.25f);
    // Dither 0.9 + 0.9 = 1.8 lands on two steps, so the dither sum is rounded in code units, not
    // truncated.
    EXPECT_EQ (Zem_BbdLine::quantise (0.0f, 0.9f, 0.9f, 8192), (2.0f / 4095.0f) * 0.25f);
    // Clamped at ±maxCode.
    EXPECT_EQ (Zem_BbdLine::quantise (5.0f, 0.0f, 0.0f, 8192), 1.0f * 0.25f + 5.0f * 0.75f);
    EXPECT_EQ (Zem_BbdLine::quantise (-5.0f, 0.0f, 0.0f, 8192), -1.0f * 0.25f - 5.0f * 0.75f);
}

// Values around 2²³ reach the range where floats have no fraction bits, and ±3e9 is beyond int32,
// so a cast-based round would fail there. ±1e-40 are subnormal, and infinities and NaN must come
// back with the same bits that floor or ceil give.
TEST (EngineFormulas, BranchFreeRoundingMatchesFloorAndCeilingBitForBit)
{
    // The quantiser's rounding is written once without branches (so that vectors
    // run it); it must be floor, then ceiling from one half up, sign of zero included.
    std::vector<float> values { 0.0f, -0.0f, 0.5f, -0.5f, 0.49999997f, -0.49999997f, -0.7f, -0.3f, 1.5f, -1.5f,
                                2.5f, -2.5f, 8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 8388609.0f, 3.0e9f, -3.0e9f,
                                1.0e-40f, -1.0e-40f, std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    // Seed 12 makes the 4000 extra values reproducible. Magnitudes span [−0.5, 0.5) scaled by 2⁰
    // to 2²⁹.
    juce::Random random (12);
    for (int i = 0; i < 4000; ++i)
        values.push_back ((random.nextFloat() - 0.5f) * std::pow (2.0f, (float) random.nextInt (30)));

    const auto bitsOf = [] (float f) { std::uint32_t b; std::memcpy (&b, &f, sizeof b); return b; };
    for (const float x : values)
    {
        const float down = std::floor (x);
        // A fraction of at least 0.5 goes up through ceil, which keeps signed zero: −0.5 becomes
        // −0.0, and the bitwise comparison demands that exact bit pattern.
        const float expected = (x - down >= 0.5f) ? std::ceil (x) : down;
        EXPECT_EQ (bitsOf (numerics::roundHalfUp (x)), bitsOf (expected)) << x;
    }
}

// Zem_RandomSource must reproduce juce::Random's float sequence exactly for small, large and
// negative seeds over 10000 draws.
TEST (EngineFormulas, RandomSourceMatchesJuceRandom)
{
    for (juce::int64 seed : { juce::int64 (1), juce::int64 (42), juce::int64 (0x7fffffffffffLL), juce::int64 (-3) })
    {
        juce::Random reference (seed);
        Zem_RandomSource source;
        source.setSeed (seed);
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ (source.nextFloat(), reference.nextFloat()) << seed << " " << i;
    }
}

// Each shape table has 4096 entries of doubles. The triangle peaks at the quarter points, the ramp
// rises in 1/2048 steps and jumps to −1 + 1/2048 at the midpoint, and squareSmooth's first entry
// is a float constant widened to double.
TEST (EngineFormulas, OscillatorTablesAndStepping)
{
    const auto& t = Zem_QuadratureOsc::getTables();
    EXPECT_EQ (t[Zem_QuadratureOsc::triangle][0], 0.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::triangle][1024], 1.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::triangle][2048], 0.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::triangle][3072], -1.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::rampUp][2047], 2047.0 / 2048.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::rampUp][2048], -1.0 + 1.0 / 2048.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::rampDown][10], -t[Zem_QuadratureOsc::rampUp][10]);
    EXPECT_EQ (t[Zem_QuadratureOsc::blipDown][0], 0.0);
    EXPECT_NEAR (t[Zem_QuadratureOsc::blipDown][1], 1.0, 1.0e-6);
    EXPECT_EQ (t[Zem_QuadratureOsc::blipUp][4095], 0.0);
    EXPECT_EQ (t[Zem_QuadratureOsc::squareSmooth][0], (double) 0.005f);

    Zem_QuadratureOsc osc;
    EXPECT_EQ (osc.getShapeNames().size(), 11);
    EXPECT_EQ (osc.getShapeNames()[10], "Rand Smooth");
    osc.prepare (44100.0);

    // Increment 0: the output stays at the table value under the phase.
    osc.setPhaseForTesting (1024.0f);
    for (int i = 0; i < 3; ++i)
    {
        osc.renderShape (Zem_QuadratureOsc::triangle);
        EXPECT_EQ (osc.getOutputValue(), 1.0);
    }

    // Interpolation: frac in single precision, mix in double, result rounded to single.
    osc.setPhaseForTesting (100.25f);
    osc.renderShape (Zem_QuadratureOsc::sine);
    // Phase 100.25 gives frac 0.25, so entries 100 and 101 of table 0 are weighted 0.75 and 0.25.
    // The mix is done in double and the result is stored as float.
    EXPECT_EQ (osc.getOutputValue(), (double) (float) (0.75 * t[0][100] + 0.25 * t[0][101]));

    // An increment beyond the table is wrapped once per sample; indexes stay in range.
    osc.setRate (2.5f * 44100.0f); // increment 10240
    // 2.5 × 44100 Hz gives increment 2.5 × 4096 = 10240. One subtraction of 4096 leaves 6144,
    // which is still past the table, so the phase is wrapped only once per sample.
    osc.setPhaseForTesting (0.0f);
    osc.renderShape (Zem_QuadratureOsc::sine);
    EXPECT_EQ (osc.getPhase(), 10240.0f - 4096.0f);
    // The lookup wraps 6144 separately to 2048, where sine is 0, and the phase advances to 6144 +
    // 10240 − 4096 = 12288.
    osc.renderShape (Zem_QuadratureOsc::sine); // lookup at 6144 wraps to 2048
    EXPECT_NEAR (osc.getOutputValue(), 0.0, 1.0e-6);
    EXPECT_EQ (osc.getPhase(), 6144.0f + 10240.0f - 4096.0f);

    // "Rand" changes only when the phase wraps.
    Zem_QuadratureOsc randomOsc;
    randomOsc.prepare (44100.0);
    // An increment of 1024 is a quarter of the table, so the phase wraps every fourth sample. The
    // held value stays fixed across samples 1–3 and 4–7, and sample 0 still shows the initial 0.
    randomOsc.setRate (4096.0f * 0.25f * 44100.0f / 4096.0f); // a quarter of the table per sample
    std::vector<double> held;
    for (int i = 0; i < 8; ++i)
    {
        randomOsc.renderShape (Zem_QuadratureOsc::randomHeld);
        held.push_back (randomOsc.getOutputValue());
    }
    EXPECT_EQ (held[0], 0.0);
    EXPECT_EQ (held[1], held[3]);
    EXPECT_EQ (held[4], held[7]);
    EXPECT_NE (held[3], held[4]);
}

// The rate laws are checked at their end points: chorus 0.42–2.68 Hz and vibrato 3.2–11.3 Hz.
// beatsPerSecond in 4/4 is bpm ÷ 60.
TEST (EngineFormulas, RateLaws)
{
    EXPECT_NEAR (chorusRateHz (0.0f), 0.42, 1.0e-7);
    EXPECT_NEAR (chorusRateHz (1.0f), 2.68, 1.0e-6);
    EXPECT_NEAR (vibratoRateHz (0.0f), 3.2, 1.0e-6);
    EXPECT_NEAR (vibratoRateHz (1.0f), 11.3, 1.0e-4);
    EXPECT_EQ (beatsPerSecond (120.0f, 4, 4), 2.0f);
    EXPECT_EQ (beatsPerSecond (90.0f, 4, 4), 1.5f);

    // setRate: increment = (4096 × rate) ÷ fs, rounded to single precision.
    Zem_QuadratureOsc osc;
    osc.prepare (48000.0);
    osc.setRate (2.0f);
    // The increment is 4096 × 2 ÷ 48000, computed in double and rounded to float once.
    EXPECT_EQ (osc.getIncrement(), (float) (8192.0 / 48000.0));
}

// syncDivisionIndexFor splits [0, 1] into steps of 1/26, giving indices 0–26; values just below a
// step stay on the lower index. With no host tempo the rate is 2 beats/s ÷ the division's beats:
// index 10 (4 beats) gives 0.5 Hz, index 16 (1 beat) gives 2 Hz, and index 0 gives 2/128 =
// 0.015625 Hz.
TEST (EngineFormulas, SyncDivisionsAt120Bpm)
{
    struct Case
    {
        float v;
        int index;
        float rate;
    };
    const Case cases[] = {
        { 0.0f, 0, 0.015625f },
        { 1.0f / 26.0f - 1.0e-4f, 0, 0.015625f },
        { 10.0f / 26.0f + 1.0e-4f, 10, 0.5f }, // 1/1
        { 16.0f / 26.0f + 1.0e-4f, 16, 2.0f }, // 1/4
        { 1.0f, 26, 2.0f / 0.08333f },         // 1/32t, about 24.001 Hz
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (syncDivisionIndexFor (c.v), c.index) << c.v;
        Zem_ChorusEngine engine;
        engine.allocate (44100.0, 64);
        engine.prepare (44100.0, 44100.0);
        tessaline::ControlPositions controls;
        controls.sync = 1.0f;
        // Under sync, chorusIntensity and vibRate both choose divisions. Setting both to v lets
        // the two oscillators of each voice be compared with one expected rate.
        controls.chorusIntensity = c.v;
        controls.vibRate = c.v;
        engine.applyControls (tessaline::decideControls (controls));
        for (int voice = 0; voice < 2; ++voice)
        {
            EXPECT_FLOAT_EQ (engine.getVoice (voice).chorusOsc.getRateHz(), c.rate) << c.v;
            EXPECT_FLOAT_EQ (engine.getVoice (voice).vibratoOsc.getRateHz(), c.rate) << c.v;
        }
    }
    EXPECT_NEAR (2.0f / syncDivisionBeats[26], 24.0010f, 1.0e-3f);
}

// The fade is 10 ms at the engine rate (rate × 0.01 samples), fadeStep is its reciprocal, and
// prepare arms it.
TEST (EngineFormulas, FadeLengthsFollowTheEngineRate)
{
    const std::pair<double, int> cases[] = { { 44100.0, 441 }, { 48000.0, 480 }, { 88200.0, 882 }, { 96000.0, 960 }, { 192000.0, 1920 } };
    for (auto [rate, length] : cases)
    {
        Zem_ChorusVoice voice;
        voice.prepare (rate);
        EXPECT_EQ (voice.fadeLength, length);
        EXPECT_EQ (voice.fadeStep, (float) (1.0 / length));
        EXPECT_TRUE (voice.fadeActive);
    }

    // The fade rises linearly from fadeStep and ends after fadeLength samples.
    Zem_ChorusVoice voice;
    voice.prepare (44100.0);
    voice.weightDry = 1.0f;
    voice.makeupSmoother.current = 1.0f; // isolate the fade
    int activeSamples = 0;
    while (voice.fadeActive)
    {
        voice.processSample (0.0f);
        ++activeSamples;
        if (activeSamples == 1)
        {
            // After the first sample fadeCount is 1, so the gain starts at fadeStep rather than 0.
            // The 441-sample total shows the fade ends exactly at fadeLength.
            EXPECT_EQ (voice.fadeCount, 1);
        }
    }
    EXPECT_EQ (activeSamples, 441);
}

// Each row gives the weights (mix, dry, wet) for voices 0 and 1. An FX mode of 0.5 or less means
// dry only. Mono, or stereo with spread above one half, puts 1.26 on the mix weight of both
// voices. Otherwise voice 0 is dry and voice 1 is wet. No allocate or prepare is needed for
// applyControls to set the weights.
TEST (EngineFormulas, OutputWeightsTable)
{
    struct Case
    {
        float fx;
        bool mono;
        float stereo;
        float spread;
        float w0[3];
        float w1[3];
    };
    const Case cases[] = {
        { 0.0f, false, 1.0f, 1.0f, { 0, 1, 0 }, { 0, 1, 0 } },          // preamp only
        { 0.5f, true, 0.0f, 0.0f, { 0, 1, 0 }, { 0, 1, 0 } },           // 0.5 is not above one half
        { 1.0f, true, 0.0f, 0.0f, { 1.26f, 0, 0 }, { 1.26f, 0, 0 } },   // effect, mono
        { 1.0f, false, 1.0f, 0.51f, { 1.26f, 0, 0 }, { 1.26f, 0, 0 } }, // stereo and spread
        { 1.0f, false, 1.0f, 0.5f, { 0, 1, 0 }, { 0, 0, 1 } },          // spread not above one half: split
        { 1.0f, false, 0.0f, 1.0f, { 0, 1, 0 }, { 0, 0, 1 } },          // spread ignored without stereo
    };
    for (const auto& c : cases)
    {
        Zem_ChorusEngine engine;
        tessaline::ControlPositions controls;
        controls.fxMode = c.fx;
        controls.monoLayout = c.mono;
        controls.stereo = c.stereo;
        controls.spread = c.spread;
        engine.applyControls (tessaline::decideControls (controls));
        const float* expected[2] = { c.w0, c.w1 };
        for (int v = 0; v < 2; ++v)
        {
            const auto& voice = engine.getVoice (v);
            EXPECT_EQ (voice.weightMix, expected[v][0]);
            EXPECT_EQ (voice.weightDry, expected[v][1]);
            EXPECT_EQ (voice.weightWet, expected[v][2]);
        }
    }
}

// The vintage value is rounded to nearest with ties to even, so 0.5 selects mode 0 and 1.5 selects
// mode 2. Mode 0 is the clean mode with drive 0.06 and make-up 13.3, mode 1 uses unity drive and
// make-up, and mode 2 adds the vintage curve.
TEST (EngineFormulas, VintageModesSetDriveMakeupRailsAndCurve)
{
    struct Case
    {
        float vintage;
        float drive;
        float makeup;
        bool clean;
        bool curve;
    };
    const Case cases[] = {
        { 0.0f, 0.06f, 13.3f, true, false },
        { 0.4f, 0.06f, 13.3f, true, false },
        { 0.5f, 0.06f, 13.3f, true, false }, // ties to even
        { 1.0f, 1.0f, 1.0f, false, false },
        { 1.5f, 1.0f, 1.0f, false, true },
        { 2.0f, 1.0f, 1.0f, false, true },
    };
    for (const auto& c : cases)
    {
        Zem_ChorusEngine engine;
        engine.allocate (44100.0, 64);
        engine.prepare (44100.0, 44100.0);
        tessaline::ControlPositions controls;
        controls.vintage = c.vintage;
        engine.applyControls (tessaline::decideControls (controls));
        const auto& voice = engine.getVoice (0);
        EXPECT_EQ (voice.inputStage.driveSmoother.target, c.drive) << c.vintage;
        EXPECT_EQ (voice.makeupSmoother.target, c.makeup) << c.vintage;
        EXPECT_EQ (voice.inputStage.cleanMode, c.clean) << c.vintage;
        EXPECT_EQ (voice.line.isVintageCurve(), c.curve) << c.vintage;
    }

    // Rails at +11.05 / −10.79 outside the clean mode; none inside it.
    Zem_InputStage stage;
    // With cleanMode left at its default, a 100× input at unity level and drive pushes the stage
    // onto its rails. The band-limit state then stays at no more than twice the positive rail.
    stage.prepare (44100.0);
    stage.levelSmoother.current = stage.levelSmoother.target = 1.0f;
    stage.driveSmoother.current = 1.0f;
    stage.bandLimit.setCutoff (19000.0f);
    stage.process (100.0f);
    // The band-limit state is 2 × lp, and lp ≤ the rail.
    EXPECT_LE (stage.bandLimit.s, 2.0f * 11.05f);
    // The same input in clean mode has no rail, so the band-limit state exceeds the bound above.
    Zem_InputStage clean;
    clean.prepare (44100.0);
    clean.cleanMode = true;
    clean.levelSmoother.current = clean.levelSmoother.target = 1.0f;
    clean.driveSmoother.current = 1.0f;
    clean.process (100.0f);
    EXPECT_GT (clean.bandLimit.s, 2.0f * 11.05f);
}

// 0 dB gives exactly 1 and +20 dB exactly 10, while −100 dB gives exactly 0. −6 dB is 10^(dB ×
// 0.05) in double, where −6 × 0.05 evaluates to −0.30000000000000004.
TEST (EngineFormulas, GainsFromDecibels)
{
    EXPECT_EQ (numerics::decibelsToGain (0.0f), 1.0f);
    EXPECT_EQ (numerics::decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (numerics::decibelsToGain (20.0f), 10.0f);
    EXPECT_EQ (numerics::decibelsToGain (-6.0f), (float) std::pow (10.0, -0.30000000000000004));
}
