#pragma once

#include <cstddef>
#include <cstdint>

/** Stateless inner loops of the engine in 256-bit form, eight lanes per operation.
    Each performs per lane exactly the operations of the 128-bit code in the same
    order and precision (no fused multiply-add), so results are bit-identical; they
    only cover more samples per instruction. They live in their own translation
    unit, compiled for AVX2, and are called only when the processor has it. The
    header is kept free of inline code on purpose: nothing compiled for AVX2 may be
    shared with the baseline code. */
namespace tessaline::wide
{

/** True when the processor runs the 256-bit kernels and they are allowed. Any thread. */
bool isAvailable() noexcept;

/** Test hook: false makes isAvailable() report false, so the 128-bit paths run. */
void setAllowed (bool allowed) noexcept;

/** True when this build compiled the kernels (x86-64 with AVX2 code generation). */
extern const bool kernelsCompiled;

/** Per-line constants of the quantiser and shaping, lane a then lane b. */
struct ShapeConstants
{
    float levels[2], inverseLevels[2], half[2], maxCode[2], k2[2], k3[2];
    bool vintage[2];
    bool reciprocalIsExact;
    float quantMix;   // Zem_BbdLine::quantMix
    float belowOne;   // what a draw of exactly 1 becomes (Zem_RandomSource::toFloat)
};

/** The BBD read's quantiser, distortion and curve over interleaved pairs (line a,
    line b per sample): numSamples must be a multiple of 4 and every array must hold
    that many pairs. */
void shapeReads (const ShapeConstants& constants, const float (*fracs)[2], const float (*reads0)[2],
                 const float (*reads1)[2], const std::uint32_t (*draws1)[2], const std::uint32_t (*draws2)[2],
                 float (*shaped)[2], std::size_t numSamples) noexcept;

//==============================================================================
/** The BBD write path's anti-alias chain works on chunks of at most this many samples. */
inline constexpr std::size_t antiAliasChunkLength = 64;

/** One one-pole lowpass per lane (Zem_OnePole's g, G and state). */
struct OnePoleLanes
{
    float g[2], G[2], s[2];
};

/** The state of both lines' write chains: the pre-filters, the four anti-alias
    sections (lane a, lane b) and the DC tracker. */
struct AntiAliasChain
{
    OnePoleLanes pre1, pre2, dc;
    double s1[4][2], s2[4][2];
    double guard;   // numerics::svfDenormalGuard
};

/** The two voices' input-stage level envelopes (Zem_InputStage's envelope,
    attackCoeff and releaseCoeff), lane a then lane b. The write chain follows them
    alongside its own filters: their recurrence is independent of the chain's and
    shorter, so it costs no time there. */
struct EnvelopeLanes
{
    float envelope[2], attack[2], release[2];
};

/** a1, a2, a3 of the four sections, per lane. */
struct AntiAliasCoefficients
{
    alignas (16) double c[4][3][2];
};

/** The skewed write chain's iterations first to last (exclusive) where every stage
    has a sample: iteration i runs the first pre-filter on sample i, the second on
    i - 1, section k on i - 2 - k and the DC tracker with section 3. `stage` holds
    each stage's outputs (stage 0, 1: the pre-filters; k + 2: section k) by sample,
    setOf each sample's coefficient set. Sections 0 and 1, and 2 and 3, share one
    256-bit vector (lane a, lane b of each). Iteration i also steps the envelopes
    with envelopeInputs[i]. */
void runAntiAliasChain (AntiAliasChain& chain, const AntiAliasCoefficients* sets, const std::uint8_t* setOf,
                        const float (*feeds)[2], float (*stage)[antiAliasChunkLength][2], float (*written)[2],
                        EnvelopeLanes& envelopes, const float (*envelopeInputs)[2], std::ptrdiff_t first,
                        std::ptrdiff_t last) noexcept;

} // namespace tessaline::wide
