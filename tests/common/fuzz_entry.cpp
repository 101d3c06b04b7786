// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry to a target's check: a broken check is a crash, so that
// the fuzzer keeps the input (its reason is printed by the corpus replay).
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_check(data, size).empty()) {
        __builtin_trap();
    }
    return 0;
}
