// The block kernels, compiled once per instruction set by the SIMD library (this
// file includes itself through foreach_target.h) and chosen at run time. Every
// stage is the shared template of engine/Stages.inl; this file only decides the
// lane layout and the order of the steps.

#include "engine/SimdTargets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/BlockKernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "engine/BlockKernels.h"
#include "engine/Numerics.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace tessaline::kernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using namespace hwy::HWY_NAMESPACE;
using tessaline::lanes::RebindTo;

#include "engine/Stages.inl"

/** Two lanes: voice (or line) a and b of one sample. */
using Pair = hn::CappedTag<float, 2>;
using PairD = hn::Rebind<double, Pair>;
/** The widest vectors the kernels use hold 256 bits. Where the processor has
    512-bit vectors, their operations take one of its three vector ports out of
    use while in flight (and may lower the clock): these loops issue many short
    operations (two-lane pairs, recurrences) and are faster on three ports at
    half the width. */
constexpr size_t widestFloats = 8;
static_assert (paddedMultiple % (widestFloats / 2) == 0, "padded arrays hold whole vectors of pairs");
/** Whole vectors of interleaved pairs: several samples of both voices. */
using Wide = hn::CappedTag<float, widestFloats>;
/** As many single-precision lanes as a vector holds doubles. */
using WideD = hn::CappedTag<double, widestFloats / 2>;
using WideF = hn::Rebind<float, WideD>;
static_assert (hn::MaxLanes (Pair()) == 2, "both voices in one vector: no one-lane target");

template <class D>
HWY_INLINE hn::Vec<D> pairOf (D d, const float (&v)[2])
{
    return LoadU (d, v);
}

/** Lanes a, b, a, b … of a vector of interleaved pairs. */
template <class D, typename T>
HWY_INLINE auto twice (D d, const T (&v)[2])
{
    alignas (64) T lanes[4 * paddedMultiple];
    for (size_t i = 0; i < Lanes (d); ++i)
        lanes[i] = v[i & 1];
    return Load (d, lanes);
}

/** The mask of twice: set where the flag is. */
template <class D>
HWY_INLINE auto twiceMask (D d, const bool (&flags)[2])
{
    const float values[2] = { flags[0] ? 1.0f : 0.0f, flags[1] ? 1.0f : 0.0f };
    return Gt (twice (d, values), Zero (d));
}

/** An iteration body of forSkewed is always inlined: a call left out of line
    would take the addresses of the filters' states and keep them in memory for
    the whole loop, adding a store and a load to every recurrence. */
#define TESSALINE_INLINE_STEP __attribute__ ((always_inline))

/** The skewed order of a chain of `depth` recurrences over n samples: iteration i
    runs stage k on sample i − k, so the steps of one iteration are independent and
    the chain's latency is paid once per sample rather than summed. body (i, full)
    runs iteration i; full (a type constant) tells that every stage has a sample,
    otherwise the body asks runs (i, k, n) per stage. */
template <class Body>
HWY_INLINE void forSkewed (std::ptrdiff_t n, std::ptrdiff_t depth, Body&& body)
{
    const std::ptrdiff_t end = n + depth - 1;
    std::ptrdiff_t i = 0;
    for (; i < std::min (depth - 1, end); ++i)
        body (i, std::false_type());
    for (; i < n; ++i)
        body (i, std::true_type());
    for (; i < end; ++i)
        body (i, std::false_type());
}

HWY_INLINE bool runs (std::ptrdiff_t i, std::ptrdiff_t k, std::ptrdiff_t n)
{
    const std::ptrdiff_t j = i - k;
    return j >= 0 && j < n;
}

/** A one-pole lowpass on the two lanes. */
struct OnePole
{
    hn::Vec<Pair> g, G, s;

    explicit OnePole (const OnePoleLanes& lanes)
        : g (pairOf (Pair(), lanes.g)), G (pairOf (Pair(), lanes.G)), s (pairOf (Pair(), lanes.s)) {}

    HWY_INLINE hn::Vec<Pair> lowpass (hn::Vec<Pair> x) { return onePoleLowpass (g, G, s, x); }
    HWY_INLINE hn::Vec<Pair> highpass (hn::Vec<Pair> x) { return Sub (x, lowpass (x)); }
    void store (OnePoleLanes& lanes) const { StoreU (s, Pair(), lanes.s); }
};

