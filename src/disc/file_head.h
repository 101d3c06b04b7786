// SPDX-License-Identifier: GPL-3.0-or-later
// What the opener reads of a file once, for every format's content test to
// look at: the test of each format says whether the file is one of its.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

enum { FILE_HEAD_SIZE = 4096 };

struct FileHead {
    int fd = -1;  // open for reading, for a test that looks further in
    int64_t size = 0;
    const uint8_t* bytes = nullptr;  // the first FILE_HEAD_SIZE bytes, fewer in a smaller file
    size_t length = 0;
    std::string text;  // the same bytes as text when none of them is NUL; empty otherwise
};
