// SPDX-License-Identifier: GPL-3.0-or-later
// Packs a sheet and the files it names into one input of the disc fuzz
// targets (fuzz_input.h), for their seed corpora:
//   disc_fuzz_pack OUT SHEET [FILE | -absent | -size=N]...
// Each FILE becomes a record of its size whose pattern is the whole file
// when it is small, else its first sectors (a repeat of them fills the
// rest); -absent a file that is not there; -size=N N zero bytes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "fuzz_input.h"
#include "temp_folder.h"

namespace {

// Files up to this size are kept whole; of larger ones, this many bytes
// (a few raw sectors) are kept as the pattern.
const size_t WHOLE_MAX = 12 * 1024;
const size_t PATTERN_BYTES = 2 * 2352;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: disc_fuzz_pack OUT SHEET [FILE | -absent | -size=N]...\n");
        return 2;
    }
    SheetInput input;
    input.text = read_text(argv[2]);
    for (int i = 3; i < argc; i++) {
        FakedFile file;
        if (strcmp(argv[i], "-absent") == 0) {
            input.files.push_back(file);
            continue;
        }
        if (strncmp(argv[i], "-size=", 6) == 0) {
            file.size = static_cast<uint32_t>(strtoul(argv[i] + 6, nullptr, 10));
            input.files.push_back(file);
            continue;
        }
        const std::vector<unsigned char> bytes = read_file(argv[i]);
        if (bytes.empty()) {
            fprintf(stderr, "disc_fuzz_pack: cannot read '%s'\n", argv[i]);
            return 1;
        }
        file.size = static_cast<uint32_t>(bytes.size());
        const size_t kept = bytes.size() <= WHOLE_MAX ? bytes.size() : PATTERN_BYTES;
        file.pattern.assign(bytes.begin(), bytes.begin() + std::min(kept, bytes.size()));
        input.files.push_back(file);
    }
    const std::vector<uint8_t> out = encode_sheet_input(input);
    write_file(argv[1], std::vector<unsigned char>(out.begin(), out.end()));
    return 0;
}