/** Four lanes: two pairs side by side. */
using Quad = hn::CappedTag<float, 4>;
static_assert (hn::MaxLanes (Quad()) == 4, "two pairs in one vector");

/** Two one-pole lowpasses on two lanes each: a in lanes 0, 1, b in lanes 2, 3. */
struct OnePoleQuad
{
    hn::Vec<Quad> g, G, s;

    static hn::Vec<Quad> lanesOf (const float (&a)[2], const float (&b)[2])
    {
        return Combine (Quad(), pairOf (Pair(), b), pairOf (Pair(), a));
    }

    OnePoleQuad (const OnePoleLanes& a, const OnePoleLanes& b)
        : g (lanesOf (a.g, b.g)), G (lanesOf (a.G, b.G)), s (lanesOf (a.s, b.s)) {}

    HWY_INLINE hn::Vec<Quad> lowpass (hn::Vec<Quad> x) { return onePoleLowpass (g, G, s, x); }
    void store (OnePoleLanes& a, OnePoleLanes& b) const
    {
        StoreU (LowerHalf (Pair(), s), Pair(), a.s);
        StoreU (UpperHalf (Pair(), s), Pair(), b.s);
    }
};

/** The anti-alias sections' inputs of an iteration, lane 2k + v being section k of
    line v: section k takes section k − 1's output of the iteration before, section 0
    the second pre-filter's (front). That is the last outputs moved up by one
    section with the front in the first, without a trip through memory. */
template <class DW, class V, size_t groups, class VFront>
HWY_INLINE void sectionInputs (DW dw, V (&x)[groups], const V (&outputs)[groups], VFront front)
{
    constexpr size_t step = hn::MaxLanes (DW());
    static_assert (step * groups == 8 && (step == 2 || step == 4), "two or four double lanes");
    if constexpr (step == 2)
    {
        x[0] = front;
        for (size_t g = 1; g < groups; ++g)
            x[g] = outputs[g - 1];
    }
    else
    {
        x[0] = ConcatLowerUpper (dw, outputs[0], Combine (dw, front, front));
        x[1] = ConcatLowerUpper (dw, outputs[1], outputs[0]);
    }
}

/** Eight double lanes (2k + v: section k, line v) from four pairs, pair k read
    from pairs[k]. */
template <class DW>
HWY_INLINE void gatherSections (DW dw, hn::Vec<DW>* out, const double* const (&pairs)[4])
{
    constexpr size_t step = hn::MaxLanes (DW());
    const hn::CappedTag<double, 2> d2;
    if constexpr (step == 2)
    {
        for (size_t g = 0; g < 4; ++g)
            out[g] = LoadU (d2, pairs[g]);
    }
    else
    {
        static_assert (step == 4, "two or four double lanes");
        out[0] = Combine (dw, LoadU (d2, pairs[1]), LoadU (d2, pairs[0]));
        out[1] = Combine (dw, LoadU (d2, pairs[3]), LoadU (d2, pairs[2]));
    }
}

/** The last two lanes (the last section, both lines) of the sections' outputs. */
template <class DF, class V>
HWY_INLINE auto lastPair (DF /*df*/, V v)
{
    constexpr size_t lanes = hn::MaxLanes (DF());
    static_assert (lanes == 2 || lanes == 4, "two or four lanes");
    if constexpr (lanes == 2)
        return v;
    else
        return UpperHalf (hn::Half<DF>(), v);
}

/** The anti-alias sections' two states (section k, line v) as lanes 2k + v of the
    section vectors, and back. */
template <class DW, size_t groups>
HWY_INLINE void loadSectionStates (DW dw, const double (&states)[4][2], hn::Vec<DW> (&lanes)[groups])
{
    constexpr size_t step = hn::MaxLanes (DW());
    alignas (64) double flat[8];
    for (size_t k = 0; k < 4; ++k)
    {
        flat[2 * k] = states[k][0];
        flat[2 * k + 1] = states[k][1];
    }
    for (size_t g = 0; g < groups; ++g)
        lanes[g] = Load (dw, flat + g * step);
}

template <class DW, size_t groups>
HWY_INLINE void storeSectionStates (DW dw, const hn::Vec<DW> (&lanes)[groups], double (&states)[4][2])
{
    constexpr size_t step = hn::MaxLanes (DW());
    alignas (64) double flat[8];
    for (size_t g = 0; g < groups; ++g)
        Store (lanes[g], dw, flat + g * step);
    for (size_t k = 0; k < 4; ++k)
    {
        states[k][0] = flat[2 * k];
        states[k][1] = flat[2 * k + 1];
    }
}

