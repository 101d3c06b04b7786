// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs of the disc-image fuzz targets: one byte string holding a
// sheet's text and the files it names, written into a folder of their own
// before each run of the reader, as the reader finds them on a disc.
//
// The bytes: the sheet's text up to the first NUL byte, then one record per
// file, in the order the sheet names them:
//   size     4 bytes, little-endian: how many bytes the file holds;
//            0xFFFFFFFF for a file that is absent
//   length   2 bytes, little-endian
//   pattern  `length` bytes, repeated from the file's first byte on (up to
//            FAKED_WRITTEN_MAX bytes; zeros after that, and after an empty
//            pattern)
// A record cut short keeps what it has.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

enum : uint32_t { FAKED_ABSENT = 0xFFFFFFFF };

// Bytes of pattern written at most; the rest of a larger file is a hole.
enum { FAKED_WRITTEN_MAX = 1024 * 1024 };

struct FakedFile {
    uint32_t size = FAKED_ABSENT;
    std::vector<uint8_t> pattern;
};

struct SheetInput {
    std::string text;
    std::vector<FakedFile> files;
};

SheetInput decode_sheet_input(const uint8_t* data, size_t size);
std::vector<uint8_t> encode_sheet_input(const SheetInput& input);

// The folder the targets write their files in: made once, under the system's
// temporary folder, and removed at exit.
const std::string& fuzz_folder();

// Removes every file of the fuzz folder, for the next input.
void clear_fuzz_folder();

// Writes `file` as `name` in the fuzz folder (nothing for an absent one).
// The two writers abort when the folder cannot take the file: the input
// would not be tried as given.
void write_faked_file(const std::string& name, const FakedFile& file);

// Writes the bytes as `name` in the fuzz folder and returns its path.
std::string write_fuzz_file(const std::string& name, const uint8_t* data, size_t size);

// The same for a sheet's text.
std::string write_fuzz_text(const std::string& name, const std::string& text);

// Writes the bytes as `name` in the fuzz folder, opened for reading.
int open_fuzz_file(const std::string& name, const uint8_t* data, size_t size);

// True when the sheet's name for a file can be made in the fuzz folder: a
// plain name, no folder, neither "." nor "..". A sheet naming any other
// file is only parsed, so that no input reaches outside the folder.
bool plain_file_name(const std::string& name);
