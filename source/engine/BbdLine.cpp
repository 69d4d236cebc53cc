#include "engine/BbdLine.h"
#include "engine/InputStage.h"
#include "engine/SimdPair.h"
#include "engine/WideKernels.h"
#if defined(TESSALINE_SIMD_PAIR)
 #include "engine/EnvelopePair.h"
#endif

#include <algorithm>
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

#if defined(TESSALINE_SIMD_PAIR)
using namespace tessaline::simd;

void Zem_BbdLine::writeValuesPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                   const float (*feeds)[2], float (*written)[2], tessaline::wide::EnvelopeLanes& envelopes,
                                   const float (*envelopeInputs)[2], size_t n) noexcept
{
    for (size_t start = 0; start < n; start += writeChunkLength)
        writeChunkPair (la, lb, cutoffs + start, feeds + start, written + start, envelopes, envelopeInputs + start,
                        std::min (writeChunkLength, n - start));
}

void Zem_BbdLine::writeChunkPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                  const float (*feeds)[2], float (*written)[2], tessaline::wide::EnvelopeLanes& envelopes,
                                  const float (*envelopeInputs)[2], size_t n) noexcept
{
    constexpr size_t numSections = 4;

    // The anti-alias coefficients in force at each sample: a new set only where a
    // corner changes (a1, a2, a3 per section, per lane).
    using CoefficientSet = tessaline::wide::AntiAliasCoefficients;
    static_assert (writeChunkLength == tessaline::wide::antiAliasChunkLength, "one chunk length for both kernels");
    CoefficientSet sets[writeChunkLength + 1];
    std::uint8_t setOf[writeChunkLength];
    static_assert (writeChunkLength < 256, "set numbers are bytes");

    const auto loadLane = [] (CoefficientSet& set, const Zem_BbdLine& line, size_t lane) noexcept
    {
        for (size_t k = 0; k < numSections; ++k)
        {
            set.c[k][0][lane] = line.antiAlias[k].a1;
            set.c[k][1][lane] = line.antiAlias[k].a2;
            set.c[k][2][lane] = line.antiAlias[k].a3;
        }
    };

    size_t numSets = 1;
    loadLane (sets[0], la, 0);
    loadLane (sets[0], lb, 1);
    for (size_t i = 0; i < n; ++i)
    {
        const bool changeA = cutoffs[i][0] != la.lastAntiAliasCutoff;
        if (changeA)
            la.recomputeAntiAlias (cutoffs[i][0]);
        const bool changeB = cutoffs[i][1] != lb.lastAntiAliasCutoff;
        if (changeB)
            lb.setAntiAliasCutoffSharing (cutoffs[i][1], la);

        if (changeA || changeB)
        {
            loadLane (sets[numSets], la, 0);
            loadLane (sets[numSets], lb, 1);
            ++numSets;
        }
        setOf[i] = (std::uint8_t) (numSets - 1);
    }

    // The pre-filters, the four sections and the DC tracker are a chain of
    // recurrences. Each runs one sample behind the one before it, so the steps of
    // one iteration are independent and the chain's latency is paid once per
    // sample rather than summed. Bit-identical to writeValue sample by sample.
    alignas (16) float stage[numSections + 2][writeChunkLength][2];

    __m128d s1[numSections], s2[numSections];
    for (size_t k = 0; k < numSections; ++k)
    {
        s1[k] = pairOf (la.antiAlias[k].s1, lb.antiAlias[k].s1);
        s2[k] = pairOf (la.antiAlias[k].s2, lb.antiAlias[k].s2);
    }

    OnePolePair pre1 (la.preLow1, lb.preLow1), pre2 (la.preLow2, lb.preLow2), dc (la.dcTracker, lb.dcTracker);
    const __m128d guard = _mm_set1_pd (numerics::svfDenormalGuard);
    EnvelopePair envelope (envelopes);

    const auto section = [&] (size_t k, std::ptrdiff_t j) noexcept
    {
        const auto& c = sets[setOf[j]].c[k];
        const __m128d a1 = _mm_load_pd (c[0]);
        const __m128d a2 = _mm_load_pd (c[1]);
        const __m128d a3 = _mm_load_pd (c[2]);
        const __m128d in = _mm_cvtps_pd (loadPair (stage[k + 1][j]));
        const __m128d e = _mm_sub_pd (in, s2[k]);
        const __m128d band = _mm_add_pd (_mm_mul_pd (a1, s1[k]), _mm_mul_pd (a2, e));
        __m128d low = _mm_add_pd (_mm_add_pd (s2[k], _mm_mul_pd (a2, s1[k])), _mm_mul_pd (a3, e));
        const __m128d n1 = _mm_sub_pd (_mm_add_pd (band, band), s1[k]);
        const __m128d n2 = _mm_sub_pd (_mm_add_pd (low, low), s2[k]);
        low = _mm_sub_pd (_mm_add_pd (low, guard), guard);
        s1[k] = _mm_sub_pd (_mm_add_pd (n1, guard), guard);
        s2[k] = _mm_sub_pd (_mm_add_pd (n2, guard), guard);
        const __m128 out = _mm_cvtpd_ps (low);
        if (k + 1 < numSections)
            storePair (stage[k + 2][j], out);
        else
            storePair (written[j], _mm_sub_ps (out, dc.lowpass (out)));
    };

    const auto count = (std::ptrdiff_t) n;
    const auto step = [&] (std::ptrdiff_t i) noexcept
    {
        if (i < count)
        {
            storePair (stage[0][i], pre1.lowpass (loadPair (feeds[i])));
            envelope.step (loadPair (envelopeInputs[i]));
        }
        if (const auto j = i - 1; j >= 0 && j < count)
            storePair (stage[1][j], pre2.lowpass (loadPair (stage[0][j])));
        for (size_t k = 0; k < numSections; ++k)
            if (const auto j = i - 2 - (std::ptrdiff_t) k; j >= 0 && j < count)
                section (k, j);
    };

    // Iterations where every stage has a sample can run two sections per 256-bit
    // vector; the first and last few run stage by stage.
    constexpr std::ptrdiff_t fullFrom = (std::ptrdiff_t) numSections + 1;
    const std::ptrdiff_t fullTo = count;
    const std::ptrdiff_t end = count + (std::ptrdiff_t) numSections + 1;
    std::ptrdiff_t i = 0;
    if (fullTo > fullFrom && tessaline::wide::isAvailable())
    {
        for (; i < fullFrom; ++i)
            step (i);

        tessaline::wide::AntiAliasChain chain {};
        const auto keepOnePole = [] (tessaline::wide::OnePoleLanes& lanes, const OnePolePair& filter) noexcept
        {
            storePair (lanes.g, filter.g);
            storePair (lanes.G, filter.G);
            storePair (lanes.s, filter.s);
        };
        keepOnePole (chain.pre1, pre1);
        keepOnePole (chain.pre2, pre2);
        keepOnePole (chain.dc, dc);
        for (size_t k = 0; k < numSections; ++k)
        {
            _mm_storeu_pd (chain.s1[k], s1[k]);
            _mm_storeu_pd (chain.s2[k], s2[k]);
        }
        chain.guard = numerics::svfDenormalGuard;
        envelope.store (envelopes);

        tessaline::wide::runAntiAliasChain (chain, sets, setOf, feeds, stage, written, envelopes, envelopeInputs, fullFrom, fullTo);

        envelope = EnvelopePair (envelopes);
        pre1.s = loadPair (chain.pre1.s);
        pre2.s = loadPair (chain.pre2.s);
        dc.s = loadPair (chain.dc.s);
        for (size_t k = 0; k < numSections; ++k)
        {
            s1[k] = _mm_loadu_pd (chain.s1[k]);
            s2[k] = _mm_loadu_pd (chain.s2[k]);
        }
        i = fullTo;
    }

    for (; i < end; ++i)
        step (i);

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
    envelope.store (envelopes);
}

