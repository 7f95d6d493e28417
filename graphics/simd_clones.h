// Pixel loops are written once, plainly, and compiled for the baseline and
// for AVX2; the loader picks the variant the processor runs best.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TV_SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TV_SIMD_CLONES
#endif
