// SPDX-License-Identifier: GPL-3.0-or-later
// The copy's two files (the cue sheet and its data file), or its one ISO
// image, written in a folder of their own beside them and moved into place only when they are
// whole and checked. Until then a failure, or the end of the process,
// removes what was written.
#pragma once

#include <string>

struct OutputFiles {
    std::string cue;        // the sheet's name as given; "" for an ISO image alone
    std::string data;       // the data file beside it: same name, .bin or .iso
    std::string folder;     // the temporary folder, "" before it is made
    std::string cue_draft;  // the two files inside it
    std::string data_draft;
};

// Whether OUTPUT names an ISO image (it ends in .iso), written alone.
bool names_iso_image(const std::string& output);

// Names the data file after the sheet; an ISO image named as OUTPUT is
// the copy's one file.
OutputFiles name_output_files(const std::string& output, bool iso);

// The base name of a path, for the sheet's FILE line.
std::string base_name(const std::string& path);

// Makes the temporary folder beside the sheet, removed at exit unless
// output_files_commit has moved its files out. False, with *why.
bool output_files_begin(OutputFiles* files, std::string* why);

// Moves both files into place, the data file first, and removes the
// folder. Without `force` an existing file is not replaced.
bool output_files_commit(OutputFiles* files, bool force, std::string* why);

// Removes the temporary folder and what it holds.
void output_files_abandon(OutputFiles* files);
