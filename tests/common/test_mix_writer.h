// SPDX-License-Identifier: GPL-3.0-or-later
// A small writer of MIX files for the tests, made from the format's
// description alone (not from the converter's writer), so the reader is
// checked against an independent source of files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestFrame {
    std::uint16_t video_bytes;
    std::uint16_t audio_bytes;  // the frame's audio chunk before any stereo split
};

struct TestMovie {
    std::string name = "MOVIE.MIX";
    std::uint8_t rainbow_blocks = 4;
    std::uint8_t fps = 15;
    std::uint8_t sound_code = 3;  // the converter's sampling-rate code; 8 and up set stereo
    std::vector<TestFrame> frames;
};

struct TestEntry {
    std::uint16_t size;
    std::uint16_t kind;
    bool operator==(const TestEntry& other) const { return size == other.size && kind == other.kind; }
};

// The format's stereo example: code 11, frames of 5000 + 2104 and 4000 + 0
// bytes, with the other fields at their defaults.
TestMovie stereo_example();

// The index entries of the movie, MIX_END included.
std::vector<TestEntry> test_mix_index(const TestMovie& movie);

// The whole file. Video and audio bytes are never zero, so a stray zero
// region or a misplaced piece shows.
std::vector<std::uint8_t> write_test_mix(const TestMovie& movie);

// Little-endian stores into a file image.
void put_u16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);
// Overwrites index entry number (counted from 0) of the file image.
void put_entry(std::vector<std::uint8_t>& file, std::size_t number, TestEntry entry);
