#pragma once

#include <array>

namespace tessaline
{

/** Tempo-synchronised LFO divisions: display names ("|"-separated, index order)
    and lengths in quarter-note beats. The triplet lengths are the truncated
    decimals (1.666, not 5/3): they define the synchronised rates exactly. */
constexpr const char* syncDivisionNameList =
    "32x|16x|8x|7x|6x|5x|4x|3x|2x|1/1d|1/1|1/2d|1/2|1/1t|1/4d|1/2t|1/4|1/8d|1/4t|1/8|1/16d|1/8t|1/16|1/32d|1/16t|1/32|1/32t";

constexpr int numSyncDivisions = 27;

constexpr std::array<float, numSyncDivisions> syncDivisionBeats {
    128.0f, 64.0f, 32.0f, 28.0f, 24.0f, 20.0f, 16.0f, 12.0f, 8.0f,
    6.0f, 4.0f, 3.0f, 2.0f, 1.666f, 1.5f, 1.333f, 1.0f, 0.75f,
    0.666f, 0.5f, 0.375f, 0.333f, 0.25f, 0.1875f, 0.1666f, 0.125f, 0.08333f
};

/** Division index for a rate parameter's normalised value: the integer part of
    v × 26. Values far outside [0, 1] (and NaN) give an index outside the list, so
    callers must range-check before using it as a table index. */
constexpr int syncDivisionIndexFor (float normalisedValue) noexcept
{
    const float x = normalisedValue * (float) (numSyncDivisions - 1);
    if (! (x > -1.0f))
        return -1;
    if (x >= 1024.0f)
        return 1024;
    return (int) x;
}

} // namespace tessaline
