// Compiled for AVX2 without FMA (see the build files). Only intrinsics and code
// with internal linkage live here, so no function compiled for AVX2 can be picked
// by the linker for a caller on a processor without it.

#include "engine/WideKernels.h"

#if defined(__x86_64__) && defined(__AVX2__) && ! defined(TESSALINE_NO_SIMD)
 #include "engine/EnvelopePair.h"

 #include <immintrin.h>

namespace
{
// Repeats the two voice values over all eight lanes, a, b, a, b, ..., so that one vector holds
// four interleaved samples of two voices, matching the float [2] rows read four at a time below.
inline __m256 twice (const float (&v)[2]) noexcept
{
    return _mm256_setr_ps (v[0], v[1], v[0], v[1], v[0], v[1], v[0], v[1]);
}

// Bitwise choice, so each mask lane must be all ones or all zeros, as the compare results passed
// in are.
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
    // The ordered compare is false for NaN, so NaN lanes fall to the final select and pass
    // unchanged.
    const __m256 small = _mm256_cmp_ps (_mm256_andnot_ps (signMask(), x), _mm256_set1_ps (8388608.0f), _CMP_LT_OS);
    // The integer conversion is only meaningful below 2^31; larger lanes are not small and their
    // result is discarded by the last select.
    const __m256 truncated = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (x));
    const __m256 down = _mm256_or_ps (_mm256_sub_ps (truncated, _mm256_and_ps (_mm256_cmp_ps (truncated, x, _CMP_GT_OS), one)), sign);
    const __m256 up = _mm256_or_ps (_mm256_add_ps (down, one), sign);
    // Example: −0.3 truncates to 0, which is above x, so down is −1; x − down = 0.7 ≥ 0.5 picks
    // up, 0 with the sign bit, giving −0. For 2.5, down is 2, the difference is exactly 0.5 and
    // the result is 3.
    const __m256 rounded = select (_mm256_cmp_ps (_mm256_sub_ps (x, down), _mm256_set1_ps (0.5f), _CMP_GE_OS), up, down);
    return select (small, rounded, x);
}

/** Zem_RandomSource::toFloats, lane for lane. */
inline __m256 toFloats (__m256i bits, __m256 belowOne) noexcept
{
    // The bits are split into 16-bit halves because the conversion is signed; each half converts
    // exactly, and only the sum rounds.
    const __m256 high = _mm256_cvtepi32_ps (_mm256_srli_epi32 (bits, 16));
    const __m256 low = _mm256_cvtepi32_ps (_mm256_and_si256 (bits, _mm256_set1_epi32 (0xffff)));
    const __m256 value = _mm256_add_ps (_mm256_mul_ps (high, _mm256_set1_ps (65536.0f)), low);
    const __m256 result = _mm256_mul_ps (value, _mm256_set1_ps (1.0f / 4294967296.0f));
    // Example: bits 0xFFFFFFFF sum to 4294967295, which rounds to 2^32 in single precision, scales
    // to exactly 1 and becomes belowOne, keeping every result in [0, 1).
    const __m256 isOne = _mm256_cmp_ps (result, _mm256_set1_ps (1.0f), _CMP_EQ_OQ);
    return select (isOne, belowOne, result);
}
// One 64-bit access moves the two adjacent floats of a voice pair: loading fills lanes 0 and 1 and
// zeroes the rest; storing writes only lanes 0 and 1.
inline __m128 loadPair (const float* p) noexcept { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))); }
inline void storePair (float* p, __m128 v) noexcept { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (v)); }

/** Zem_OnePole::lowpass on both lanes (the 128-bit OnePolePair, restated here so
    that no shared inline code is compiled for AVX2). */
struct OnePole
{
    __m128 g, G, s;

    explicit OnePole (const tessaline::wide::OnePoleLanes& lanes) noexcept
        : g (loadPair (lanes.g)), G (loadPair (lanes.G)), s (loadPair (lanes.s)) {}

    __m128 lowpass (__m128 x) noexcept
    {
        // lp = (g·x + s)·G, then the state becomes 2·lp − s; only s changes, so store writes back
        // nothing else.
        const __m128 lp = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (g, x), s), G);
        s = _mm_sub_ps (_mm_add_ps (lp, lp), s);
        return lp;
    }

    void store (tessaline::wide::OnePoleLanes& lanes) const noexcept { storePair (lanes.s, s); }
};

/** Two anti-alias sections side by side: lanes 0, 1 are the first section of lines
    a and b, lanes 2, 3 the next section. */
struct SectionPair
{
    __m256d s1, s2;

