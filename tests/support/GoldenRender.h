#pragma once

// The golden-render check shared by the processor and engine golden tests: a render
// is compared bit for bit with its stored fixture (little-endian float32, channels
// interleaved), or written as the new fixture when TESSALINE_REGENERATE_GOLDENS=1
// and the caller says this run may write it (one dispatch target only).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tessaline::test
{
inline void expectMatchesGolden (const std::vector<float>& out, const juce::File& file, const char* name, bool mayRegenerate)
{
    if (mayRegenerate && juce::SystemStats::getEnvironmentVariable ("TESSALINE_REGENERATE_GOLDENS", {}) == "1")
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (out.data(), out.size() * sizeof (float)));
        GTEST_SKIP() << "regenerated " << file.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << "missing fixture " << file.getFullPathName();
    ASSERT_EQ (stored.getSize(), out.size() * sizeof (float));
    const auto* expected = static_cast<const float*> (stored.getData());

    float worst = 0.0f;
    size_t differing = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out[i]));
        worst = std::max (worst, std::abs (out[i] - expected[i]));
        if (std::memcmp (&out[i], &expected[i], sizeof (float)) != 0)
            ++differing;
    }
    // Not a single output bit may change on the machine the fixtures were made on;
    // the count and magnitude tell rounding from a real change.
    EXPECT_EQ (std::memcmp (out.data(), expected, stored.getSize()), 0)
        << name << ": " << differing << " samples differ, largest difference " << worst;
}
} // namespace tessaline::test
