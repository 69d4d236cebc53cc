#include "engine/QuadratureOsc.h"

#include <cmath>
#include <initializer_list>

using namespace tessaline;

namespace
{
std::array<Zem_QuadratureOsc::Table, Zem_QuadratureOsc::numTables> buildTables()
{
    constexpr int N = Zem_QuadratureOsc::tableLength;
    const double n = N, g = N / 2, q = N / 4;
    std::array<Zem_QuadratureOsc::Table, Zem_QuadratureOsc::numTables> t {};

    float smooth = 0.0f;
    for (int i = 0; i < N; ++i)
    {
        const double x = i;
        t[0][(size_t) i] = std::sin (numerics::twoPi * x / n);
        t[1][(size_t) i] = std::cos (numerics::twoPi * x / n);

        if (x < q)                t[2][(size_t) i] = x / q;
        else if (x < g + q)       t[2][(size_t) i] = 1.0 - (2.0 / g) * (x - q);
        else                      t[2][(size_t) i] = (x - (g + q)) / q - 1.0;

        t[3][(size_t) i] = x < g ? x / g : (x - (g - 1.0)) / g - 1.0;
        t[4][(size_t) i] = -t[3][(size_t) i];

        t[5][(size_t) i] = i < N / 2 ? 1.0 : -1.0;
        smooth = smooth + ((float) t[5][(size_t) i] - smooth) * 0.005f;
        t[6][(size_t) i] = smooth;

        const double bx = numerics::pi * x / n;
        t[7][(size_t) i] = i == 0 ? 0.0 : 2.0 * std::sin (bx) / bx - 1.0;
    }

    for (int i = 0; i < N; ++i)
        t[8][(size_t) i] = t[7][(size_t) (N - 1 - i)];

    return t;
}
} // namespace

const std::array<Zem_QuadratureOsc::Table, Zem_QuadratureOsc::numTables>& Zem_QuadratureOsc::getTables()
{
    static const auto shared = buildTables();
    return shared;
}

Zem_QuadratureOsc::Zem_QuadratureOsc() : tables (&getTables())
{
    shapeNames.addTokens (shapeList, "|", {});
}

#if defined(TESSALINE_SIMD_PAIR)
void Zem_QuadratureOsc::renderTablePair (Zem_QuadratureOsc& a, Zem_QuadratureOsc& b, Zem_QuadratureOsc& idleA,
                                         Zem_QuadratureOsc& idleB, int s, double (*values)[2], size_t n) noexcept
{
    using namespace tessaline::simd;
    const auto& tableA = (*a.tables)[(size_t) s];
    const auto& tableB = (*b.tables)[(size_t) s];
    const __m128 wrapAt = _mm_set1_ps ((float) tableLength);
    const __m128d one = _mm_set1_pd (1.0);

    // Lanes 0, 1: the rendering oscillators; 2, 3: the idle ones. A phase reaching
    // the table length (once a cycle) is handed to the scalar step, which also
    // draws the random values, and the lanes are reloaded.
    const auto phasesOf = [&] () noexcept { return _mm_setr_ps (a.phase, b.phase, idleA.phase, idleB.phase); };
    const auto keepPhases = [&] (__m128 phases) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, phases);
        a.phase = lanes[0];
        b.phase = lanes[1];
        idleA.phase = lanes[2];
        idleB.phase = lanes[3];
    };
    const __m128 increments = _mm_setr_ps (a.increment, b.increment, idleA.increment, idleB.increment);
    __m128 phases = phasesOf();

    for (size_t i = 0; i < n; ++i)
    {
        const __m128i ip = _mm_cvttps_epi32 (phases);
        const int ipA = _mm_cvtsi128_si32 (ip), ipB = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (ip, _MM_SHUFFLE (1, 1, 1, 1)));
        const __m128d t0 = pairOf (tableA[(size_t) wrap (ipA)], tableB[(size_t) wrap (ipB)]);
        const __m128d t1 = pairOf (tableA[(size_t) wrap (ipA + 1)], tableB[(size_t) wrap (ipB + 1)]);
        const __m128d frac = _mm_cvtps_pd (_mm_sub_ps (phases, _mm_cvtepi32_ps (ip)));
        const __m128 value = _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_sub_pd (one, frac), t0), _mm_mul_pd (frac, t1)));
        _mm_storeu_pd (values[i], _mm_cvtps_pd (value));

        const __m128 next = _mm_add_ps (phases, increments);
        if (_mm_movemask_ps (_mm_cmpge_ps (next, wrapAt)) == 0)
        {
            phases = next;
            continue;
        }

        keepPhases (phases);
        for (auto* osc : { &a, &b, &idleA, &idleB })
            osc->advance (osc->increment);
        phases = phasesOf();
    }

    keepPhases (phases);
    if (n > 0)
    {
        a.output = values[n - 1][0];
        b.output = values[n - 1][1];
    }
}
#endif

void Zem_QuadratureOsc::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    randomSmoother.setSamplesPerCycle (newSampleRate);   // 1 Hz corner
    randomSmoother.current = 0.0f;
}

void Zem_QuadratureOsc::setRate (float rate) noexcept
{
    rateHz = rate;
    increment = (float) ((double) ((float) tableLength * rate) / sampleRate);
    if (! (increment >= 0.0f))   // a negative or NaN rate would run the phase out of range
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
    return std::pow ((double) v, 1.0388193076939276) * (double) 2.26f + (double) 0.42f;
}

double vibratoRateHz (float v) noexcept
{
    const float a = 1.225f - 1.225f * std::pow (0.1836735f, v);
    return std::pow ((double) a, 2.0179221054588345) * (double) 8.1f + (double) 3.2f;
}

float beatsPerSecond (float tempoBpm, int numerator, int denominator) noexcept
{
    return (float) (numerator / denominator) * (tempoBpm / 60.0f);
}
} // namespace tessaline
