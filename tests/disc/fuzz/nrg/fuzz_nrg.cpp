// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a Nero image's chunks and footer (the footer's offset, the
// chain of chunks, CUEX, DAOX and the rest) opened by the NRG reader and
// its sectors read. An image is mostly sectors, too many bytes for the
// fuzzer, so the input is what follows them: a sector count (2 bytes,
// little-endian) and the image from its first chunk on. The file holds
// that many sectors of zeros, as a hole, then the rest of the input.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "disc/nrg/nrg_source.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "source_check.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    clear_fuzz_folder();
    if (size < 2) {
        return "";
    }
    const off_t hole = static_cast<off_t>(data[0] | data[1] << 8) * 2352;
    const std::string path = write_fuzz_file("disc.nrg", data, 0);
    const int out = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    size_t done = 0;
    const bool written = out >= 0 && ftruncate(out, hole) == 0;
    while (written && done < size - 2) {
        const ssize_t put = pwrite(out, data + 2 + done, size - 2 - done, hole + static_cast<off_t>(done));
        if (put <= 0) {
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (out < 0 || !written || done != size - 2 || close(out) != 0) {
        abort();  // the folder cannot take the file: the input would not be tried as given
    }
    std::string why;  // the opener's line, unused: the checks are what is fuzzed
    return check_opened_source(open_nrg_source(path.c_str(), &why));
}