/** Whether stage k has a sample in iteration i; always, in a full iteration. */
template <bool allRun>
HWY_INLINE bool stageRuns (std::ptrdiff_t i, std::ptrdiff_t k, std::ptrdiff_t n)
{
    if constexpr (allRun)
        return true;
    else
        return runs (i, k, n);
}

template <class V, size_t groups>
HWY_INLINE void copyGroups (const V (&from)[groups], V (&to)[groups])
{
    for (size_t g = 0; g < groups; ++g)
        to[g] = from[g];
}

/** The coefficients of each section's sample in iteration i: section k takes set
    setOf[i − firstSection − k]; a section without a sample takes the first set
    (and keeps its state: its active lanes are 0, filled unless allRun). */
template <class DW, size_t groups>
HWY_INLINE void gatherRunningCoefficients (DW dw, const AntiAliasCoefficients* sets, const std::uint8_t* setOf, std::ptrdiff_t i,
                                           std::ptrdiff_t firstSection, std::ptrdiff_t n, bool allRun,
                                           hn::Vec<DW> (&c1)[groups], hn::Vec<DW> (&c2)[groups], hn::Vec<DW> (&c3)[groups],
                                           double (&active)[8])
{
    const double* a1[4];
    const double* a2[4];
    const double* a3[4];
    for (std::ptrdiff_t k = 0; k < 4; ++k)
    {
        const bool on = allRun || runs (i, firstSection + k, n);
        const auto& c = sets[on ? setOf[i - firstSection - k] : 0].c[k];
        a1[k] = c[0];
        a2[k] = c[1];
        a3[k] = c[2];
        if (! allRun)
            active[2 * k] = active[2 * k + 1] = on ? 1.0 : 0.0;
    }
    gatherSections (dw, c1, a1);
    gatherSections (dw, c2, a2);
    gatherSections (dw, c3, a3);
}

/** 1 for the lanes of the sections that have a sample in iteration i, else 0. */
HWY_INLINE void markRunningSections (std::ptrdiff_t i, std::ptrdiff_t firstSection, std::ptrdiff_t n, double (&active)[8])
{
    for (std::ptrdiff_t k = 0; k < 4; ++k)
        active[2 * k] = active[2 * k + 1] = runs (i, firstSection + k, n) ? 1.0 : 0.0;
}

/** One step of the four sections of both lines; a section without a sample
    (active lane 0) keeps its state. Returns the last group's outputs. */
template <bool allRun, class DW, class DWF, size_t groups>
HWY_INLINE hn::Vec<DWF> stepSections (DW dw, DWF dwf, const hn::Vec<DW> (&c1)[groups], const hn::Vec<DW> (&c2)[groups],
                                      const hn::Vec<DW> (&c3)[groups], hn::Vec<DW> (&s1)[groups], hn::Vec<DW> (&s2)[groups],
                                      const hn::Vec<DW> (&x)[groups], hn::Vec<DW> guard, const double (&active)[8],
                                      hn::Vec<DW> (&outputs)[groups])
{
    constexpr size_t step = hn::MaxLanes (DW());
    hn::Vec<DWF> low;
    for (size_t g = 0; g < groups; ++g)
    {
        const auto before1 = s1[g], before2 = s2[g];
        low = DemoteTo (dwf, svfLowpassStep (c1[g], c2[g], c3[g], s1[g], s2[g], x[g], guard));
        if constexpr (! allRun)
        {
            const auto on = Gt (Load (dw, active + g * step), Zero (dw));
            s1[g] = IfThenElse (on, s1[g], before1);
            s2[g] = IfThenElse (on, s2[g], before2);
        }
        outputs[g] = PromoteTo (dw, low);
    }
    return low;
}

