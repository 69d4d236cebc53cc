#pragma once

#include "engine/Numerics.h"

namespace tessaline
{

/** Highest filter corner the engine uses at an engine rate, in Hz: 0.43 × fs
    (single precision) below 44.1 kHz, else 19 kHz. Every corner of the model is
    limited to it. */
inline float cutoffCeiling (double sampleRate) noexcept
{
    return sampleRate < 44100.0 ? 0.43f * (float) sampleRate : 19000.0f;
}

} // namespace tessaline

/** One-pole trapezoidal (zero-delay-feedback) filter with lowpass and highpass
    outputs. setCutoff changes g and G only: the state survives re-preparation.
    Real-time safe. */
struct Zem_OnePole
{
    double sampleRate = 44100.0;
    float s = 0.0f, g = 0.0f, G = 0.0f;

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }

    /** Corner in Hz, limited to the cutoff ceiling of the current rate. */
    void setCutoff (float frequency) noexcept
    {
        const float ceiling = tessaline::cutoffCeiling (sampleRate);
        const float f = frequency < ceiling ? frequency : ceiling;
        g = (float) std::tan (tessaline::numerics::pi * (double) f / sampleRate);
        G = tessaline::numerics::onePoleGain (g);
    }

    /** Steps the filter; returns the lowpass output (the highpass is x minus it). */
    float lowpass (float x) noexcept { return tessaline::stages::onePoleLowpass (g, G, s, x); }

    float highpass (float x) noexcept { return x - lowpass (x); }
};

/** One-pole value smoother: current = target × (1 − c) + current × c per step. */
struct Zem_Smoother
{
    float c = 0.0f, oneMinusC = 1.0f, current = 0.0f, target = 0.0f;

    /** c from the number of samples per cycle of the corner (rate / corner). */
    void setSamplesPerCycle (double samplesPerCycle) noexcept
    {
        setCoefficient (tessaline::numerics::smootherCoefficient (samplesPerCycle));
    }

    void setCoefficient (float coefficient) noexcept
    {
        c = coefficient;
        oneMinusC = 1.0f - coefficient;
    }

    float next() noexcept
    {
        current = tessaline::stages::smootherStep (c, oneMinusC, target, current);
        return current;
    }

    /** n successive next() values into out. A step that leaves current unchanged
        bit for bit has reached a fixed point, so every later step would repeat it:
        the rest of out is filled without stepping. Same values as calling next()
        n times; a settled smoother no longer pays the recurrence's latency. */
    void fill (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float before = current;
            out[i] = next();
            if (tessaline::numerics::sameBits (before, current))
            {
                for (int k = i + 1; k < n; ++k)
                    out[k] = current;
                return;
            }
        }
    }
};

/** One second-order lowpass section of a linear trapezoidal state-variable filter,
    all in double precision. Input and output are single-precision samples. */
struct Zem_SvfLowpass
{
    double sampleRate = 44100.0;
    double cutoff = 1000.0, q = 0.7071067811865476;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    static constexpr double m0 = 0.0, m1 = 0.0, m2 = 1.0;

    void prepare (double newRate) noexcept
    {
        sampleRate = newRate;
        s1 = s2 = 0.0;
    }

    /** The corner after the section's own limiting to [1, ceiling], in single precision. */
    static float limitCutoff (float cutoffHz, float ceiling) noexcept
    {
        if (! (cutoffHz >= 1.0f))
            return 1.0f;
        return cutoffHz > ceiling ? ceiling : cutoffHz;
    }

    /** g = tan(π × cutoff / fs) for an already limited corner. */
    static double tangentFor (float limitedCutoff, double rate) noexcept
    {
        return std::tan (tessaline::numerics::pi * (double) limitedCutoff / rate);
    }

    /** Sets the coefficients from a shared tangent (several sections at one corner). */
    void setFromTangent (float limitedCutoff, double g, double newQ) noexcept
    {
        cutoff = limitedCutoff;
        q = newQ;
        a1 = 1.0 / (1.0 + g * (g + 1.0 / newQ));
        a2 = g * a1;
        a3 = g * a2;
    }

    void setLowpass (float cutoffHz, double newQ, float ceiling) noexcept
    {
        const float f = limitCutoff (cutoffHz, ceiling);
        setFromTangent (f, tangentFor (f, sampleRate), newQ);
    }

    float process (float input) noexcept
    {
        // out = m0 × in + m1 × band + m2 × low with the lowpass mix (0, 0, 1).
        static_assert (m0 == 0.0 && m1 == 0.0 && m2 == 1.0, "the section is a lowpass");
        return (float) tessaline::stages::svfLowpassStep (a1, a2, a3, s1, s2, (double) input,
                                                          tessaline::numerics::svfDenormalGuard);
    }
};
