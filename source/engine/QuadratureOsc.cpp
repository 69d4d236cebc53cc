/*
 * Builds the oscillator's wave tables once and reads them; every instance points at the same
 * static set. setRate turns a frequency into a per-sample table step. renderScaled interpolates
 * the chosen table cubically, or emits a held or smoothed random value, and then advances the
 * phase. Free functions map normalised knob values to chorus and vibrato rates and turn tempo and
 * signature into beats per second.
 */
#include "engine/QuadratureOsc.h"

#include <cmath>
#include <initializer_list>

using namespace tessaline;

namespace
{
std::array<Zem_QuadratureOsc::Table, Zem_QuadratureOsc::numTables> buildTables()
{
    constexpr int N = Zem_QuadratureOsc::tableLength;
    constexpr int half = N / 2, quarter = N / 4; // whole: the length is a multiple of 4
    static_assert (N % 4 == 0, "the table length is a multiple of 4");
    const double n = N, g = half, q = quarter;
    std::array<Zem_QuadratureOsc::Table, Zem_QuadratureOsc::numTables> t {};

    float smooth = 0.0f;
    for (int i = 0; i < N; ++i)
    {
        const double x = i;
        t[0][(size_t) i] = std::sin (numerics::twoPi * x / n);
        t[1][(size_t) i] = std::cos (numerics::twoPi * x / n);

        // Triangle: it rises 0 to 1 over the first quarter, falls to −1 across the next half and
        // climbs back toward 0.
        if (x < q)
            t[2][(size_t) i] = x / q;
        else if (x < g + q)
            t[2][(size_t) i] = 1.0 - (2.0 / g) * (x - q);
        else
            t[2][(size_t) i] = (x - (g + q)) / q - 1.0;

        // Rising saw: 0 toward 1 over the first half, then a jump to near −1 and a climb toward 0;
        // table 4 is its mirror.
        t[3][(size_t) i] = x < g ? x / g : (x - (g - 1.0)) / g - 1.0;
        t[4][(size_t) i] = -t[3][(size_t) i];

        t[5][(size_t) i] = i < N / 2 ? 1.0 : -1.0;
        // A single-precision one-pole smoothing of the square, starting from 0, so the first
        // entries rise from zero rather than from the wrapped end.
        smooth = smooth + ((float) t[5][(size_t) i] - smooth) * 0.005f;
        t[6][(size_t) i] = smooth;

        const double bx = numerics::pi * x / n;
        // Runs from near 1 down to −1 as bx goes to π. The i == 0 case avoids dividing by zero.
        t[7][(size_t) i] = i == 0 ? 0.0 : 2.0 * std::sin (bx) / bx - 1.0;
    }

    for (int i = 0; i < N; ++i)
        t[8][(size_t) i] = t[7][(size_t) (N - 1 - i)];

    return t;
}
} // namespace

const std::array<Zem_QuadratureOsc::Table, Zem_QuadratureOsc::numTables>& Zem_QuadratureOsc::getTables()
{
    // The function-local static is built once, on first use, and then shared.
    static const auto shared = buildTables();
    return shared;
}

Zem_QuadratureOsc::Zem_QuadratureOsc() : tables (&getTables())
{
    shapeNames.addTokens (shapeList, "|", {});
}

void Zem_QuadratureOsc::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    randomSmoother.setSamplesPerCycle (newSampleRate); // 1 Hz corner
    randomSmoother.current = 0.0f;
}

void Zem_QuadratureOsc::setRate (float rate) noexcept
{
    rateHz = rate;
    // A rate of sampleRate / tableLength Hz steps exactly one entry per sample.
    increment = (float) ((double) ((float) tableLength * rate) / sampleRate);
    if (! (increment >= 0.0f)) // a negative or NaN rate would run the phase out of range
        increment = 0.0f;
}

void Zem_QuadratureOsc::renderScaled (float scale) noexcept
{
    if (shape >= 0 && shape < numTables)
    {
        const auto& table = (*tables)[(size_t) shape];
        const int ip = (int) phase;
        const double y0 = table[(size_t) wrap (ip)], y1 = table[(size_t) wrap (ip + 1)], y2 = table[(size_t) wrap (ip + 2)];
        const double f = (double) (phase - (float) ip);
        const double c1 = 0.5 * (y1 - y0);
        const double c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - y0);
        const double c2 = c1 - c3;
        // The cubic gives y0 at f = 0 and y1 at f = 1, since c1 + c2 + c3 = 2 × c1 = y1 − y0; y2
        // shapes the curve between them.
        output = ((c3 * f + c2) * f + c1) * f + y0;
    }
    else if (shape == randomHeld)
    {
        output = heldRandom;
    }
    else if (shape == randomSmooth)
    {
        output = (double) randomSmoother.next();
    }

    // The phase advances for every shape, with scale multiplying the step.
    advance (scale * increment);
}

float Zem_QuadratureOsc::getOutput() const noexcept
{
    return unipolar ? (float) ((output + 1.0) * 0.5) : (float) output;
}

namespace tessaline
{
double chorusRateHz (float v) noexcept
{
    // v = 0 gives 0.42 Hz and v = 1 gives 2.68 Hz.
    return std::pow ((double) v, 1.0388193076939276) * (double) 2.26f + (double) 0.42f;
}

double vibratoRateHz (float v) noexcept
{
    // v = 0 gives a = 0, so 3.2 Hz; v = 1 gives a ≈ 1, so about 11.3 Hz.
    const float a = 1.225f - 1.225f * std::pow (0.1836735f, v);
    return std::pow ((double) a, 2.0179221054588345) * (double) 8.1f + (double) 3.2f;
}

float beatsPerSecond (float tempoBpm, int numerator, int denominator) noexcept
{
    // The signature's ratio in whole numbers (4/4 gives 1), as the model defines it.
    const int wholeRatio = numerator / denominator;
    // Integer division: 7/4 gives 1 and 6/8 gives 0, so 120 BPM in 4/4 gives 2 beats per second.
    return (float) wholeRatio * (tempoBpm / 60.0f);
}
} // namespace tessaline
