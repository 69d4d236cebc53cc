#pragma once

// The instruction sets the engine's block kernels are compiled for and this
// processor runs, for tests that force each in turn through the SIMD library's
// test hook. Builds without run-time dispatch (TESSALINE_NO_SIMD, a static cross
// build) have one target, the one compiled.

#include "engine/BlockKernels.h"
#include "engine/SimdTargets.h"

#include <hwy/targets.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if ! defined(TESSALINE_NO_SIMD) && ! defined(TESSALINE_SIMD_STATIC)
#define TESSALINE_KERNEL_DISPATCH 1
#endif

namespace tessaline::test
{

struct KernelTarget
{
    std::int64_t target; // 0: whatever the build has
    const char* name;
};

inline std::vector<KernelTarget> kernelTargets()
{
    std::vector<KernelTarget> targets;
#if defined(TESSALINE_KERNEL_DISPATCH)
    for (const auto target : hwy::SupportedAndGeneratedTargets())
        targets.push_back ({ target, hwy::TargetName (target) });
#else
    targets.push_back ({ 0, hwy::TargetName (HWY_STATIC_TARGET) });
#endif
    return targets;
}

/** A parameterised fixture whose parameter (or its member `target`) names the
    instruction set to force for the test's duration. */
template <typename Param>
class ForcedKernelTarget : public ::testing::TestWithParam<Param>
{
protected:
    static const KernelTarget& targetOf (const KernelTarget& t) { return t; }
    template <typename Tuple>
    static const KernelTarget& targetOf (const Tuple& t)
    {
        return std::get<1> (t);
    }

    void SetUp() override
    {
#if defined(TESSALINE_KERNEL_DISPATCH)
        hwy::SetSupportedTargetsForTest (targetOf (this->GetParam()).target);
#endif
    }

    void TearDown() override
    {
#if defined(TESSALINE_KERNEL_DISPATCH)
        hwy::SetSupportedTargetsForTest (0);
#endif
    }
};

} // namespace tessaline::test
