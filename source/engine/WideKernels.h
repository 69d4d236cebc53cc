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

} // namespace tessaline::wide
