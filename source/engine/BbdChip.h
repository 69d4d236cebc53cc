#pragma once

#include <array>

/** One bucket-brigade chip of the catalogue: the numbers the delay line is
    configured from. */
struct Zem_BbdChip
{
    const char* name;
    int stages;
    float minDelayMs;          // carried; the line model does not use it
    float maxDelayMs;          // the line's buffer holds twice this time
    float dynamicRangeDb;      // quantiser levels: 2^(nearest integer of dB / 6.02)
    float nonlinearityPercent; // distortion coefficient k = percent × 0.01
    float filterBaseHz;        // base of the stage-rate-tracking anti-alias cutoff
};

namespace tessaline
{

/** The chip catalogue, constant for the life of the program. */
// clang-format off
inline constexpr std::array<Zem_BbdChip, 9> bbdChipCatalogue { {
    { "MN3002",        512,  0.32f, 25.6f,   70.0f, 0.4f, 12000.0f },
    { "MN3002_CE1",    512,  0.32f, 25.6f,   80.0f, 0.4f, 12000.0f },
    { "MN3005",        4096, 20.8f, 208.42f, 75.0f, 1.0f, 10000.0f },
    { "MN3005_EH7810", 4096, 17.4f, 310.5f,  75.0f, 1.0f, 10000.0f },
    { "MN3007",        1024, 5.12f, 51.2f,   80.0f, 0.5f, 12000.0f },
    { "MN3009",        256,  0.64f, 12.8f,   88.0f, 0.3f, 14000.0f },
    { "RD5106A",       256,  0.17f, 170.0f,  70.0f, 1.5f, 10000.0f },
    { "SAD512",        512,  0.17f, 170.0f,  70.0f, 1.5f, 10000.0f },
    { "SAD1204",       1024, 0.34f, 340.0f,  70.0f, 1.5f, 10000.0f },
} };
// clang-format on

/** The engine always runs the line with this entry; "Circuit Type" does not change it. */
constexpr int bbdChipInUse = 1;

inline const Zem_BbdChip& chipInUse() noexcept { return bbdChipCatalogue[bbdChipInUse]; }

} // namespace tessaline