//==============================================================================
static void RunWriteChain (InputChain& input, WriteChain& chain, const AntiAliasCoefficients* sets, const std::uint8_t* setOf,
                           const float (*levelled)[2], float (*drys)[2], float (*written)[2], EnvelopeLanes& envelopes,
                           std::size_t count)
{
    // Stages: 0 the DC block, gain and rails, 1 the band limit (the feed), 2 the
    // first dry highpass and the first pre-filter, 3 the second dry highpass (the
    // dry value and the envelope) and the second pre-filter, 4 … 7 the anti-alias
    // sections (the DC tracker runs with the last). The four sections of both lines
    // are eight double lanes, as many vectors as that takes: lane 2k + v is
    // section k of line v.
    constexpr std::ptrdiff_t numSections = 4, first = 4, depth = first + numSections;
    constexpr size_t sectionLanes = 2 * numSections;
    const Pair d;
    const PairD dd;
    const WideD dw;
    const WideF dwf;
    constexpr size_t step = hn::MaxLanes (WideD());
    constexpr size_t groups = sectionLanes / step;
    static_assert (sectionLanes % step == 0, "whole vectors of sections");

    const auto n = (std::ptrdiff_t) count;

    OnePole dcBlock (input.dcBlock), bandLimit (input.bandLimit);
    const auto gain = LoadU (dd, input.gain);
    const auto railHigh = pairOf (d, input.railHigh), railLow = pairOf (d, input.railLow);
    const auto railed = Gt (pairOf (d, { input.railed[0] ? 1.0f : 0.0f, input.railed[1] ? 1.0f : 0.0f }), Zero (d));
    const auto dryScale = Set (d, 0.39726f), envelopeScale = Set (d, 0.287671f);

    // Stages 2 and 3 each run two filters on one sample: dry highpass and
    // pre-filter side by side in one vector of four lanes.
    OnePoleQuad first2 (input.dryHigh1, chain.pre1), second2 (input.dryHigh2, chain.pre2);
    OnePole dc (chain.dc);
    static_assert (numSections == 4 && sectionLanes == 8, "the section helpers take four sections of two lines");
    hn::Vec<WideD> s1[groups], s2[groups];
    loadSectionStates (dw, chain.s1, s1);
    loadSectionStates (dw, chain.s2, s2);
    const auto guard = Set (dw, tessaline::numerics::svfDenormalGuard);

    const auto attack = pairOf (d, envelopes.attack), release = pairOf (d, envelopes.release);
    const auto keepAttack = Sub (Set (dd, 1.0), PromoteTo (dd, attack));
    const auto keepRelease = Sub (Set (dd, 1.0), PromoteTo (dd, release));
    auto envelope = envelopeEntry (pairOf (d, envelopes.envelope));

    // Coefficients: see gatherRunningCoefficients. setOf never decreases, so a slice
    // whose last sample uses the first set uses it throughout: its coefficients are
    // gathered once, not per iteration.
    hn::Vec<WideD> fixed1[groups], fixed2[groups], fixed3[groups];
    {
        const auto& c = sets[0].c;
        const double* const a1[] = { c[0][0], c[1][0], c[2][0], c[3][0] };
        const double* const a2[] = { c[0][1], c[1][1], c[2][1], c[3][1] };
        const double* const a3[] = { c[0][2], c[1][2], c[2][2], c[3][2] };
        gatherSections (dw, fixed1, a1);
        gatherSections (dw, fixed2, a2);
        gatherSections (dw, fixed3, a3);
    }
    const bool oneSet = n == 0 || setOf[n - 1] == 0;

    // The sections' outputs of the last iteration, rounded to single precision as
    // the sections pass samples on, and the second pre-filter's (sectionInputs).
    hn::Vec<WideD> outputs[groups];
    for (auto& o : outputs)
        o = Zero (dw);
    auto preOut = Zero (dd);
    // Stage 1's input (the railed value), stage 2's (the feed) and stage 3's (the
    // first dry highpass's output and the first pre-filter's) for the next iteration.
    auto railedValue = Zero (d), feed = Zero (d);
    auto secondInputs = Zero (Quad());
    const auto iteration = [&] (std::ptrdiff_t i, auto full, auto fixedSet) HWY_ATTR TESSALINE_INLINE_STEP {
        constexpr bool allRun = decltype (full)::value;
        hn::Vec<WideD> x[groups];
        sectionInputs (dw, x, outputs, preOut);

        // Each stage takes the value the stage before it left in the iteration
        // before: the stages run last to first, each before its input is replaced.
        if (stageRuns<allRun> (i, 3, n))
        {
            const auto low = second2.lowpass (secondInputs);
            const auto dry = Mul (LowerHalf (d, Sub (secondInputs, low)), dryScale);
            StoreU (dry, d, drys[i - 3]);
            envelope = envelopeStep (d, envelope, Mul (dry, envelopeScale), attack, release, keepAttack, keepRelease);
            preOut = PromoteTo (dd, UpperHalf (d, low));
        }
        if (stageRuns<allRun> (i, 2, n))
        {
            const auto feedTwice = Combine (Quad(), feed, feed);
            const auto low = first2.lowpass (feedTwice);
            secondInputs = IfThenElse (FirstN (Quad(), 2), Sub (feedTwice, low), low);
        }
        if (stageRuns<allRun> (i, 1, n))
            feed = bandLimit.lowpass (railedValue);
        if (stageRuns<allRun> (i, 0, n))
        {
            const auto sv = LoadU (d, levelled[i]);
            railedValue = gainAndRails (d, railed, gain, railHigh, railLow, Sub (sv, dcBlock.lowpass (sv)));
        }

        alignas (64) double active[sectionLanes];
        hn::Vec<WideD> c1[groups], c2[groups], c3[groups];
        if constexpr (decltype (fixedSet)::value)
        {
            copyGroups (fixed1, c1);
            copyGroups (fixed2, c2);
            copyGroups (fixed3, c3);
            if (! allRun)
                markRunningSections (i, first, n, active);
        }
        else
        {
            gatherRunningCoefficients (dw, sets, setOf, i, first, n, allRun, c1, c2, c3, active);
        }

        const auto low = stepSections<allRun> (dw, dwf, c1, c2, c3, s1, s2, x, guard, active, outputs);

        if (stageRuns<allRun> (i, depth - 1, n))
        {
            const auto out = lastPair (dwf, low); // the last section, both lines
            StoreU (Sub (out, dc.lowpass (out)), d, written[i - (depth - 1)]);
        }
    };
    if (oneSet)
        forSkewed (n, depth, [&] (std::ptrdiff_t i, auto full) HWY_ATTR TESSALINE_INLINE_STEP { iteration (i, full, std::true_type()); });
    else
        forSkewed (n, depth, [&] (std::ptrdiff_t i, auto full) HWY_ATTR TESSALINE_INLINE_STEP { iteration (i, full, std::false_type()); });

    dcBlock.store (input.dcBlock);
    bandLimit.store (input.bandLimit);
    first2.store (input.dryHigh1, chain.pre1);
    second2.store (input.dryHigh2, chain.pre2);
    dc.store (chain.dc);
    StoreU (envelope, d, envelopes.envelope);
    storeSectionStates (dw, s1, chain.s1);
    storeSectionStates (dw, s2, chain.s2);
}

