// SPDX-License-Identifier: GPL-3.0-or-later
// tammix-mkdisc: writes disc images holding Tamsel streams, for tests and
// demos of tammix, and prints where each stream begins.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "disc_layout.h"
#include "image_writers.h"
#include "output_files.h"

namespace {

// One line on standard error, whatever names the message quotes: control
// characters from the command line are shown as '?'.
int fail(std::string message)
{
    for (char& c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    std::fprintf(stderr, "tammix-mkdisc: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const CommandLineEnd end = read_mkdisc_options(argc, argv, options);
    if (!end.run) {
        return end.status;
    }

    std::string error;
    DiscLayout layout;
    if (!layout_disc(options, layout, error)) {
        return fail(error);
    }

    OutputSet set;
    if (!write_image(options, layout, set) || !write_stream_files(options, layout, set)) {
        output_abort(set);
        return fail(set.error);
    }
    if (!output_commit(set)) {
        return fail(set.error);
    }

    for (const Movie& movie : layout.movies) {
        std::printf("block=%lld frames=%zu\n", static_cast<long long>(movie_block(layout, movie)), movie.sizes.size());
    }
    for (const Movie& decoy : layout.decoys) {
        std::printf("decoy=%lld frames=%zu\n", static_cast<long long>(movie_block(layout, decoy)), decoy.sizes.size());
    }
    if (std::fflush(stdout) != 0) {
        return fail("cannot write to standard output");
    }
    return 0;
}
