// SPDX-License-Identifier: GPL-3.0-or-later
// What the index page of an output folder shows: every disc with its
// movies, each movie's facts, its contact sheet and its warnings. Plain
// text throughout (names as the user's files hold them); the page writer
// escapes and encodes them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct IndexMovie {
    std::string mix_file;    // its name in the disc's folder: "MOVIE1.MIX"
    std::string sheet_file;  // its contact sheet's name there; empty: none
    uint32_t block = 0;
    uint32_t frames = 0;
    unsigned fps = 0;
    std::string sound;     // "mono 31.5 kHz"
    std::string duration;  // "1:02.50"
    std::vector<std::string> warnings;
};

struct IndexDisc {
    std::string name;    // the disc image's name, as shown
    std::string folder;  // its folder, from the page's: "Game (Disc 1)"; empty: the page's own
    std::vector<IndexMovie> movies;
    std::vector<std::string> warnings;  // the disc's own: damaged sectors ...
};

struct IndexRecord {
    std::string title;
    std::vector<IndexDisc> discs;
};