//==============================================================================
static void ShapeReads (const ShapeLanes& k, const float (*fracs)[2], const float (*reads0)[2], const float (*reads1)[2],
                        const std::uint32_t (*draws1)[2], const std::uint32_t (*draws2)[2], OnePoleLanes& post1Lanes,
                        OnePoleLanes& post2Lanes, float (*wet)[2], std::size_t n)
{
    const Wide d;
    const Pair dp;
    const hn::Rebind<std::uint32_t, Wide> du;
    const auto maxCode = twice (d, k.maxCode);
    const ShapeConstants<hn::Vec<Wide>, hn::Mask<Wide>> constants {
        twice (d, k.levels), twice (d, k.inverseLevels), twice (d, k.half), maxCode, Neg (maxCode),
        twice (d, k.k2), twice (d, k.k3), twiceMask (d, k.vintage), k.vintage[0] || k.vintage[1], k.reciprocalIsExact
    };
    OnePole post1 (post1Lanes), post2 (post2Lanes);
    const size_t perVector = Lanes (d) / 2;
    alignas (64) float shaped[paddedMultiple][2];
    for (size_t i = 0; i < n; i += perVector)
    {
        // Several samples' shaping at once, then their output lowpasses in order
        // (which overlap the next vector's shaping).
        const auto z = shapeRead (d, constants, LoadU (d, fracs[i]), LoadU (d, reads0[i]), LoadU (d, reads1[i]),
                                  LoadU (du, draws1[i]), LoadU (du, draws2[i]), k.quantMix, k.belowOne);
        StoreU (z, d, shaped[0]);
        for (size_t j = 0; j < perVector && i + j < n; ++j)
            StoreU (post2.lowpass (post1.lowpass (LoadU (dp, shaped[j]))), dp, wet[i + j]);
    }
    post1.store (post1Lanes);
    post2.store (post2Lanes);
}

