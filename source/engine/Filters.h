#pragma once

#include <cmath>

namespace tessaline
{

/** Highest filter corner the engine uses at a given engine rate, in Hz:
    0.43 × fs (single precision) below 44.1 kHz, else 19 kHz. */
inline float cutoffCeiling (double sampleRate) noexcept
{
    return sampleRate < 44100.0 ? 0.43f * (float) sampleRate : 19000.0f;
}

} // namespace tessaline

/** One-pole trapezoidal (zero-delay-feedback) filter with lowpass and highpass
    outputs. Coefficients are computed in double and stored in single precision.
    setCutoff changes g and G only: the state survives re-preparation. */
struct Zem_OnePole
{
    double sampleRate = 44100.0;
    float s = 0.0f, g = 0.0f, G = 0.0f;

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }

    /** Corner in Hz, limited to the cutoff ceiling. */
    void setCutoff (float frequency) noexcept
    {
        const double f = (double) std::fmin (frequency, tessaline::cutoffCeiling (sampleRate));
        g = (float) std::tan (3.141592653589793 * f / sampleRate);
        G = 1.0f / (1.0f + g);
    }

    /** Returns the lowpass output; the highpass output is x minus it. */
    float processLowpass (float x) noexcept
    {
        const float lp = (g * x + s) * G;
        s = 2.0f * lp - s;
        return lp;
    }

    float processHighpass (float x) noexcept { return x - processLowpass (x); }

    void reset() noexcept { s = 0.0f; }
};

/** One-pole value smoother: current = target × (1 − c) + current × c per step. */
struct Zem_Smoother
{
    float c = 0.0f, oneMinusC = 1.0f, current = 0.0f, target = 0.0f;

    /** Corner of f Hz at a rate of r samples per second: c = exp(−2π / (r / f)). */
    void setCorner (double rate, double frequency) noexcept
    {
        setCoefficient ((float) std::exp (-2.0 * 3.141592653589793 / (rate / frequency)));
    }

    void setCoefficient (float coefficient) noexcept
    {
        c = coefficient;
        oneMinusC = 1.0f - coefficient;
    }

    float next() noexcept
    {
        current = target * oneMinusC + current * c;
        return current;
    }
};
