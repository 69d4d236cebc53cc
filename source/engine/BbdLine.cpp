#include "engine/BbdLine.h"

#include <cstring>

using namespace tessaline;

namespace
{
int bufferLengthFor (float maxDelayMs, double sampleRate) noexcept
{
    const float twiceMax = 2.0f * maxDelayMs;   // doubled in single precision
    return (int) ((double) twiceMax * sampleRate * 0.001);
}
} // namespace

void Zem_BbdLine::reserve (double maxSampleRate)
{
    buffer.reserve ((size_t) std::max (0, bufferLengthFor (chipInUse().maxDelayMs, maxSampleRate)));
}

void Zem_BbdLine::prepare (double newSampleRate, const Zem_BbdChip& chip)
{
    sampleRate = newSampleRate;
    invSampleRate = (float) (1.0 / newSampleRate);
    ceiling = cutoffCeiling (newSampleRate);

    for (auto& section : antiAlias)
        section.prepare (newSampleRate);

    // Replaced by setDelayTime below; kept so every section has valid coefficients.
    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].setLowpass (chip.filterBaseHz, sectionQ[i], ceiling);
    lastAntiAliasCutoff = -1.0f;

    bufferLength = bufferLengthFor (chip.maxDelayMs, newSampleRate);
    buffer.assign ((size_t) std::max (0, bufferLength), 0.0f);   // no allocation within the reserve
    writeIndex = 0;

    levels = 1 << (int) numerics::roundTiesToEven ((double) (chip.dynamicRangeDb / 6.02f));

    filterBaseHz = chip.filterBaseHz;
    maxDelayMs = chip.maxDelayMs;
    stages = chip.stages;
    distortion = chip.nonlinearityPercent * 0.01f;
    isRd5106a = std::strcmp (chip.name, "RD5106A") == 0;

    delaySmoother.setSamplesPerCycle (0.01 * newSampleRate);
    delaySmoother.current = 0.0f;

    setDelayTime (5.0f);

    for (auto* filter : { &dcTracker, &preLow1, &preLow2, &postLow1, &postLow2 })
        filter->setSampleRate (newSampleRate);
    dcTracker.setCutoff (10.0f);
    preLow1.setCutoff (5923.0f);
    preLow2.setCutoff (15915.0f);
    postLow1.setCutoff (7942.0f);
    postLow2.setCutoff (18812.0f);
}

void Zem_BbdLine::recomputeAntiAlias (float limitedCutoff) noexcept
{
    // All four sections share the corner, hence one tangent.
    lastAntiAliasCutoff = limitedCutoff;
    const double g = Zem_SvfLowpass::tangentFor (limitedCutoff, sampleRate);
    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].setFromTangent (limitedCutoff, g, sectionQ[i]);
}

void Zem_BbdLine::setAntiAliasCutoffSharing (float limitedCutoff, const Zem_BbdLine& other) noexcept
{
    if (limitedCutoff == lastAntiAliasCutoff)
        return;

    if (limitedCutoff == other.lastAntiAliasCutoff && sampleRate == other.sampleRate)
    {
        lastAntiAliasCutoff = limitedCutoff;
        for (size_t i = 0; i < antiAlias.size(); ++i)
        {
            auto& section = antiAlias[i];
            const auto& source = other.antiAlias[i];
            section.cutoff = source.cutoff;
            section.q = source.q;
            section.a1 = source.a1;
            section.a2 = source.a2;
            section.a3 = source.a3;
        }
        return;
    }

    recomputeAntiAlias (limitedCutoff);
}

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>

namespace
{
/** Two floats (lanes 0 and 1) from two scalars. */
inline __m128 pairOf (float a, float b) noexcept { return _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)); }
inline __m128d pairOf (double a, double b) noexcept { return _mm_unpacklo_pd (_mm_set_sd (a), _mm_set_sd (b)); }
inline float lane0 (__m128 v) noexcept { return _mm_cvtss_f32 (v); }
inline float lane1 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
inline double lane0 (__m128d v) noexcept { return _mm_cvtsd_f64 (v); }
inline double lane1 (__m128d v) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

/** A one-pole lowpass per lane: lp = (g × x + s) × G; s = 2 × lp − s. */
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

    void store (Zem_OnePole& a, Zem_OnePole& b) const noexcept
    {
        a.s = lane0 (s);
        b.s = lane1 (s);
    }
};
} // namespace

