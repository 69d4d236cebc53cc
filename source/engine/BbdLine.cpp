/*
 * Implements the bucket-brigade line's preparation and its paired block paths, which run two lines
 * (the two voices) side by side in the lanes of the block kernels. prepare sizes the buffer from
 * the chip's maximum delay, derives the quantiser levels and distortion, and sets every filter.
 * updateDelaysPair produces each sample's anti-alias corner and smoother target. writeValuesPair
 * consumes those corners and produces the written values, and readStepsPair consumes the targets
 * and written values and produces the wet samples. The write and read paths work in slices of at
 * most kernels::sliceLength samples. Each slice copies the lines' filter, smoother and dither
 * states into local lane structures and writes them back afterwards, so a block leaves each line
 * where the per-sample calls would.
 */
#include "engine/BbdLine.h"
#include "engine/InputStage.h"

#include <algorithm>
#include <cstring>

using namespace tessaline;

namespace
{
// Twice the maximum delay in samples, truncated toward zero. For the chip in use (25.6 ms) at
// 48000 Hz: 51.2 × 48 = 2457.6, giving 2457 entries.
int bufferLengthFor (float maxDelayMs, double sampleRate) noexcept
{
    const float twiceMax = 2.0f * maxDelayMs; // doubled in single precision
    return (int) ((double) twiceMax * sampleRate * 0.001);
}
} // namespace

void Zem_BbdLine::reserve (double maxSampleRate)
{
    // Sized from the chip in use, so a later prepare with a chip of longer maxDelayMs may still
    // allocate. A length below zero clamps to an empty reservation.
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
    // Any limited corner is at least 1, so -1 forces setDelayTime below to recompute the sections.
    lastAntiAliasCutoff = -1.0f;

    bufferLength = bufferLengthFor (chip.maxDelayMs, newSampleRate);
    // assign keeps the existing capacity and refills with silence, so it allocates only when the
    // length exceeds what reserve made room for.
    buffer.assign ((size_t) std::max (0, bufferLength), 0.0f); // no allocation within the reserve
    writeIndex = 0;

    // Bits from dynamic range at about 6.02 dB per bit, rounded ties-to-even. For example, 80 dB
    // gives 13.29, so 13 bits and 8192 levels; 70 dB gives 11.63, so 12 bits and 4096 levels.
    levels = 1 << (int) numerics::roundTiesToEven ((double) (chip.dynamicRangeDb / 6.02f));

    filterBaseHz = chip.filterBaseHz;
    maxDelayMs = chip.maxDelayMs;
    stages = chip.stages;
    distortion = chip.nonlinearityPercent * 0.01f;
    // Chosen by name, not by a catalogue field. It reaches the delay update through delayShape's
    // rd5106a flag.
    isRd5106a = std::strcmp (chip.name, "RD5106A") == 0;

    // A cycle of 0.01 × rate samples is 10 ms. Resetting current to 0 makes the working delay
    // glide up from zero toward the target that setDelayTime sets next.
    delaySmoother.setSamplesPerCycle (0.01 * newSampleRate);
    delaySmoother.current = 0.0f;

    // Sets the stage step, the smoother target and the real anti-alias corner for this chip and
    // rate.
    setDelayTime (5.0f);

    // These five one-pole corners are fixed and do not depend on the chip. Their states are not
    // cleared here.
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
    // The tangent depends on corner and rate only; the sections differ just in Q.
    const double g = Zem_SvfLowpass::tangentFor (limitedCutoff, sampleRate);
    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].setFromTangent (limitedCutoff, g, sectionQ[i]);
}

