// SPDX-License-Identifier: GPL-3.0-or-later
// The record a converted disc keeps beside its MIX files: which files the
// source was made of (name, size, time of change, SHA-1) and, for every
// movie the scan listed, the command that converts it and the MIX file it
// made (size and SHA-1; none where it made none), and the contact sheet
// drawn of that file; what the scan was told (--min-frames) and the
// sectors it could not read. A rerun reads it to convert only what is
// missing, and the index page is drawn from it; SHA1SUMS beside it lets
// sha1sum check the MIX files.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tammix/scan/scan_table.h"

#define DISC_RECORD_NAME "tammix-record.json"
#define DISC_SUMS_NAME "SHA1SUMS"
// The version of the record's layout; a reader refuses a later one. A
// member added leaves it as it is (a reader ignores what it does not know).
#define DISC_RECORD_FORMAT_VERSION 1

struct RecordedFile {
    std::string name;  // the file's own name, without its folder
    int64_t size = 0;
    int64_t mtime_ns = 0;  // its last change, in nanoseconds since 1970
    std::string sha1;      // "" when not yet worked out
};

// A MIX file's contact sheet, and what drawing it found in the file.
struct RecordedSheet {
    std::string file;  // its name beside the MIX file; "": none drawn
    std::string sha1;  // of the PNG
    uint64_t frames = 0;
    unsigned fps = 0;
    uint8_t sound_byte = 0;  // header byte 39
    uint64_t sound_bytes = 0;
    uint64_t damaged_frames = 0;
};

struct RecordedMovie {
    std::vector<std::string> arguments;  // after "tammix [--cdrom=SOURCE]": MIX file, block, frames, fps[, code]
    uint32_t scan_frames = 0;            // the frames the scan found (arguments[2] may be fewer)
    std::string sound;                   // "mono", "stereo" or "none", as the arguments convert it
    bool channels_guessed = false;       // the chunks fit mono and stereo alike: the sound told
    int64_t mix_size = -1;               // -1: this run made no MIX file for it
    std::string mix_sha1;
    RecordedSheet sheet;  // of the MIX file of mix_sha1
};

struct DiscRecord {
    std::string source_name;            // the image as given, without its folder
    std::vector<RecordedFile> files;    // every file of the image, in the order the source holds them
    std::vector<RecordedMovie> movies;  // in the scan's order
    // What the scan listed the movies with; a record without it (an older
    // one) is scanned again.
    bool scan_known = false;
    uint32_t min_frames = 0;
    std::vector<SectorRun> unreadable;  // the sectors the scan could not read
};

// How many sectors the runs hold.
uint64_t sectors_in(const std::vector<SectorRun>& runs);

// The record as JSON text, ending with '\n'.
std::string record_json(const DiscRecord& record);
// The record read from file; false, with *why, when it cannot be read or
// is not a record this program wrote.
bool read_record(const std::string& file, DiscRecord* record, std::string* why);
// The lines of SHA1SUMS: one "SHA1  NAME" for each movie with a MIX file.
std::string record_sums(const DiscRecord& record);