static void ReadPositions (const std::int32_t (&lengths)[2], const std::int32_t (*writeAts)[2], const float (*delays)[2],
                           float (*fracs)[2], std::int32_t (*index0)[2], std::int32_t (*index1)[2], std::size_t n)
{
    const Wide d;
    const RebindTo<std::int32_t, Wide> di;
    const auto length = twice (di, lengths);
    const size_t perVector = Lanes (d) / 2;
    for (size_t i = 0; i < n; i += perVector)
    {
        hn::Vec<decltype (di)> i0, i1;
        StoreU (readPosition (d, LoadU (di, writeAts[i]), LoadU (d, delays[i]), length, i0, i1), d, fracs[i]);
        StoreU (i0, di, index0[i]);
        StoreU (i1, di, index1[i]);
    }
}

static void UpdateDelays (const DelayLanes& k, const float (*delayMs)[2], float (*cutoffs)[2], float (*delayTargets)[2],
                          float (&lastStageStep)[2], std::size_t n)
{
    const WideF d;
    const WideD dd;
    const DelayShape<hn::Vec<WideF>, hn::Vec<WideD>, hn::Mask<WideF>> constants {
        twice (d, k.maxDelayMs), twice (d, k.twiceStages), twice (d, k.invSampleRate), twice (d, k.halfBase),
        twice (d, k.ceiling), twice (dd, k.sampleRate), twiceMask (d, k.rd5106a)
    };
    const size_t perVector = Lanes (d) / 2;
    alignas (64) float steps[2 * paddedMultiple];
    for (size_t i = 0; i < n; i += perVector)
    {
        auto stageStep = Zero (d), target = Zero (d);
        StoreU (delayUpdate (d, constants, LoadU (d, delayMs[i]), stageStep, target), d, cutoffs[i]);
        StoreU (target, d, delayTargets[i]);
        if (i + perVector >= n)
        {
            Store (stageStep, d, steps);
            const size_t last = n - 1 - i;
            lastStageStep[0] = steps[2 * last];
            lastStageStep[1] = steps[2 * last + 1];
        }
    }
}

//==============================================================================
static void StepSmoothers (SmootherLanes& s, float (*const (&values)[4])[2], std::size_t n)
{
    // Two vectors of four: lanes 0, 1 into values[0], 2, 3 into values[1]; then
    // values[2] and values[3].
    const hn::CappedTag<float, 4> d;
    const hn::CappedTag<float, 2> dh;
    static_assert (hn::MaxLanes (hn::CappedTag<float, 4>()) == 4, "four smoothers per vector");
    hn::Vec<decltype (d)> c[2], keep[2], target[2], current[2];
    for (size_t g = 0; g < 2; ++g)
    {
        c[g] = LoadU (d, s.c + g * 4);
        keep[g] = LoadU (d, s.oneMinusC + g * 4);
        target[g] = LoadU (d, s.target + g * 4);
        current[g] = LoadU (d, s.current + g * 4);
    }

    const hn::RebindToUnsigned<decltype (d)> du;
    const auto storeStep = [&] (size_t i) HWY_ATTR TESSALINE_INLINE_STEP {
        for (size_t g = 0; g < 2; ++g)
        {
            StoreU (LowerHalf (dh, current[g]), dh, values[2 * g][i]);
            StoreU (UpperHalf (dh, current[g]), dh, values[2 * g + 1][i]);
        }
    };
    size_t i = 0;
    for (bool settled = false; i < n && ! settled; ++i)
    {
        settled = true;
        for (size_t g = 0; g < 2; ++g)
        {
            const auto before = current[g];
            current[g] = smootherStep (c[g], keep[g], target[g], current[g]);
            settled = AllTrue (du, Eq (BitCast (du, before), BitCast (du, current[g]))) && settled;
        }
        storeStep (i);
    }

    // Settled: the rest repeats the last values, whole vectors of pairs at a time.
    const Wide dw;
    constexpr size_t perVector = hn::MaxLanes (Wide()) / 2;
    hn::Vec<Wide> repeated[4];
    for (size_t m = 0; m < 4; ++m)
    {
        alignas (64) float lanes[widestFloats];
        const auto pair = m % 2 == 0 ? LowerHalf (dh, current[m / 2]) : UpperHalf (dh, current[m / 2]);
        for (size_t j = 0; j < perVector; ++j)
            StoreU (pair, dh, lanes + 2 * j);
        repeated[m] = Load (dw, lanes);
    }
    for (; i + perVector <= n; i += perVector)
        for (size_t m = 0; m < 4; ++m)
            StoreU (repeated[m], dw, values[m][i]);
    for (; i < n; ++i)
        storeStep (i);

    for (size_t g = 0; g < 2; ++g)
        StoreU (current[g], d, s.current + g * 4);
}

