// Compiled for AVX2 without FMA (see the build files). Only intrinsics and code
// with internal linkage live here, so no function compiled for AVX2 can be picked
// by the linker for a caller on a processor without it.

#include "engine/WideKernels.h"

#if defined(__x86_64__) && defined(__AVX2__) && ! defined(TESSALINE_NO_SIMD)
 #include <immintrin.h>

namespace
{
inline __m256 twice (const float (&v)[2]) noexcept
{
    return _mm256_setr_ps (v[0], v[1], v[0], v[1], v[0], v[1], v[0], v[1]);
}

inline __m256 select (__m256 mask, __m256 a, __m256 b) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask, a), _mm256_andnot_ps (mask, b));
}

inline __m256 signMask() noexcept { return _mm256_castsi256_ps (_mm256_set1_epi32 (INT32_MIN)); }

/** The 128-bit roundHalfUp, lane for lane. */
inline __m256 roundHalfUp (__m256 x) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 sign = _mm256_and_ps (x, signMask());
    const __m256 small = _mm256_cmp_ps (_mm256_andnot_ps (signMask(), x), _mm256_set1_ps (8388608.0f), _CMP_LT_OS);
    const __m256 truncated = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (x));
    const __m256 down = _mm256_or_ps (_mm256_sub_ps (truncated, _mm256_and_ps (_mm256_cmp_ps (truncated, x, _CMP_GT_OS), one)), sign);
    const __m256 up = _mm256_or_ps (_mm256_add_ps (down, one), sign);
    const __m256 rounded = select (_mm256_cmp_ps (_mm256_sub_ps (x, down), _mm256_set1_ps (0.5f), _CMP_GE_OS), up, down);
    return select (small, rounded, x);
}

/** Zem_RandomSource::toFloats, lane for lane. */
inline __m256 toFloats (__m256i bits, __m256 belowOne) noexcept
{
    const __m256 high = _mm256_cvtepi32_ps (_mm256_srli_epi32 (bits, 16));
    const __m256 low = _mm256_cvtepi32_ps (_mm256_and_si256 (bits, _mm256_set1_epi32 (0xffff)));
    const __m256 value = _mm256_add_ps (_mm256_mul_ps (high, _mm256_set1_ps (65536.0f)), low);
    const __m256 result = _mm256_mul_ps (value, _mm256_set1_ps (1.0f / 4294967296.0f));
    const __m256 isOne = _mm256_cmp_ps (result, _mm256_set1_ps (1.0f), _CMP_EQ_OQ);
    return select (isOne, belowOne, result);
}
} // namespace

const bool tessaline::wide::kernelsCompiled = true;

void tessaline::wide::shapeReads (const ShapeConstants& k, const float (*fracs)[2], const float (*reads0)[2],
                                  const float (*reads1)[2], const std::uint32_t (*draws1)[2],
                                  const std::uint32_t (*draws2)[2], float (*shaped)[2], std::size_t numSamples) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f), zero = _mm256_setzero_ps();
    const __m256 L = twice (k.levels), inverseL = twice (k.inverseLevels), half = twice (k.half);
    const __m256 maxCode = twice (k.maxCode), minCode = _mm256_xor_ps (maxCode, signMask());
    const __m256 k2 = twice (k.k2), k3 = twice (k.k3);
    const bool anyVintage = k.vintage[0] || k.vintage[1];
    const float vintageBits[2] = { k.vintage[0] ? 1.0f : 0.0f, k.vintage[1] ? 1.0f : 0.0f };
    const __m256 vintageLanes = _mm256_cmp_ps (twice (vintageBits), zero, _CMP_NEQ_OQ);
    const __m256 quantMix = _mm256_set1_ps (k.quantMix), keptMix = _mm256_set1_ps (1.0f - k.quantMix);
    const __m256 belowOne = _mm256_set1_ps (k.belowOne);

    for (std::size_t i = 0; i < numSamples; i += 4)
    {
        const __m256 frac = _mm256_loadu_ps (fracs[i]);
        const __m256 value = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, frac), _mm256_loadu_ps (reads0[i])),
                                            _mm256_mul_ps (frac, _mm256_loadu_ps (reads1[i])));

        const __m256 r1 = toFloats (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (draws1[i])), belowOne);
        const __m256 r2 = toFloats (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (draws2[i])), belowOne);

        const __m256 spread = _mm256_mul_ps (_mm256_add_ps (r1, r2), _mm256_set1_ps (2.0f));
        const __m256 dither = k.reciprocalIsExact ? _mm256_mul_ps (spread, inverseL) : _mm256_div_ps (spread, L);
        __m256 q = roundHalfUp (_mm256_mul_ps (_mm256_add_ps (value, dither), half));
        q = select (_mm256_cmp_ps (q, minCode, _CMP_LT_OS), minCode, select (_mm256_cmp_ps (q, maxCode, _CMP_GT_OS), maxCode, q));
        const __m256 qv = _mm256_div_ps (q, half);
        const __m256 y = _mm256_add_ps (_mm256_mul_ps (qv, quantMix), _mm256_mul_ps (value, keptMix));

        const __m256 yy = _mm256_mul_ps (y, y);
        __m256 z = _mm256_mul_ps (_mm256_sub_ps (_mm256_sub_ps (y, _mm256_mul_ps (yy, k2)), _mm256_mul_ps (_mm256_mul_ps (yy, y), k3)),
                                  _mm256_set1_ps (0.5f));

        if (anyVintage)
        {
            __m256 t = _mm256_mul_ps (_mm256_add_ps (z, one), _mm256_set1_ps (7.5f));
            const __m256 fifteen = _mm256_set1_ps (15.0f);
            t = select (_mm256_cmp_ps (t, zero, _CMP_LT_OS), zero, select (_mm256_cmp_ps (t, fifteen, _CMP_GT_OS), fifteen, t));
            const __m256 c = _mm256_set1_ps (0.8f);
            const __m256 curve = _mm256_sub_ps (_mm256_mul_ps (_mm256_sub_ps (t, _mm256_sub_ps (c, _mm256_div_ps (c, _mm256_add_ps (t, one)))),
                                                               _mm256_set1_ps (0.13333334f)),
                                                _mm256_set1_ps (0.90588f));
            z = select (vintageLanes, curve, z);
        }

        _mm256_storeu_ps (shaped[i], z);
    }
}

#else

const bool tessaline::wide::kernelsCompiled = false;

void tessaline::wide::shapeReads (const ShapeConstants&, const float (*)[2], const float (*)[2], const float (*)[2],
                                  const std::uint32_t (*)[2], const std::uint32_t (*)[2], float (*)[2], std::size_t) noexcept
{
}

#endif
