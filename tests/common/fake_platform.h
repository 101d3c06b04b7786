// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory platform for the core's tests: files in a map, standard
// output in a string, a disc of numbered sectors, faults on demand.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "base/cd_service.h"
#include "base/sys.h"
#include "exit_called.h"

struct FakeFile {
    std::vector<uint8_t> bytes;
    std::vector<size_t> write_sizes;  // the size of every write, in order
};

struct FakeDisc {
    bool installed = true;
    uint16_t version = 0x020A;
    std::vector<int> media_changed_results;  // consumed in turn; 0 once empty
    int device_status = 0;
    int disk_info = 0;
    int16_t first_track = 1;
    int16_t last_track = 2;
    int32_t leadout = 1000;
    int32_t first_sector = 0;        // sector number of data[0]
    std::vector<uint8_t> data;       // readable sectors, 2048 bytes each
    std::vector<int32_t> reads;      // every sector asked for, in order
    long fail_read_at = -1;          // the Nth read (from 0) fails, whatever its sector
    std::vector<std::string> calls;  // every operation called, in order
};

struct FakePlatform {
    std::string out;
    std::map<std::string, FakeFile> files;
    std::vector<std::string> open_names;  // files open now
    long fail_write_at = -1;              // the Nth write (from 0) fails
    long writes = 0;
    bool short_write = false;  // the failing write stores its first half
    bool fail_close = false;
    std::string fail_close_name;  // with fail_close: only this file's close fails
    bool fail_tables = false;
    std::string short_read_name;     // reads of this file stop short
    std::vector<std::string> notes;  // the notes for the user, each as "pace ..." or "no video ..."
    // sys_output_begin creates a new output, for the data to be placed in
    // it while the stream is read; every offset it was asked for, in order.
    bool place_output = false;
    std::vector<uint32_t> placed_offsets;
    FakeDisc disc;
};

extern FakePlatform fake;

// The six CD-ROM operations over fake.disc, as the run is handed them.
extern const CdService fake_cd_service;

// Runs tammix_main with these arguments after the program name; returns
// the exit status, also when the run ends through sys_exit.
int fake_run(std::vector<std::string> args);

// Clears everything: no files, no output, an empty disc.
void fake_reset();
// Lays stream bytes on the fake disc from sector first_sector on, padded to
// whole sectors with pad_byte.
void fake_disc_lay(int32_t first_sector, const std::vector<uint8_t>& stream, uint8_t pad_byte = 0);
