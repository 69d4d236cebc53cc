#pragma once

#include "engine/Stages.h"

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
        state = ((state * multiplier) + increment) & mask;
        return (std::uint32_t) (state >> 16);
    }

    /** Two successive nextBits of one state. The second state is formed from the
        first one's predecessor with the squared multiplier and the combined
        increment: the same residues modulo 2^48 (which divides the 2^64 the
        arithmetic wraps at), so the same bits, with one multiply instead of two
        on the state's recurrence. */
    static void nextBitsTwice (std::uint64_t& state, std::uint32_t& bits1, std::uint32_t& bits2) noexcept
    {
        constexpr std::uint64_t multiplier2 = multiplier * multiplier, increment2 = increment * multiplier + increment;
        const std::uint64_t first = ((state * multiplier) + increment) & mask;
        state = ((state * multiplier2) + increment2) & mask;
        bits1 = (std::uint32_t) (first >> 16);
        bits2 = (std::uint32_t) (state >> 16);
    }

    static float toFloat (std::uint32_t bits) noexcept
    {
        return tessaline::stages::unitFloatFromBits (tessaline::lanes::One<float>(), bits, belowOne);
    }

    std::uint64_t state() const noexcept { return seed; }
    void setState (std::uint64_t newState) noexcept { seed = newState; }

private:
    // The 48-bit generator: state × multiplier + increment, modulo 2^48.
    static constexpr std::uint64_t multiplier = 0x5deece66dULL, increment = 11ULL, mask = 0xffffffffffffULL;

    std::uint64_t seed;
};