void Zem_BbdLine::setAntiAliasCutoffSharing (float limitedCutoff, const Zem_BbdLine& other) noexcept
{
    if (limitedCutoff == lastAntiAliasCutoff)
        return;

    // The rate must match as well, because the tangent depends on it. Only coefficients are
    // copied; the integrator states s1 and s2 stay each line's own.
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

void Zem_BbdLine::writeValuesPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                   kernels::InputChain& input, const float (*levelled)[2], float (*drys)[2],
                                   float (*written)[2], kernels::EnvelopeLanes& envelopes, size_t n) noexcept
{
    // Slicing bounds every chunk so writeChunkPair's fixed-size stack arrays suffice.
    for (size_t start = 0; start < n; start += kernels::sliceLength)
        writeChunkPair (la, lb, cutoffs + start, input, levelled + start, drys + start, written + start, envelopes,
                        std::min (kernels::sliceLength, n - start));
}

void Zem_BbdLine::writeChunkPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*cutoffs)[2],
                                  kernels::InputChain& input, const float (*levelled)[2], float (*drys)[2],
                                  float (*written)[2], kernels::EnvelopeLanes& envelopes, size_t n) noexcept
{
    constexpr size_t numSections = 4;

    // The anti-alias coefficients in force at each sample: a new set only where a
    // corner changes (a1, a2, a3 per section, per lane).
    kernels::AntiAliasCoefficients sets[kernels::sliceLength + 1];
    std::uint8_t setOf[kernels::sliceLength];
    static_assert (kernels::sliceLength < 256, "set numbers are bytes");

    const auto loadLane = [] (kernels::AntiAliasCoefficients& set, const Zem_BbdLine& line, size_t lane) noexcept {
        for (size_t k = 0; k < numSections; ++k)
        {
            set.c[k][0][lane] = line.antiAlias[k].a1;
            set.c[k][1][lane] = line.antiAlias[k].a2;
            set.c[k][2][lane] = line.antiAlias[k].a3;
        }
    };

    size_t numSets = 1;
    // Set 0 holds the coefficients in force when the chunk begins.
    loadLane (sets[0], la, 0);
    loadLane (sets[0], lb, 1);
    for (size_t i = 0; i < n; ++i)
    {
        // Line a is updated first so that line b can copy a's freshly computed coefficients when
        // both move to the same corner.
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
        // Index of the coefficient set the kernel applies at sample i; the static_assert
        // guarantees it fits in a byte.
        setOf[i] = (std::uint8_t) (numSets - 1);
    }

    kernels::WriteChain chain {};
    const auto keepOnePole = [] (kernels::OnePoleLanes& lanes, const Zem_OnePole& a, const Zem_OnePole& b) noexcept {
        // Copies coefficients g, G and state s into the lanes; only the states come back after the
        // kernel.
        lanes = { { a.g, b.g }, { a.G, b.G }, { a.s, b.s } };
    };
    keepOnePole (chain.pre1, la.preLow1, lb.preLow1);
    keepOnePole (chain.pre2, la.preLow2, lb.preLow2);
    keepOnePole (chain.dc, la.dcTracker, lb.dcTracker);
    for (size_t k = 0; k < numSections; ++k)
    {
        chain.s1[k][0] = la.antiAlias[k].s1;
        chain.s1[k][1] = lb.antiAlias[k].s1;
        chain.s2[k][0] = la.antiAlias[k].s2;
        chain.s2[k][1] = lb.antiAlias[k].s2;
    }

    // The input chain, the level envelopes and the lines' filters all advance inside this one
    // kernel call.
    kernels::runWriteChain (input, chain, sets, setOf, levelled, drys, written, envelopes, n);

    la.preLow1.s = chain.pre1.s[0];
    lb.preLow1.s = chain.pre1.s[1];
    la.preLow2.s = chain.pre2.s[0];
    lb.preLow2.s = chain.pre2.s[1];
    la.dcTracker.s = chain.dc.s[0];
    lb.dcTracker.s = chain.dc.s[1];
    for (size_t k = 0; k < numSections; ++k)
    {
        la.antiAlias[k].s1 = chain.s1[k][0];
        lb.antiAlias[k].s1 = chain.s1[k][1];
        la.antiAlias[k].s2 = chain.s2[k][0];
        lb.antiAlias[k].s2 = chain.s2[k][1];
    }
}

