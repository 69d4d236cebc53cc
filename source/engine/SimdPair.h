#pragma once

#include "engine/Filters.h"

/** Two-lane helpers for running the two voices side by side: lane 0 is voice 0,
    lane 1 voice 1 (the upper float lanes are unused). Every helper performs, per
    lane, exactly the single- or double-precision operations of the scalar code in
    the same order, so results are bit-identical. SSE2 only (the x86-64 baseline);
    other architectures use the scalar code. */
#if (defined(__SSE2__) || defined(_M_X64)) && ! defined(TESSALINE_NO_SIMD)
 #define TESSALINE_SIMD_PAIR 1
 #include <emmintrin.h>

namespace tessaline::simd
{

inline __m128 pairOf (float a, float b) noexcept { return _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)); }
inline __m128d pairOf (double a, double b) noexcept { return _mm_unpacklo_pd (_mm_set_sd (a), _mm_set_sd (b)); }
inline float lane0 (__m128 v) noexcept { return _mm_cvtss_f32 (v); }
inline float lane1 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
inline double lane0 (__m128d v) noexcept { return _mm_cvtsd_f64 (v); }
inline double lane1 (__m128d v) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

/** Lanes 0 and 1 from an interleaved pair of floats. */
inline __m128 loadPair (const float* p) noexcept { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))); }
inline void storePair (float* p, __m128 v) noexcept { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (v)); }

/** Lanes a, b, a, b: one value per voice (or line) for passes that take two
    samples per vector. */
inline __m128 twice (float a, float b) noexcept { return _mm_setr_ps (a, b, a, b); }

/** The lane mask of twice: all bits set where the flag is. */
inline __m128 twiceMask (bool a, bool b) noexcept
{
    return _mm_castsi128_ps (_mm_setr_epi32 (a ? -1 : 0, b ? -1 : 0, a ? -1 : 0, b ? -1 : 0));
}

/** mask ? a : b, lane by lane. */
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

inline __m128 signMask() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (INT32_MIN)); }

/** numerics::roundHalfUp per lane: floor, then ceiling when the fractional part
    is at least one half. Values of magnitude 2^23 or more (and NaN) are already
    integral and pass unchanged. Below that the floor is the truncation, one lower
    where truncation went up, and the ceiling is the floor plus one; both carry the
    argument's sign, so that −0 stays −0 and −0.7 rounds up to −0, as std::floor
    and std::ceil give. */
inline __m128 roundHalfUp (__m128 x) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 sign = _mm_and_ps (x, signMask());
    const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (signMask(), x), _mm_set1_ps (8388608.0f));
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    const __m128 down = _mm_or_ps (_mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, x), one)), sign);
    const __m128 up = _mm_or_ps (_mm_add_ps (down, one), sign);
    const __m128 rounded = select (_mm_cmpge_ps (_mm_sub_ps (x, down), _mm_set1_ps (0.5f)), up, down);
    return select (small, rounded, x);
}

/** Two Zem_OnePole filters (one per lane). */
struct OnePolePair
{
    __m128 g, G, s;

    OnePolePair (const Zem_OnePole& a, const Zem_OnePole& b) noexcept
        : g (pairOf (a.g, b.g)), G (pairOf (a.G, b.G)), s (pairOf (a.s, b.s)) {}

    __m128 lowpass (__m128 x) noexcept
    {
        const __m128 lp = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (g, x), s), G);
        s = _mm_sub_ps (_mm_add_ps (lp, lp), s);   // 2 × lp is exact, as is lp + lp
        return lp;
    }

    __m128 highpass (__m128 x) noexcept { return _mm_sub_ps (x, lowpass (x)); }

    void store (Zem_OnePole& a, Zem_OnePole& b) const noexcept
    {
        a.s = lane0 (s);
        b.s = lane1 (s);
    }
};

/** Two Zem_Smoother values (one per lane). */
struct SmootherPair
{
    __m128 c, oneMinusC, current, target;

    SmootherPair (const Zem_Smoother& a, const Zem_Smoother& b) noexcept
        : c (pairOf (a.c, b.c)), oneMinusC (pairOf (a.oneMinusC, b.oneMinusC)),
          current (pairOf (a.current, b.current)), target (pairOf (a.target, b.target)) {}

    __m128 next() noexcept
    {
        current = _mm_add_ps (_mm_mul_ps (target, oneMinusC), _mm_mul_ps (current, c));
        return current;
    }

    void store (Zem_Smoother& a, Zem_Smoother& b) const noexcept
    {
        a.current = lane0 (current);
        b.current = lane1 (current);
    }
};

} // namespace tessaline::simd
#endif
