// SPDX-License-Identifier: GPL-3.0-or-later
// Discs made by the test-disc maker, and runs of the real tammix on them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "movie_model.h"
#include "programs.h"

struct MadeMovie {
    int32_t block;
    int32_t frames;
    std::vector<Frame> content;  // read back from the maker's stream file
};

// Runs the maker in folder with these options and OUT = folder/name, the
// movies' content read back from its stream files; fails the test when it
// does not succeed or places no movie.
std::vector<MadeMovie> make_disc(const TempFolder& folder, const std::string& name,
                                 const std::vector<std::string>& options);

// The lines of a successful run after the disc line.
std::string success_lines(const MadeMovie& movie, bool fps_estimated);
// What a successful run of the movie writes on standard error (not on a
// terminal): at fps (-1: estimated) and sound_mode, the note that pictures
// and sound differ by more than a frame, when a nearer rate exists; else "".
std::string run_notes(const MadeMovie& movie, int fps = -1, int sound_mode = 3);
