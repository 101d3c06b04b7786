// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a whole CHD file (header, hunk map, track metadata, hunks of
// every codec) opened by the CHD reader and its sectors read.
#include "disc/chd/chd_source.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "source_check.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    clear_fuzz_folder();
    const std::string path = write_fuzz_file("disc.chd", data, size);
    std::string why;  // the opener's line, unused: the checks are what is fuzzed
    return check_opened_source(open_chd_source(path.c_str(), &why));
}