static void SweepsFromPhases (const double* tables, const std::int32_t (&tableOffsets)[2], std::int32_t tableLength,
                              const float (*phases)[2], float (*sweeps)[2], double (&lastValues)[2], std::size_t n)
{
    // As many pairs per vector as the doubles of the mix take.
    const WideF d;
    const WideD dd;
    const RebindTo<std::int32_t, WideF> di;
    const hn::Rebind<std::int64_t, WideF> dl;
    const auto offsets = twice (di, tableOffsets);
    const size_t perVector = Lanes (d) / 2;
    alignas (64) double values[widestFloats];
    for (size_t i = 0; i < n; i += perVector)
    {
        hn::Vec<decltype (di)> i0, i1;
        const auto frac = tablePosition (d, LoadU (d, phases[i]), tableLength, i0, i1);
        const auto y0 = GatherIndex (dd, tables, PromoteTo (dl, Add (i0, offsets)));
        const auto y1 = GatherIndex (dd, tables, PromoteTo (dl, Add (i1, offsets)));
        const auto value = tableInterpolate (d, frac, y0, y1);
        StoreU (sweepPosition (d, value), d, sweeps[i]);
        if (i + perVector >= n)
        {
            Store (value, dd, values);
            const size_t last = n - 1 - i;
            lastValues[0] = values[2 * last];
            lastValues[1] = values[2 * last + 1];
        }
    }
}

static void ShapeControls (const ControlLanes& k, const float (*sweeps)[2], const float (*depths)[2], const float (*inputs)[2],
                           const float (*drives)[2], const float (*levels)[2], float (*delayMs)[2], float (*levelled)[2],
                           std::size_t n)
{
    const Wide d;
    const auto rangeStart = twice (d, k.rangeStart), rangeSpan = twice (d, k.rangeSpan), inputGain = twice (d, k.inputGain);
    const ClipShape<hn::Vec<Wide>> clip { twice (d, k.upperKnee), twice (d, k.upperLimit), twice (d, k.upperCurve),
                                          twice (d, k.lowerKnee), twice (d, k.lowerLimit), twice (d, k.lowerCurve) };
    const auto softClip = twiceMask (d, k.softClip);
    const size_t perVector = Lanes (d) / 2;
    for (size_t i = 0; i < n; i += perVector)
    {
        StoreU (sweepDelay (d, LoadU (d, depths[i]), rangeStart, rangeSpan, LoadU (d, sweeps[i])), d, delayMs[i]);
        const auto x = Mul (LoadU (d, inputs[i]), inputGain);
        StoreU (Mul (LoadU (d, levels[i]), drivenInput (d, clip, softClip, LoadU (d, drives[i]), x)), d, levelled[i]);
    }
}

static void MixOutputs (const MixLanes& k, const float (*drys)[2], const float (*wets)[2], const float (*makeups)[2],
                        const float (*fades)[2], float (*out)[2], std::size_t n)
{
    const Wide d;
    const auto weightMix = twice (d, k.weightMix), weightDry = twice (d, k.weightDry), weightWet = twice (d, k.weightWet);
    const auto outputGain = twice (d, k.outputGain);
    const size_t perVector = Lanes (d) / 2;
    for (size_t i = 0; i < n; i += perVector)
        StoreU (mixOutput (d, weightMix, weightDry, weightWet, outputGain, LoadU (d, drys[i]), LoadU (d, wets[i]),
                           LoadU (d, makeups[i]), LoadU (d, fades[i])),
                d, out[i]);
}

static void BlendOutput (float* out, const float* dry, const float* mixes, const float* powers, std::size_t n)
{
    const hn::CappedTag<float, widestFloats> d;
    const size_t N = Lanes (d);
    size_t i = 0;
    for (; i + N <= n; i += N)
        StoreU (blendOutput (d, LoadU (d, out + i), LoadU (d, dry + i), LoadU (d, mixes + i), LoadU (d, powers + i)), d, out + i);
    const tessaline::lanes::One<float> one;
    for (; i < n; ++i)
        out[i] = tessaline::stages::blendOutput (one, out[i], dry[i], mixes[i], powers[i]);
}

