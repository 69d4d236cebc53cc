#pragma once

// Included by code compiled for different instruction sets (the baseline and the
// AVX2 kernels): everything here has internal linkage on purpose, so the linker can
// never hand a copy compiled for AVX2 to a caller on a processor without it.

#include "engine/WideKernels.h"

#include <emmintrin.h>

namespace
{
/** Zem_InputStage::nextEnvelope for both voices, lanes 0 and 1 (the upper lanes
    are unused), bit-identical to the scalar step. */
class EnvelopePair
{
public:
    /** A NaN envelope restarts at 0, and a step never leaves one behind: only the
        entry needs the check. */
    explicit EnvelopePair (const tessaline::wide::EnvelopeLanes& lanes) noexcept
        : envelope (load (lanes.envelope)),
          attack (load (lanes.attack)),
          release (load (lanes.release)),
          keepAttack (_mm_sub_pd (_mm_set1_pd (1.0), _mm_cvtps_pd (attack))),
          keepRelease (_mm_sub_pd (_mm_set1_pd (1.0), _mm_cvtps_pd (release)))
    {
        envelope = _mm_andnot_ps (_mm_cmpunord_ps (envelope, envelope), envelope);
    }

    /** Both candidate sums are formed in double precision and the comparison picks
        one before the single conversion: the same operations on the chosen
        coefficient, with the comparison off the envelope's critical path. */
    void step (__m128 v) noexcept
    {
        const __m128d vd = _mm_cvtps_pd (v);
        const __m128 rising = _mm_cmpgt_ps (v, envelope);
        const __m128d risingWide = _mm_castps_pd (_mm_unpacklo_ps (rising, rising));
        const __m128d sumAttack = _mm_add_pd (_mm_cvtps_pd (_mm_mul_ps (envelope, attack)), _mm_mul_pd (vd, keepAttack));
        const __m128d sumRelease = _mm_add_pd (_mm_cvtps_pd (_mm_mul_ps (envelope, release)), _mm_mul_pd (vd, keepRelease));
        const __m128d sum = _mm_or_pd (_mm_and_pd (risingWide, sumAttack), _mm_andnot_pd (risingWide, sumRelease));
        // The sum is NaN exactly when its conversion is, and a NaN v makes it NaN
        // too: NaN restarts at 0, except that a NaN v keeps the envelope.
        const __m128d sumNanWide = _mm_cmpunord_pd (sum, sum);
        const __m128 sumNan = _mm_shuffle_ps (_mm_castpd_ps (sumNanWide), _mm_castpd_ps (sumNanWide), _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 vNan = _mm_cmpunord_ps (v, v);
        envelope = _mm_or_ps (_mm_and_ps (vNan, envelope), _mm_andnot_ps (sumNan, _mm_cvtpd_ps (sum)));
    }

    void store (tessaline::wide::EnvelopeLanes& lanes) const noexcept
    {
        _mm_store_sd (reinterpret_cast<double*> (lanes.envelope), _mm_castps_pd (envelope));
    }

private:
    static __m128 load (const float (&pair)[2]) noexcept
    {
        return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (pair)));
    }

    __m128 envelope, attack, release;
    __m128d keepAttack, keepRelease;
};
} // namespace