void Zem_BbdLine::writeValuesPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                   const float (*feeds)[2], float (*written)[2], size_t n) noexcept
{
    constexpr size_t numSections = 4;
    alignas (16) double coeffs[numSections][3][2];   // a1, a2, a3 per section, per lane
    const auto loadLane = [&coeffs] (const Zem_BbdLine& line, size_t lane) noexcept
    {
        for (size_t k = 0; k < numSections; ++k)
        {
            coeffs[k][0][lane] = line.antiAlias[k].a1;
            coeffs[k][1][lane] = line.antiAlias[k].a2;
            coeffs[k][2][lane] = line.antiAlias[k].a3;
        }
    };
    loadLane (la, 0);
    loadLane (lb, 1);

    __m128d s1[numSections], s2[numSections];
    for (size_t k = 0; k < numSections; ++k)
    {
        s1[k] = pairOf (la.antiAlias[k].s1, lb.antiAlias[k].s1);
        s2[k] = pairOf (la.antiAlias[k].s2, lb.antiAlias[k].s2);
    }

    OnePolePair pre1 (la.preLow1, lb.preLow1), pre2 (la.preLow2, lb.preLow2), dc (la.dcTracker, lb.dcTracker);
    const __m128d guard = _mm_set1_pd (numerics::svfDenormalGuard);

    for (size_t i = 0; i < n; ++i)
    {
        if (cutoffs[i][0] != la.lastAntiAliasCutoff)
        {
            la.recomputeAntiAlias (cutoffs[i][0]);
            loadLane (la, 0);
        }
        if (cutoffs[i][1] != lb.lastAntiAliasCutoff)
        {
            lb.setAntiAliasCutoffSharing (cutoffs[i][1], la);
            loadLane (lb, 1);
        }

        const __m128 x = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (feeds[i])));
        __m128 f = pre2.lowpass (pre1.lowpass (x));

        for (size_t k = 0; k < numSections; ++k)
        {
            const __m128d a1 = _mm_load_pd (coeffs[k][0]);
            const __m128d a2 = _mm_load_pd (coeffs[k][1]);
            const __m128d a3 = _mm_load_pd (coeffs[k][2]);
            const __m128d in = _mm_cvtps_pd (f);
            const __m128d e = _mm_sub_pd (in, s2[k]);
            const __m128d band = _mm_add_pd (_mm_mul_pd (a1, s1[k]), _mm_mul_pd (a2, e));
            __m128d low = _mm_add_pd (_mm_add_pd (s2[k], _mm_mul_pd (a2, s1[k])), _mm_mul_pd (a3, e));
            const __m128d n1 = _mm_sub_pd (_mm_add_pd (band, band), s1[k]);
            const __m128d n2 = _mm_sub_pd (_mm_add_pd (low, low), s2[k]);
            low = _mm_sub_pd (_mm_add_pd (low, guard), guard);
            s1[k] = _mm_sub_pd (_mm_add_pd (n1, guard), guard);
            s2[k] = _mm_sub_pd (_mm_add_pd (n2, guard), guard);
            f = _mm_cvtpd_ps (low);
        }

        const __m128 w = _mm_sub_ps (f, dc.lowpass (f));
        _mm_store_sd (reinterpret_cast<double*> (written[i]), _mm_castps_pd (w));
    }

    for (size_t k = 0; k < numSections; ++k)
    {
        la.antiAlias[k].s1 = lane0 (s1[k]);
        lb.antiAlias[k].s1 = lane1 (s1[k]);
        la.antiAlias[k].s2 = lane0 (s2[k]);
        lb.antiAlias[k].s2 = lane1 (s2[k]);
    }
    pre1.store (la.preLow1, lb.preLow1);
    pre2.store (la.preLow2, lb.preLow2);
    dc.store (la.dcTracker, lb.dcTracker);
}

#else

void Zem_BbdLine::writeValuesPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                   const float (*feeds)[2], float (*written)[2], size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        la.setAntiAliasCutoff (cutoffs[i][0]);
        lb.setAntiAliasCutoffSharing (cutoffs[i][1], la);
        written[i][0] = la.writeValue (feeds[i][0]);
        written[i][1] = lb.writeValue (feeds[i][1]);
    }
}

#endif
