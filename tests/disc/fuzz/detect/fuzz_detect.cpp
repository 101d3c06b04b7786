// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the content tests of the table of formats, as the opener
// tries them on a file: any bytes are claimed by a format tammix reads, by
// none, or refused with a reason; never by the drive.
#include <unistd.h>

#include "disc/open_source.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    clear_fuzz_folder();
    const int fd = open_fuzz_file("image", data, size);
    std::string why;
    const DiscFormat* format = format_by_content(fd, static_cast<int64_t>(size), &why);
    close(fd);
    if (format != nullptr && (format->open == nullptr || format->evidence == BY_DEVICE)) {
        return "the file was claimed by a format that cannot open it";
    }
    return "";
}