void Zem_BbdLine::updateDelaysPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*delayMs)[2],
                                    float (*cutoffs)[2], float (*delayTargets)[2], size_t n) noexcept
{
    // Lanes: line a, line b of sample i, then of sample i + 1. Everything here
    // depends on the request alone; the delay smoother steps in readStepsPair.
    const __m128 minDelay = _mm_set1_ps (0.1f);
    const __m128 maxDelay = twice (la.maxDelayMs, lb.maxDelayMs);
    const __m128 twiceStages = twice ((float) (2 * la.stages), (float) (2 * lb.stages));
    const __m128 invRate = twice (la.invSampleRate, lb.invSampleRate);
    const __m128d rate = pairOf (la.sampleRate, lb.sampleRate);
    const __m128 halfBase = _mm_mul_ps (twice (la.filterBaseHz, lb.filterBaseHz), _mm_set1_ps (0.5f));
    const __m128 rdLanes = twiceMask (la.isRd5106a, lb.isRd5106a);
    const __m128 ceiling = twice (la.ceiling, lb.ceiling);
    const __m128 one = _mm_set1_ps (1.0f);

    __m128 stageStep = pairOf (la.stageStep, lb.stageStep);
    __m128 lastTarget = pairOf (la.delayTarget, lb.delayTarget);

    const auto targetsFor = [&rate] (__m128 d) noexcept
    {
        const __m128d scale = _mm_set1_pd (0.001);
        const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_mul_pd (_mm_cvtps_pd (d), rate), scale));
        const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (d, d)), rate), scale));
        return _mm_movelh_ps (low, high);
    };

    for (size_t i = 0; i < n; i += 2)
    {
        const bool whole = i + 1 < n;
        __m128 d = whole ? _mm_loadu_ps (delayMs[i]) : loadPair (delayMs[i]);
        d = select (_mm_cmpgt_ps (d, minDelay), d, minDelay);
        d = select (_mm_cmpgt_ps (d, maxDelay), maxDelay, d);

        const __m128 stageRate = _mm_div_ps (twiceStages, _mm_mul_ps (d, _mm_set1_ps (0.001f)));
        const __m128 steps = _mm_mul_ps (invRate, stageRate);
        stageStep = whole ? _mm_movehl_ps (steps, steps) : steps;
        const __m128 targets = targetsFor (d);
        lastTarget = whole ? _mm_movehl_ps (targets, targets) : targets;

        __m128 cutoff = select (rdLanes, _mm_mul_ps (stageRate, _mm_set1_ps (0.16666667f)), _mm_mul_ps (steps, halfBase));
        cutoff = select (_mm_cmplt_ps (cutoff, one), one, select (_mm_cmpgt_ps (cutoff, ceiling), ceiling, cutoff));
        // Zem_SvfLowpass::limitCutoff
        cutoff = select (_mm_cmpge_ps (cutoff, one), select (_mm_cmpgt_ps (cutoff, ceiling), ceiling, cutoff), one);

        if (whole)
        {
            _mm_storeu_ps (cutoffs[i], cutoff);
            _mm_storeu_ps (delayTargets[i], targets);
        }
        else
        {
            storePair (cutoffs[i], cutoff);
            storePair (delayTargets[i], targets);
        }
    }

    if (n > 0)
    {
        la.stageStep = lane0 (stageStep);
        lb.stageStep = lane1 (stageStep);
        la.delayTarget = lane0 (lastTarget);
        lb.delayTarget = lane1 (lastTarget);
        la.delaySmoother.target = la.delayTarget;
        lb.delaySmoother.target = lb.delayTarget;
    }
}