    // Lower 128 bits from low[0..1], upper from high[0..1], unaligned loads.
    static __m256d join (const double* low, const double* high) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (low)), _mm_loadu_pd (high), 1);
    }

    /** One step of each section with its own coefficients; the inputs and outputs
        are the float pairs of the two sections. */
    __m128 process (__m128 input, const double (&first)[3][2], const double (&second)[3][2], __m256d guard) noexcept
    {
        const __m256d a1 = join (first[0], second[0]);
        const __m256d a2 = join (first[1], second[1]);
        const __m256d a3 = join (first[2], second[2]);
        // The float inputs are widened, filtered in double precision and narrowed only on return.
        const __m256d in = _mm256_cvtps_pd (input);
        const __m256d e = _mm256_sub_pd (in, s2);
        const __m256d band = _mm256_add_pd (_mm256_mul_pd (a1, s1), _mm256_mul_pd (a2, e));
        __m256d low = _mm256_add_pd (_mm256_add_pd (s2, _mm256_mul_pd (a2, s1)), _mm256_mul_pd (a3, e));
        const __m256d n1 = _mm256_sub_pd (_mm256_add_pd (band, band), s1);
        const __m256d n2 = _mm256_sub_pd (_mm256_add_pd (low, low), s2);
        // Adding then subtracting guard rounds low and both states to the spacing of doubles near
        // guard; when guard is much larger than them, very small values become zero. n1 and n2 are
        // formed from the unrounded band and low.
        low = _mm256_sub_pd (_mm256_add_pd (low, guard), guard);
        s1 = _mm256_sub_pd (_mm256_add_pd (n1, guard), guard);
        s2 = _mm256_sub_pd (_mm256_add_pd (n2, guard), guard);
        return _mm256_cvtpd_ps (low);
    }
};
} // namespace

// isAvailable also needs an AVX2 processor and the allow flag before these kernels are chosen.
const bool tessaline::wide::kernelsCompiled = true;

// Each stage runs one sample behind the one before it, so within one iteration no stage reads what
// another writes in that iteration and all of them proceed side by side. Reads reach back to index
// first − 5 in stage and setOf, so those entries must exist and hold the values earlier samples
// left there.
void tessaline::wide::runAntiAliasChain (AntiAliasChain& chain, const AntiAliasCoefficients* sets, const std::uint8_t* setOf,
                                         const float (*feeds)[2], float (*stage)[antiAliasChunkLength][2], float (*written)[2],
                                         EnvelopeLanes& envelopes, const float (*envelopeInputs)[2], std::ptrdiff_t first,
                                         std::ptrdiff_t last) noexcept
{
    OnePole pre1 (chain.pre1), pre2 (chain.pre2), dc (chain.dc);
    EnvelopePair envelope (envelopes);
    SectionPair early { SectionPair::join (chain.s1[0], chain.s1[1]), SectionPair::join (chain.s2[0], chain.s2[1]) };
    SectionPair late { SectionPair::join (chain.s1[2], chain.s1[3]), SectionPair::join (chain.s2[2], chain.s2[3]) };
    const __m256d guard = _mm256_set1_pd (chain.guard);

    for (std::ptrdiff_t i = first; i < last; ++i)
    {
        storePair (stage[0][i], pre1.lowpass (loadPair (feeds[i])));
        storePair (stage[1][i - 1], pre2.lowpass (loadPair (stage[0][i - 1])));

        // Example for i = 10: pre1 writes stage[0][10], pre2 stage[1][9], the four sections take
        // stage[1][8], stage[2][7], stage[3][6], stage[4][5] into the next row, and the last
        // writes written[5]. Each section uses the coefficient set of the sample it processes.
        const std::ptrdiff_t j0 = i - 2, j1 = i - 3, j2 = i - 4, j3 = i - 5;
        const __m128 out01 = early.process (_mm_movelh_ps (loadPair (stage[1][j0]), loadPair (stage[2][j1])),
                                            sets[setOf[j0]].c[0], sets[setOf[j1]].c[1], guard);
        const __m128 out23 = late.process (_mm_movelh_ps (loadPair (stage[3][j2]), loadPair (stage[4][j3])),
                                           sets[setOf[j2]].c[2], sets[setOf[j3]].c[3], guard);
        storePair (stage[2][j0], out01);
        storePair (stage[3][j1], _mm_movehl_ps (out01, out01));
        storePair (stage[4][j2], out23);
        const __m128 last3 = _mm_movehl_ps (out23, out23);
        // Output minus its lowpass is the highpass, taking out the constant offset of the last
        // section's output.
        storePair (written[j3], _mm_sub_ps (last3, dc.lowpass (last3)));

        envelope.step (loadPair (envelopeInputs[i]));
    }

    // The filter and envelope state goes back to the caller's structures so the next call resumes
    // where this one stopped.
    envelope.store (envelopes);
    pre1.store (chain.pre1);
    pre2.store (chain.pre2);
    dc.store (chain.dc);
    // Splits each 256-bit state back into the two sections' double pairs, at k and k + 1.
    const auto keep = [&chain] (const SectionPair& pair, std::size_t k) noexcept
    {
        _mm_storeu_pd (chain.s1[k], _mm256_castpd256_pd128 (pair.s1));
        _mm_storeu_pd (chain.s1[k + 1], _mm256_extractf128_pd (pair.s1, 1));
        _mm_storeu_pd (chain.s2[k], _mm256_castpd256_pd128 (pair.s2));
        _mm_storeu_pd (chain.s2[k + 1], _mm256_extractf128_pd (pair.s2, 1));
    };
    keep (early, 0);
    keep (late, 2);
}

