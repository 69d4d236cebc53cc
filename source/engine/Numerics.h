#pragma once

#include "engine/Stages.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

/** Rounding and precision rules of the analog model, each decided in one place.

    The engine's output is defined to the last rounding, so every conversion
    between double and single precision, every rounding to an integer and every
    guard value lives here rather than being repeated inline. Sample values are
    single precision; coefficients are computed in double and stored in single
    precision (the anti-alias sections of the BBD line keep double state). */
namespace tessaline::numerics
{

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

/** True when a and b have the same bit pattern (so +0 and −0 differ, and a NaN
    may equal itself). */
inline bool sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

/** Rounds to the nearest integer, ties to even (the default FP rounding mode). */
inline double roundTiesToEven (double x) noexcept { return std::nearbyint (x); }

} // namespace tessaline::numerics

namespace tessaline::numerics
{

/** The quantiser's rounding of one value (stages::roundHalfUp). */
inline float roundHalfUp (float x) noexcept { return stages::roundHalfUp (lanes::One<float>(), x); }

/** Coefficient of a one-pole smoother whose corner lies `samplesPerCycle`
    samples apart (rate / corner), computed in double, stored in single. */
inline float smootherCoefficient (double samplesPerCycle) noexcept
{
    return (float) std::exp (-twoPi / samplesPerCycle);
}

/** The one-pole filter's G = 1 / (1 + g) from the stored single-precision g,
    computed in double like every other coefficient. */
inline float onePoleGain (float g) noexcept
{
    return (float) (1.0 / (1.0 + (double) g));
}

/** Decibels to a linear gain: 10^(dB × 0.05) above −100 dB, else silence.
    Computed in double, stored in single. */
inline float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? (float) std::pow (10.0, (double) decibels * 0.05) : 0.0f;
}

/** Added to and subtracted from every value of an anti-alias section after each
    step: flushes tiny values to zero without a branch. It is the single-precision
    0.1 widened to double (0.10000000149011612). */
constexpr double svfDenormalGuard = (double) 0.1f;

/** Normalised parameter values handed to the engine: NaN reads as 0 and anything
    outside [0, 1] is limited to it, so every mapping stays finite and in range.
    For values in [0, 1] this is the identity. */
inline float sanitiseNormalised (float v) noexcept
{
    if (! (v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace tessaline::numerics