void Zem_BbdLine::readStepsPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*written)[2],
                                 const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept
{
    for (size_t start = 0; start < n; start += readChunkLength)
        readChunkPair (la, lb, written + start, delayTargets + start, wet + start, std::min (readChunkLength, n - start));
}

void Zem_BbdLine::readChunkPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*written)[2],
                                 const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept
{
    // Three passes, each bit-identical to its part of readStep: the delay smoother,
    // buffer reads, writes and dither draws in sample order; then the quantiser, distortion and
    // curve, which depend on nothing but those, two samples of both lines per
    // vector; then the output lowpasses, which carry state from sample to sample.
    // Spare entries let the middle pass finish any count with whole vectors.
    constexpr size_t padded = readChunkLength + 3;
    alignas (32) float fracs[padded][2], reads0[padded][2], reads1[padded][2];
    alignas (32) std::uint32_t draws1[padded][2], draws2[padded][2];
    alignas (32) float shaped[padded][2];

    float* const bufA = la.buffer.data();
    float* const bufB = lb.buffer.data();
    const int lenA = la.bufferLength, lenB = lb.bufferLength;
    int wiA = la.writeIndex, wiB = lb.writeIndex;

    const __m128 lengths = pairOf ((float) lenA, (float) lenB);
    __m128 writePos = pairOf ((float) wiA, (float) wiB);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 zero = _mm_setzero_ps();
    std::uint64_t seedA = la.random.state(), seedB = lb.random.state();
    SmootherPair delaySmoother (la.delaySmoother, lb.delaySmoother);

    for (size_t i = 0; i < n; ++i)
    {
        delaySmoother.target = loadPair (delayTargets[i]);

        // Read before write: the effective delay is delay + 1 samples.
        __m128 pos = _mm_sub_ps (writePos, delaySmoother.next());
        pos = select (_mm_cmplt_ps (pos, zero), _mm_add_ps (pos, lengths), pos);
        const __m128i ip = _mm_cvttps_epi32 (pos);
        storePair (fracs[i], _mm_sub_ps (pos, _mm_cvtepi32_ps (ip)));

        const int ipA = _mm_cvtsi128_si32 (ip), ipB = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (ip, _MM_SHUFFLE (1, 1, 1, 1)));
        reads0[i][0] = bufA[(size_t) wrapIndex (ipA - 1, lenA)];
        reads1[i][0] = bufA[(size_t) wrapIndex (ipA, lenA)];
        reads0[i][1] = bufB[(size_t) wrapIndex (ipB - 1, lenB)];
        reads1[i][1] = bufB[(size_t) wrapIndex (ipB, lenB)];

        // Two draws per line and sample.
        draws1[i][0] = Zem_RandomSource::nextBits (seedA);
        draws1[i][1] = Zem_RandomSource::nextBits (seedB);
        draws2[i][0] = Zem_RandomSource::nextBits (seedA);
        draws2[i][1] = Zem_RandomSource::nextBits (seedB);

        bufA[(size_t) wiA] = written[i][0];
        bufB[(size_t) wiB] = written[i][1];
        if (++wiA >= lenA) wiA = 0;
        if (++wiB >= lenB) wiB = 0;
        writePos = _mm_add_ps (writePos, one);
        writePos = _mm_andnot_ps (_mm_cmpge_ps (writePos, lengths), writePos);
    }

    const bool wide = tessaline::wide::isAvailable();
    const size_t rounded = wide ? (n + 3) & ~size_t (3) : (n + 1) & ~size_t (1);
    for (size_t i = n; i < rounded; ++i)
    {
        storePair (fracs[i], zero);
        storePair (reads0[i], zero);
        storePair (reads1[i], zero);
        draws1[i][0] = draws1[i][1] = draws2[i][0] = draws2[i][1] = 0;
    }

    // Lanes: line a, line b of sample i, then of sample i + 1.
    const __m128 L = twice ((float) la.levels, (float) lb.levels);
    // Dividing by a power of two is multiplying by its reciprocal, which is exact:
    // the same correctly rounded quotient, one multiplication instead of a division.
    const auto isPowerOfTwo = [] (int v) noexcept { return v > 0 && v <= (1 << 30) && (v & (v - 1)) == 0; };
    const bool reciprocalIsExact = isPowerOfTwo (la.levels) && isPowerOfTwo (lb.levels);
    const __m128 inverseL = _mm_div_ps (one, L);
    const __m128 half = _mm_sub_ps (_mm_mul_ps (L, _mm_set1_ps (0.5f)), one);
    const __m128 maxCode = roundHalfUp (half);
    const __m128 minCode = _mm_xor_ps (maxCode, signMask());
    const __m128 k = twice (la.distortion, lb.distortion);
    const __m128 k2 = _mm_mul_ps (k, _mm_set1_ps (0.125f));
    const __m128 k3 = _mm_mul_ps (k, _mm_set1_ps (0.0625f));
    const bool anyVintage = la.vintageCurve || lb.vintageCurve;
    const __m128 vintageLanes = twiceMask (la.vintageCurve, lb.vintageCurve);

    if (wide)
    {
        tessaline::wide::ShapeConstants constants {};
        const auto fill = [&] (size_t lane, const Zem_BbdLine& line) noexcept
        {
            alignas (16) float lanes[4];
            const auto laneOf = [&lanes, lane] (__m128 v) noexcept { _mm_store_ps (lanes, v); return lanes[lane]; };
            constants.levels[lane] = (float) line.levels;
            constants.inverseLevels[lane] = laneOf (inverseL);
            constants.half[lane] = laneOf (half);
            constants.maxCode[lane] = laneOf (maxCode);
            constants.k2[lane] = laneOf (k2);
            constants.k3[lane] = laneOf (k3);
            constants.vintage[lane] = line.vintageCurve;
        };
        fill (0, la);
        fill (1, lb);
        constants.reciprocalIsExact = reciprocalIsExact;
        constants.quantMix = quantMix;
        constants.belowOne = Zem_RandomSource::belowOne;
        tessaline::wide::shapeReads (constants, fracs, reads0, reads1, draws1, draws2, shaped, rounded);
    }

    for (size_t i = 0; i < (wide ? 0 : n); i += 2)
    {
        const __m128 frac = _mm_load_ps (fracs[i]);
        const __m128 value = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, frac), _mm_load_ps (reads0[i])),
                                         _mm_mul_ps (frac, _mm_load_ps (reads1[i])));

        const __m128 r1 = Zem_RandomSource::toFloats (_mm_load_si128 (reinterpret_cast<const __m128i*> (draws1[i])));
        const __m128 r2 = Zem_RandomSource::toFloats (_mm_load_si128 (reinterpret_cast<const __m128i*> (draws2[i])));

        const __m128 spread = _mm_mul_ps (_mm_add_ps (r1, r2), _mm_set1_ps (2.0f));
        const __m128 dither = reciprocalIsExact ? _mm_mul_ps (spread, inverseL) : _mm_div_ps (spread, L);
        __m128 q = roundHalfUp (_mm_mul_ps (_mm_add_ps (value, dither), half));
        q = select (_mm_cmplt_ps (q, minCode), minCode, select (_mm_cmpgt_ps (q, maxCode), maxCode, q));
        const __m128 qv = _mm_div_ps (q, half);
        const __m128 y = _mm_add_ps (_mm_mul_ps (qv, _mm_set1_ps (quantMix)), _mm_mul_ps (value, _mm_set1_ps (1.0f - quantMix)));

        const __m128 yy = _mm_mul_ps (y, y);
        __m128 z = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (y, _mm_mul_ps (yy, k2)), _mm_mul_ps (_mm_mul_ps (yy, y), k3)), _mm_set1_ps (0.5f));

        if (anyVintage)
        {
            __m128 t = _mm_mul_ps (_mm_add_ps (z, one), _mm_set1_ps (7.5f));
            const __m128 fifteen = _mm_set1_ps (15.0f);
            t = select (_mm_cmplt_ps (t, zero), zero, select (_mm_cmpgt_ps (t, fifteen), fifteen, t));
            const __m128 c = _mm_set1_ps (0.8f);
            const __m128 curve = _mm_sub_ps (_mm_mul_ps (_mm_sub_ps (t, _mm_sub_ps (c, _mm_div_ps (c, _mm_add_ps (t, one)))),
                                                         _mm_set1_ps (0.13333334f)),
                                              _mm_set1_ps (0.90588f));
            z = select (vintageLanes, curve, z);
        }

        _mm_store_ps (shaped[i], z);
    }

    OnePolePair post1 (la.postLow1, lb.postLow1), post2 (la.postLow2, lb.postLow2);
    for (size_t i = 0; i < n; ++i)
        storePair (wet[i], post2.lowpass (post1.lowpass (loadPair (shaped[i]))));

    la.writeIndex = wiA;
    lb.writeIndex = wiB;
    la.random.setState (seedA);
    lb.random.setState (seedB);
    delaySmoother.store (la.delaySmoother, lb.delaySmoother);
    post1.store (la.postLow1, lb.postLow1);
    post2.store (la.postLow2, lb.postLow2);
}

