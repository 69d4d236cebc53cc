#include "engine/WideKernels.h"

#include <atomic>

namespace
{
/** Read once when the library loads, so the audio thread never runs the detection. */
bool detectAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(TESSALINE_NO_SIMD)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

const bool processorHasAvx2 = detectAvx2();
std::atomic<bool> kernelsAllowed { true };
} // namespace

bool tessaline::wide::isAvailable() noexcept
{
    return kernelsCompiled && processorHasAvx2 && kernelsAllowed.load (std::memory_order_relaxed);
}

void tessaline::wide::setAllowed (bool allowed) noexcept
{
    kernelsAllowed.store (allowed, std::memory_order_relaxed);
}
