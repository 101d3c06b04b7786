// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the NRG fuzz target's input for the disc of a single-BIN cue
// sheet: the count of sectors before the image's first chunk, then the
// image from that chunk on (fuzz_nrg.cpp).
//   disc_fuzz_nrg_tail OUT CUE BIN
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nrg_image.h"

namespace {

std::vector<unsigned char> read_all(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: disc_fuzz_nrg_tail OUT CUE BIN\n");
        return 2;
    }
    const std::vector<unsigned char> cue = read_all(argv[2]);
    const std::vector<unsigned char> bin = read_all(argv[3]);
    const std::vector<unsigned char> image = nrg_of_cue(std::string(cue.begin(), cue.end()), bin);
    // The sectors: the 150 before sector 0 and the BIN's.
    const size_t sectors = 150 + bin.size() / 2352;
    if (image.empty() || bin.size() % 2352 != 0 || sectors > 0xFFFF || image.size() < sectors * 2352) {
        fprintf(stderr, "disc_fuzz_nrg_tail: %s is no disc of one BIN the NRG writer takes\n", argv[2]);
        return 1;
    }
    FILE* out = fopen(argv[1], "wb");
    const unsigned char count[2] = {static_cast<unsigned char>(sectors), static_cast<unsigned char>(sectors >> 8)};
    const size_t tail = image.size() - sectors * 2352;
    if (out == nullptr || fwrite(count, 1, 2, out) != 2 || fwrite(&image[sectors * 2352], 1, tail, out) != tail ||
        fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
