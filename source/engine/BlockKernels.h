#pragma once

#include <cstddef>
#include <cstdint>

/** The block engine's inner loops for the two voices side by side. Each runs the
    stages of engine/Filters.h, InputStage.h, BbdLine.h and ChorusVoice.h (the same
    templates the per-sample voice instantiates for one lane) over vectors (of at
    most 256 bits) of the widest instruction set the processor offers, chosen at
    run time by the SIMD library. Results are bit-identical to the per-sample
    voice on every target.

    Arrays of pairs are interleaved per sample: [i][0] is voice (or line) a, [i][1]
    voice b. Functions marked "padded" read and write whole vectors: their arrays
    must hold n rounded up to a multiple of paddedMultiple pairs, and the entries
    past n must hold finite values (their results are not used). All functions are
    real-time safe and may be called from any thread. */
namespace tessaline::kernels
{

/** Every pass works on slices of at most this many samples. */
inline constexpr std::size_t sliceLength = 128;

/** Padded arrays hold a multiple of this many pairs. */
inline constexpr std::size_t paddedMultiple = 8;
static_assert (sliceLength % paddedMultiple == 0, "a slice is a whole number of vectors");

/** One one-pole lowpass per lane: Zem_OnePole's g, G and state. */
struct OnePoleLanes
{
    float g[2], G[2], s[2];
};

/** The two voices' input-stage level envelopes: Zem_InputStage's envelope,
    attackCoeff and releaseCoeff. */
struct EnvelopeLanes
{
    float envelope[2], attack[2], release[2];
};

//==============================================================================
/** a1, a2, a3 of the four anti-alias sections, per lane. */
struct AntiAliasCoefficients
{
    double c[4][3][2];
};

/** The input stage's filters of both voices: DC block, gain and rails, band
    limit (the feed) and the dry highpasses. */
struct InputChain
{
    OnePoleLanes dcBlock, bandLimit, dryHigh1, dryHigh2;
    double gain[2];
    float railHigh[2], railLow[2];
    bool railed[2];
};

/** Both lines' write chains: the pre-filters, the four anti-alias sections and
    the DC tracker. */
struct WriteChain
{
    OnePoleLanes pre1, pre2, dc;
    double s1[4][2], s2[4][2];
};

/** The voices' input-stage filters (Zem_InputStage::process after the level) and
    Zem_BbdLine::writeValue for both lines over n <= sliceLength samples, as one
    chain: levelled inputs in; dry values and the values written into the lines
    out. Sample i uses coefficient set sets[setOf[i]]. Alongside, the envelopes
    step with each dry value × 0.287671 (Zem_InputStage::nextEnvelope). Their
    recurrences all overlap the anti-alias sections' longer one. */
void runWriteChain (InputChain& input, WriteChain& chain, const AntiAliasCoefficients* sets, const std::uint8_t* setOf,
                    const float (*levelled)[2], float (*drys)[2], float (*written)[2], EnvelopeLanes& envelopes,
                    std::size_t n) noexcept;

//==============================================================================
/** The BBD reads' positions for both lines (padded): for each sample's write
    index (in [0, length)) and working delay (in [0, length]), the indices of the
    two buffer entries read and the fraction between them (Zem_BbdLine::readAt). */
void readPositions (const std::int32_t (&lengths)[2], const std::int32_t (*writeAts)[2], const float (*delays)[2],
                    float (*fracs)[2], std::int32_t (*index0)[2], std::int32_t (*index1)[2], std::size_t n) noexcept;

/** Per-line constants of the quantiser and shaper (Zem_BbdLine::shapeConstants). */
struct ShapeLanes
{
    float levels[2], inverseLevels[2], half[2], maxCode[2], k2[2], k3[2];
    bool vintage[2];
    bool reciprocalIsExact;
    float quantMix; // Zem_BbdLine::quantMix
    float belowOne; // Zem_RandomSource::belowOne
};

/** The BBD read's interpolation, quantiser, distortion and curve (padded inputs),
    then the two output lowpasses of both lines: the wet values of n samples. */
void shapeReads (const ShapeLanes& constants, const float (*fracs)[2], const float (*reads0)[2],
                 const float (*reads1)[2], const std::uint32_t (*draws1)[2], const std::uint32_t (*draws2)[2],
                 OnePoleLanes& post1, OnePoleLanes& post2, float (*wet)[2], std::size_t n) noexcept;

/** Per-line constants of Zem_BbdLine::updateDelay. */
struct DelayLanes
{
    float maxDelayMs[2], twiceStages[2], invSampleRate[2], halfBase[2], ceiling[2];
    double sampleRate[2];
    bool rd5106a[2];
};

/** Zem_BbdLine::updateDelay for both lines (padded): corners and delay-smoother
    targets per sample; the last sample's stage steps into lastStageStep. */
void updateDelays (const DelayLanes& constants, const float (*delayMs)[2], float (*cutoffs)[2],
                   float (*delayTargets)[2], float (&lastStageStep)[2], std::size_t n) noexcept;

//==============================================================================
/** Eight smoothers (Zem_Smoother), stepped together. */
struct SmootherLanes
{
    float c[8], oneMinusC[8], target[8], current[8];
};

/** n steps of the eight smoothers: values[m][i] holds step i of smoothers 2m and
    2m + 1. Once a step leaves all eight unchanged bit for bit they are fixed
    points (Zem_Smoother::fill) and the rest repeats them. */
void stepSmoothers (SmootherLanes& smoothers, float (*const (&values)[4])[2], std::size_t n) noexcept;

/** The voices' LFO sweep positions from the phases their oscillators render at
    (padded): lane v reads the table starting tableOffsets[v] entries past `tables`,
    of tableLength entries (a power of two), as Zem_QuadratureOsc::tableValue, and
    stores (value + 1) / 2. lastValues gets sample n − 1's table values (the
    oscillators' outputs); n > 0. */
void sweepsFromPhases (const double* tables, const std::int32_t (&tableOffsets)[2], std::int32_t tableLength,
                       const float (*phases)[2], float (*sweeps)[2], double (&lastValues)[2], std::size_t n) noexcept;

/** The voices' per-sample constants of the control step. */
struct ControlLanes
{
    float rangeStart[2], rangeSpan[2], inputGain[2];
    float upperKnee[2], upperLimit[2], upperCurve[2], lowerKnee[2], lowerLimit[2], lowerCurve[2];
    bool softClip[2];
};

/** The control step's stateless part (padded): delay requests from the sweeps and
    depths, and the driven, clipped, levelled inputs (before the DC block). */
void shapeControls (const ControlLanes& constants, const float (*sweeps)[2], const float (*depths)[2],
                    const float (*inputs)[2], const float (*drives)[2], const float (*levels)[2],
                    float (*delayMs)[2], float (*levelled)[2], std::size_t n) noexcept;

/** The voices' output weights and gain (Zem_ChorusVoice::mixOutput). */
struct MixLanes
{
    float weightMix[2], weightDry[2], weightWet[2], outputGain[2];
};

/** Zem_ChorusVoice::mixOutput for both voices (padded), interleaved out. */
void mixOutputs (const MixLanes& constants, const float (*drys)[2], const float (*wets)[2],
                 const float (*makeups)[2], const float (*fades)[2], float (*out)[2], std::size_t n) noexcept;

/** The output stage's blend of one channel: out = (out × mix + dry × (1 − mix))
    × power + dry × (1 − power), per sample, in place. Any n. */
void blendOutput (float* out, const float* dry, const float* mixes, const float* powers, std::size_t n) noexcept;

/** True when every x[i] lies in [−limit, limit] (false for a NaN). Any n. */
bool allWithin (const float* x, std::size_t n, float limit) noexcept;

//==============================================================================
/** The instruction set the kernels run on now (for tests and reports). */
const char* currentTargetName() noexcept;

} // namespace tessaline::kernels