void Zem_BbdLine::updateDelaysPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*delayMs)[2],
                                    float (*cutoffs)[2], float (*delayTargets)[2], size_t n) noexcept
{
    // Guards the reads of delayTargets[n - 1] below.
    if (n == 0)
        return;

    kernels::DelayLanes constants {};
    const Zem_BbdLine* lines[] = { &la, &lb };
    for (size_t v = 0; v < 2; ++v)
    {
        const auto shape = lines[v]->delayShape();
        constants.maxDelayMs[v] = shape.maxDelayMs;
        constants.twiceStages[v] = shape.twiceStages;
        constants.invSampleRate[v] = shape.invSampleRate;
        constants.halfBase[v] = shape.halfBase;
        constants.ceiling[v] = shape.ceiling;
        constants.sampleRate[v] = shape.sampleRate;
        constants.rd5106a[v] = shape.rd5106a;
    }

    float lastStageStep[2];
    kernels::updateDelays (constants, delayMs, cutoffs, delayTargets, lastStageStep, n);

    // Leaves each line with its last sample's stage step and target, as n calls of updateDelay
    // would.
    la.stageStep = lastStageStep[0];
    lb.stageStep = lastStageStep[1];
    la.delayTarget = delayTargets[n - 1][0];
    lb.delayTarget = delayTargets[n - 1][1];
    la.delaySmoother.target = la.delayTarget;
    lb.delaySmoother.target = lb.delayTarget;
}

void Zem_BbdLine::readStepsPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*written)[2],
                                 const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept
{
    for (size_t start = 0; start < n; start += kernels::sliceLength)
        readChunkPair (la, lb, written + start, delayTargets + start, wet + start, std::min (kernels::sliceLength, n - start));
}

