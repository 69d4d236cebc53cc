#pragma once

// Which instruction sets the SIMD library compiles the block kernels for; read
// before its headers. TESSALINE_NO_SIMD builds the portable form only (plain C++
// over arrays, what processors without vector units run), TESSALINE_SIMD_STATIC
// only the build's baseline (a cross build: no run-time detection, no library
// to link). Scalable vectors (SVE) are left out: their types cannot be held in
// arrays, which the kernels do, and NEON covers those processors.
// The portable target (EMU128: four lanes over arrays) is the fallback on every
// processor. The library swaps it for its one-lane form when built with GCC
// before 12.3, for a compiler fault its tests found in 16-bit integer vectors;
// the kernels hold two voices per vector and use no 16-bit lanes, and the block
// tests prove this target bit for bit, so it is kept.
#ifndef HWY_BROKEN_EMU128
#define HWY_BROKEN_EMU128 0
#endif

#if defined(TESSALINE_NO_SIMD)
#ifndef HWY_COMPILE_ONLY_EMU128
#define HWY_COMPILE_ONLY_EMU128 1
#endif
#elif defined(TESSALINE_SIMD_STATIC)
#ifndef HWY_COMPILE_ONLY_STATIC
#define HWY_COMPILE_ONLY_STATIC 1
#endif
#endif

#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128)
#endif
