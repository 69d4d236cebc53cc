#pragma once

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

    /** A value in [0, 1), bit-identical to juce::Random::nextFloat for the same seed. */
    float nextFloat() noexcept
    {
        seed = ((seed * 0x5deece66dULL) + 11ULL) & 0xffffffffffffULL;
        const auto bits = (std::uint32_t) (seed >> 16);
        const float result = (float) bits / ((float) std::numeric_limits<std::uint32_t>::max() + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    std::uint64_t seed;
};