// Each iteration handles four interleaved samples of both voices, so every array must hold
// numSamples rounded up to a multiple of four rows.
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
    // All bits set in the lanes of a voice whose vintage flag is set, clear elsewhere.
    const __m256 vintageLanes = _mm256_cmp_ps (twice (vintageBits), zero, _CMP_NEQ_OQ);
    const __m256 quantMix = _mm256_set1_ps (k.quantMix), keptMix = _mm256_set1_ps (1.0f - k.quantMix);
    const __m256 belowOne = _mm256_set1_ps (k.belowOne);

    for (std::size_t i = 0; i < numSamples; i += 4)
    {
        const __m256 frac = _mm256_loadu_ps (fracs[i]);
        // Linear interpolation: (1 − frac)·reads0 + frac·reads1.
        const __m256 value = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, frac), _mm256_loadu_ps (reads0[i])),
                                            _mm256_mul_ps (frac, _mm256_loadu_ps (reads1[i])));

        const __m256 r1 = toFloats (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (draws1[i])), belowOne);
        const __m256 r2 = toFloats (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (draws2[i])), belowOne);

        // Two uniform draws summed give a triangular spread over [0, 4) before the division by L;
        // the reciprocal is used only when the flag says the product equals that quotient.
        const __m256 spread = _mm256_mul_ps (_mm256_add_ps (r1, r2), _mm256_set1_ps (2.0f));
        const __m256 dither = k.reciprocalIsExact ? _mm256_mul_ps (spread, inverseL) : _mm256_div_ps (spread, L);
        // minCode is maxCode with the sign bit flipped, so the codes clamp to [−maxCode, maxCode].
        // Example: value 0.5, dither 0, half 8 gives code 4 and qv 0.5.
        __m256 q = roundHalfUp (_mm256_mul_ps (_mm256_add_ps (value, dither), half));
        q = select (_mm256_cmp_ps (q, minCode, _CMP_LT_OS), minCode, select (_mm256_cmp_ps (q, maxCode, _CMP_GT_OS), maxCode, q));
        const __m256 qv = _mm256_div_ps (q, half);
        const __m256 y = _mm256_add_ps (_mm256_mul_ps (qv, quantMix), _mm256_mul_ps (value, keptMix));

        const __m256 yy = _mm256_mul_ps (y, y);
        // z = (y − k2·y² − k3·y³) / 2.
        __m256 z = _mm256_mul_ps (_mm256_sub_ps (_mm256_sub_ps (y, _mm256_mul_ps (yy, k2)), _mm256_mul_ps (_mm256_mul_ps (yy, y), k3)),
                                  _mm256_set1_ps (0.5f));

        if (anyVintage)
        {
            // t maps z from [−1, 1] onto [0, 15], clamped; example: t = 0 gives −0.90588 and t =
            // 15 gives (15 − 0.75)·0.13333334 − 0.90588 ≈ 0.99412. The curve is skipped when no
            // voice has the flag.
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

// Built without AVX2, the flag reports false so isAvailable does too, and both kernels keep empty
// bodies.
const bool tessaline::wide::kernelsCompiled = false;

void tessaline::wide::runAntiAliasChain (AntiAliasChain&, const AntiAliasCoefficients*, const std::uint8_t*, const float (*)[2],
                                         float (*)[antiAliasChunkLength][2], float (*)[2], EnvelopeLanes&, const float (*)[2],
                                         std::ptrdiff_t, std::ptrdiff_t) noexcept
{
}

void tessaline::wide::shapeReads (const ShapeConstants&, const float (*)[2], const float (*)[2], const float (*)[2],
                                  const std::uint32_t (*)[2], const std::uint32_t (*)[2], float (*)[2], std::size_t) noexcept
{
}

#endif
