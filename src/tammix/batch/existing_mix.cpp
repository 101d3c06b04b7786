// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/existing_mix.h"

#include <string.h>
#include <sys/stat.h>

#include "mix/byte_source.h"
#include "mix/mix_reader.h"

// Examines what stands under an output name: one function runs a plain file through the MIX reader
// and returns the first error, the other asks only whether the name exists.
std::string why_not_a_mix(const std::string& file)
{
    struct stat info;
    mix::FileSource source;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !source.open(file.c_str())) {
        return std::string();
    }
    const mix::MixReadResult result = mix::mix_read(source);
    if (!result.read_ok) {
        return std::string("it cannot be read: ") + strerror(result.read_errno);
    }
    return result.report.valid() ? std::string() : result.report.errors.front();
}

bool name_taken(const std::string& file)
{
    struct stat info;
    // lstat does not follow links, so one whose target is gone still counts.
    return lstat(file.c_str(), &info) == 0;
}
