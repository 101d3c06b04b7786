// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzer's seed files (small sound MIX files) into a folder:
//   mixinfo_make_corpus DIR

#include <cstdio>
#include <string>

#include "test_mix_writer.h"

namespace {

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

TestMovie movie(const char* name, std::uint8_t code, std::vector<TestFrame> frames)
{
    TestMovie m;
    m.name = name;
    m.sound_code = code;
    m.frames = std::move(frames);
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mixinfo_make_corpus DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    // Each seed shows the fuzzer one shape: no frames, mono, stereo with a
    // silent frame, and data that fills its block (no MIX_PAD).
    const bool ok = write_file(dir + "/empty.mix", write_test_mix(movie("E.MIX", 3, {}))) &&
                    write_file(dir + "/mono.mix", write_test_mix(movie("M.MIX", 3, {{3, 2}, {0, 0}}))) &&
                    write_file(dir + "/stereo.mix", write_test_mix(movie("S.MIX", 11, {{2, 8}, {1, 0}, {0, 4}}))) &&
                    write_file(dir + "/no_pad.mix", write_test_mix(movie("N.MIX", 0, {{2000, 48}})));
    return ok ? 0 : 1;
}