#else

void Zem_BbdLine::writeValuesPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                   const float (*feeds)[2], float (*written)[2], tessaline::wide::EnvelopeLanes& envelopes,
                                   const float (*envelopeInputs)[2], size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        la.setAntiAliasCutoff (cutoffs[i][0]);
        lb.setAntiAliasCutoffSharing (cutoffs[i][1], la);
        written[i][0] = la.writeValue (feeds[i][0]);
        written[i][1] = lb.writeValue (feeds[i][1]);
        for (size_t v = 0; v < 2; ++v)
            envelopes.envelope[v] = Zem_InputStage::nextEnvelope (envelopes.envelope[v], envelopeInputs[i][v],
                                                                  envelopes.attack[v], envelopes.release[v]);
    }
}

void Zem_BbdLine::readStepsPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*written)[2],
                                 const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        la.delaySmoother.target = delayTargets[i][0];
        lb.delaySmoother.target = delayTargets[i][1];
        wet[i][0] = la.readStep (written[i][0], la.nextDelay());
        wet[i][1] = lb.readStep (written[i][1], lb.nextDelay());
    }
}

void Zem_BbdLine::updateDelaysPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*delayMs)[2],
                                    float (*cutoffs)[2], float (*delayTargets)[2], size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        cutoffs[i][0] = la.updateDelay (delayMs[i][0]);
        cutoffs[i][1] = lb.updateDelay (delayMs[i][1]);
        delayTargets[i][0] = la.delayTarget;
        delayTargets[i][1] = lb.delayTarget;
    }
}

#endif