void Zem_BbdLine::readChunkPair (Zem_BbdLine& la, Zem_BbdLine& lb, const float (*written)[2],
                                 const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept
{
    // Passes, each bit-identical to its part of readStep: the delay smoothers,
    // write positions and dither draws in sample order; the read positions,
    // several samples per vector; the buffer reads and writes in sample order;
    // then the quantiser, distortion and curve, which depend on nothing but
    // those, several samples per vector, with the output lowpasses, which carry
    // state from sample to sample. Spare entries let the vector passes finish any
    // count with whole vectors.
    constexpr size_t padded = kernels::sliceLength;
    alignas (64) float delays[padded][2], fracs[padded][2], reads0[padded][2], reads1[padded][2];
    alignas (64) std::int32_t writeAts[padded][2], index0[padded][2], index1[padded][2];
    alignas (64) std::uint32_t draws1[padded][2], draws2[padded][2];

    // Each line's state in locals for the pass, so its recurrences (the smoother,
    // the dither sequence) stay in registers.
    Zem_BbdLine* lines[] = { &la, &lb };
    struct Reader
    {
        int length, writeAt;
        std::uint64_t seed;
        Zem_Smoother smoother;
    };
    // The smoother and the dither seed are copied by value and written back once the sequential
    // pass ends.
    Reader ra { la.bufferLength, la.writeIndex, la.random.state(), la.delaySmoother };
    Reader rb { lb.bufferLength, lb.writeIndex, lb.random.state(), lb.delaySmoother };
    // Inlined for both lines, so that each Reader lives in registers.
    // clang-format off
    const auto stepOne = [&] (Reader& r, size_t i, size_t v) __attribute__ ((always_inline))
    // clang-format on
    {
        r.smoother.target = delayTargets[i][v];
        delays[i][v] = r.smoother.next();
        // Two draws per sample in the same order as readStep's two nextBits calls, keeping the
        // sequence identical.
        Zem_RandomSource::nextBitsTwice (r.seed, draws1[i][v], draws2[i][v]);
        writeAts[i][v] = r.writeAt;
        if (++r.writeAt >= r.length)
            r.writeAt = 0;
    };
    for (size_t i = 0; i < n; ++i)
    {
        stepOne (ra, i, 0);
        stepOne (rb, i, 1);
    }
    const Reader* readers[] = { &ra, &rb };
    for (size_t v = 0; v < 2; ++v)
    {
        lines[v]->writeIndex = readers[v]->writeAt;
        lines[v]->random.setState (readers[v]->seed);
        lines[v]->delaySmoother = readers[v]->smoother;
    }

    // Rounds n up to a multiple of paddedMultiple; were it 4, n = 5 would give 8. The extra
    // entries get zero delay and position so the vector pass computes on defined values.
    const size_t rounded = (n + kernels::paddedMultiple - 1) / kernels::paddedMultiple * kernels::paddedMultiple;
    for (size_t i = n; i < rounded; ++i)
        for (size_t v = 0; v < 2; ++v)
        {
            delays[i][v] = 0.0f;
            writeAts[i][v] = 0;
        }
    kernels::readPositions ({ la.bufferLength, lb.bufferLength }, writeAts, delays, fracs, index0, index1, n);

    // Each sample reads before it writes, and sees every earlier sample's write.
    float* const bufferA = la.buffer.data();
    float* const bufferB = lb.buffer.data();
    // Lines a and b use separate buffers, so interleaving them is harmless. Within each line, the
    // two reads must precede the write of the same sample.
    for (size_t i = 0; i < n; ++i)
    {
        reads0[i][0] = bufferA[index0[i][0]];
        reads1[i][0] = bufferA[index1[i][0]];
        bufferA[writeAts[i][0]] = written[i][0];
        reads0[i][1] = bufferB[index0[i][1]];
        reads1[i][1] = bufferB[index1[i][1]];
        bufferB[writeAts[i][1]] = written[i][1];
    }

    // The read loop fills only n entries, so the padding reads and draws are zeroed here for the
    // shaping pass.
    for (size_t i = n; i < rounded; ++i)
        for (size_t v = 0; v < 2; ++v)
        {
            reads0[i][v] = reads1[i][v] = 0.0f;
            draws1[i][v] = draws2[i][v] = 0;
        }

    kernels::ShapeLanes constants {};
    for (size_t v = 0; v < 2; ++v)
    {
        const auto k = shapeConstants (lines[v]->levels, lines[v]->distortion, lines[v]->vintageCurve);
        constants.levels[v] = k.levels;
        constants.inverseLevels[v] = k.inverseLevels;
        constants.half[v] = k.half;
        constants.maxCode[v] = k.maxCode;
        constants.k2[v] = k.k2;
        constants.k3[v] = k.k3;
        constants.vintage[v] = k.vintage;
    }
    // One flag serves both lanes, so the exact-reciprocal path is taken only when both lines'
    // level counts are powers of two.
    constants.reciprocalIsExact = levelsReciprocalIsExact (la.levels) && levelsReciprocalIsExact (lb.levels);
    constants.quantMix = quantMix;
    constants.belowOne = Zem_RandomSource::belowOne;
    // The output lowpasses carry state across samples; their states go into the kernel here and
    // return to the lines after it.
    kernels::OnePoleLanes post1 { { la.postLow1.g, lb.postLow1.g }, { la.postLow1.G, lb.postLow1.G }, { la.postLow1.s, lb.postLow1.s } };
    kernels::OnePoleLanes post2 { { la.postLow2.g, lb.postLow2.g }, { la.postLow2.G, lb.postLow2.G }, { la.postLow2.s, lb.postLow2.s } };
    kernels::shapeReads (constants, fracs, reads0, reads1, draws1, draws2, post1, post2, wet, n);
    la.postLow1.s = post1.s[0];
    lb.postLow1.s = post1.s[1];
    la.postLow2.s = post2.s[0];
    lb.postLow2.s = post2.s[1];
}
