// SPDX-License-Identifier: GPL-3.0-or-later
// A hot function built twice, for AVX2 and for any x86-64, the one to run
// chosen when the program starts. GCC makes the two copies and their
// chooser in the file that defines the function; clang 14 (the fuzz build)
// emits the chooser only where the function is called in its own file, so
// a call from another file would not link: there it stays one plain copy.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define CODEC_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CODEC_AVX2_CLONES
#endif
