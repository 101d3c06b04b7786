// SPDX-License-Identifier: GPL-3.0-or-later
// The disc images of a folder and the folders beneath it, each told by
// what it holds as a single source is, and the folder of its own each
// one's movies go into.
#pragma once

#include <string>
#include <vector>

struct CollectionDisc {
    std::string path;       // FOLDER/... as found
    std::string relative;   // beneath FOLDER
    std::string folder;     // its output folder's name
    std::string why;        // "" when it opened; otherwise why it is no disc tammix reads
    bool reported = false;  // the disc library said why on standard error already
};

// Every disc image beneath folder in name order (bytes), without the files
// a sheet among them names (the BINs of a cue sheet, the .img and .sub of
// a CloneCD sheet, the data files of a TOC). Each gets a folder named
// after its image without the extension ("Game (Disc 2).cue": "Game (Disc
// 2)"); where two would get one name, each of them is named after its
// whole path beneath folder instead, '/' written " - ". False with *why
// when folder cannot be read.
bool collection_discs(const std::string& folder, std::vector<CollectionDisc>* discs, std::string* why);
