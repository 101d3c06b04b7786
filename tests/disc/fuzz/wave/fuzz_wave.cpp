// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a WAVE file's chunks, as a cue sheet's or a TOC file's
// audio file: its samples must lie inside the file, or it is refused with
// a reason.
#include <sys/stat.h>
#include <unistd.h>

#include "disc/wave_file.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    clear_fuzz_folder();
    const int fd = open_fuzz_file("sound.wav", data, size);
    int64_t start = -1, length = -1;
    std::string why;
    const bool found = find_wave_samples(fd, static_cast<int64_t>(size), &start, &length, &why);
    close(fd);
    if (!found) {
        return why.empty() ? "the file was refused without a reason" : "";
    }
    if (start < 12 || length < 0 || start > static_cast<int64_t>(size) || length > static_cast<int64_t>(size) - start) {
        return "the samples lie outside the file: from byte " + std::to_string(start) + ", " + std::to_string(length) +
               " bytes";
    }
    return "";
}