static bool AllWithin (const float* x, std::size_t n, float limit)
{
    const hn::CappedTag<float, widestFloats> d;
    const size_t N = Lanes (d);
    const auto upper = Set (d, limit), lower = Set (d, -limit);
    size_t i = 0;
    for (; i + N <= n; i += N)
    {
        const auto v = LoadU (d, x + i);
        if (! AllTrue (d, And (Ge (v, lower), Le (v, upper))))
            return false;
    }
    for (; i < n; ++i)
        if (! (x[i] >= -limit && x[i] <= limit))
            return false;
    return true;
}

static const char* TargetName() { return hwy::TargetName (HWY_TARGET); }

} // namespace HWY_NAMESPACE
} // namespace tessaline::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tessaline::kernels
{
HWY_EXPORT (RunWriteChain);
HWY_EXPORT (ShapeReads);
HWY_EXPORT (ReadPositions);
HWY_EXPORT (UpdateDelays);
HWY_EXPORT (StepSmoothers);
HWY_EXPORT (SweepsFromPhases);
HWY_EXPORT (ShapeControls);
HWY_EXPORT (MixOutputs);
HWY_EXPORT (BlendOutput);
HWY_EXPORT (AllWithin);
HWY_EXPORT (TargetName);

void runWriteChain (InputChain& input, WriteChain& chain, const AntiAliasCoefficients* sets, const std::uint8_t* setOf,
                    const float (*levelled)[2], float (*drys)[2], float (*written)[2], EnvelopeLanes& envelopes,
                    std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (RunWriteChain)
    (input, chain, sets, setOf, levelled, drys, written, envelopes, n);
}

void shapeReads (const ShapeLanes& constants, const float (*fracs)[2], const float (*reads0)[2], const float (*reads1)[2],
                 const std::uint32_t (*draws1)[2], const std::uint32_t (*draws2)[2], OnePoleLanes& post1,
                 OnePoleLanes& post2, float (*wet)[2], std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (ShapeReads)
    (constants, fracs, reads0, reads1, draws1, draws2, post1, post2, wet, n);
}

void readPositions (const std::int32_t (&lengths)[2], const std::int32_t (*writeAts)[2], const float (*delays)[2],
                    float (*fracs)[2], std::int32_t (*index0)[2], std::int32_t (*index1)[2], std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (ReadPositions)
    (lengths, writeAts, delays, fracs, index0, index1, n);
}

void updateDelays (const DelayLanes& constants, const float (*delayMs)[2], float (*cutoffs)[2], float (*delayTargets)[2],
                   float (&lastStageStep)[2], std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (UpdateDelays)
    (constants, delayMs, cutoffs, delayTargets, lastStageStep, n);
}

void stepSmoothers (SmootherLanes& smoothers, float (*const (&values)[4])[2], std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (StepSmoothers)
    (smoothers, values, n);
}

void sweepsFromPhases (const double* tables, const std::int32_t (&tableOffsets)[2], std::int32_t tableLength,
                       const float (*phases)[2], float (*sweeps)[2], double (&lastValues)[2], std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (SweepsFromPhases)
    (tables, tableOffsets, tableLength, phases, sweeps, lastValues, n);
}

void shapeControls (const ControlLanes& constants, const float (*sweeps)[2], const float (*depths)[2], const float (*inputs)[2],
                    const float (*drives)[2], const float (*levels)[2], float (*delayMs)[2], float (*levelled)[2],
                    std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (ShapeControls)
    (constants, sweeps, depths, inputs, drives, levels, delayMs, levelled, n);
}

void mixOutputs (const MixLanes& constants, const float (*drys)[2], const float (*wets)[2], const float (*makeups)[2],
                 const float (*fades)[2], float (*out)[2], std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (MixOutputs)
    (constants, drys, wets, makeups, fades, out, n);
}

void blendOutput (float* out, const float* dry, const float* mixes, const float* powers, std::size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (BlendOutput)
    (out, dry, mixes, powers, n);
}

bool allWithin (const float* x, std::size_t n, float limit) noexcept
{
    return HWY_DYNAMIC_DISPATCH (AllWithin) (x, n, limit);
}

const char* currentTargetName() noexcept { return HWY_DYNAMIC_DISPATCH (TargetName)(); }

} // namespace tessaline::kernels
#endif
