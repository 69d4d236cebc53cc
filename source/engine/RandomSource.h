#pragma once

#include "engine/SimdPair.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>

/** The same 48-bit linear congruential sequence and float mapping as
    juce::Random::nextFloat, inline so the per-sample dither costs no call.
    Seeded randomly when constructed, like juce::Random; setSeed makes a run
    reproducible (tests, offline renders). */
class Zem_RandomSource
{
public:
    Zem_RandomSource() : seed ((std::uint64_t) juce::Random().getSeed()) {}

    void setSeed (juce::int64 newSeed) noexcept { seed = (std::uint64_t) newSeed; }
    juce::int64 getSeed() const noexcept { return (juce::int64) seed; }

    /** What a draw that rounds to exactly 1 becomes, as in juce::Random::nextFloat. */
    static constexpr float belowOne = 1.0f - std::numeric_limits<float>::epsilon();

    /** A value in [0, 1), bit-identical to juce::Random::nextFloat for the same seed. */
    float nextFloat() noexcept { return toFloat (nextBits (seed)); }

    /** The generator split in two, for callers that step the state themselves
        (several sequences side by side): nextBits advances a state and returns the
        32 bits a draw uses; toFloat maps them to [0, 1). */
    static std::uint32_t nextBits (std::uint64_t& state) noexcept
    {
        state = ((state * 0x5deece66dULL) + 11ULL) & 0xffffffffffffULL;
        return (std::uint32_t) (state >> 16);
    }

    static float toFloat (std::uint32_t bits) noexcept
    {
        const float result = (float) bits / ((float) std::numeric_limits<std::uint32_t>::max() + 1.0f);
        return result == 1.0f ? belowOne : result;
    }

#if defined(TESSALINE_SIMD_PAIR)
    /** toFloat on four lanes of bits at once. Each lane is converted as its high
        and low 16 bits (both exact in single precision); their sum is then rounded
        once, which is the direct conversion of the 32-bit value. */
    static __m128 toFloats (__m128i bits) noexcept
    {
        const __m128 high = _mm_cvtepi32_ps (_mm_srli_epi32 (bits, 16));
        const __m128 low = _mm_cvtepi32_ps (_mm_and_si128 (bits, _mm_set1_epi32 (0xffff)));
        const __m128 value = _mm_add_ps (_mm_mul_ps (high, _mm_set1_ps (65536.0f)), low);
        const __m128 result = _mm_mul_ps (value, _mm_set1_ps (1.0f / 4294967296.0f));   // exact: a power of two
        const __m128 isOne = _mm_cmpeq_ps (result, _mm_set1_ps (1.0f));
        const __m128 below = _mm_set1_ps (belowOne);
        return _mm_or_ps (_mm_and_ps (isOne, below), _mm_andnot_ps (isOne, result));
    }
#endif

    std::uint64_t state() const noexcept { return seed; }
    void setState (std::uint64_t newState) noexcept { seed = newState; }

private:
    std::uint64_t seed;
};
