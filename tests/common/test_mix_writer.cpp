// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_mix_writer.h"

#include <algorithm>

namespace {

constexpr std::uint32_t BLOCK = 2048;
constexpr std::uint32_t HEADER = 52;

std::uint32_t round_up_blocks(std::uint64_t bytes)
{
    return static_cast<std::uint32_t>((bytes + BLOCK - 1) / BLOCK);
}

bool stereo(const TestMovie& movie)
{
    return (movie.sound_code & 8) != 0;
}

std::uint64_t data_bytes(const std::vector<TestEntry>& index)
{
    std::uint64_t total = 0;
    for (const TestEntry& entry : index) {
        if (entry.kind != 4) {
            total += entry.size;
        }
    }
    return total;
}

}  // namespace

TestMovie stereo_example()
{
    TestMovie m;
    m.sound_code = 11;
    m.frames = {{5000, 2104}, {4000, 0}};
    return m;
}

std::vector<TestEntry> test_mix_index(const TestMovie& movie)
{
    std::vector<TestEntry> index;
    for (const TestFrame& frame : movie.frames) {
        index.push_back({frame.video_bytes, 3});
        if (stereo(movie)) {
            const std::uint16_t half = frame.audio_bytes / 2;
            index.push_back(half ? TestEntry{half, 1} : TestEntry{0, 6});
            index.push_back(half ? TestEntry{half, 2} : TestEntry{0, 7});
        } else {
            index.push_back(frame.audio_bytes ? TestEntry{frame.audio_bytes, 1} : TestEntry{0, 6});
            index.push_back({0, 7});
        }
    }
    const std::uint64_t pieces = data_bytes(index);
    if (pieces % BLOCK != 0) {
        index.push_back({static_cast<std::uint16_t>(BLOCK - pieces % BLOCK), 4});
    }
    index.push_back({0, 5});
    return index;
}

void put_u16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value)
{
    file.at(offset) = static_cast<std::uint8_t>(value);
    file.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value)
{
    put_u16(file, offset, static_cast<std::uint16_t>(value));
    put_u16(file, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void put_entry(std::vector<std::uint8_t>& file, std::size_t number, TestEntry entry)
{
    put_u16(file, HEADER + 4 * number, entry.size);
    put_u16(file, HEADER + 4 * number + 2, entry.kind);
}

std::vector<std::uint8_t> write_test_mix(const TestMovie& movie)
{
    const std::vector<TestEntry> index = test_mix_index(movie);
    const std::uint32_t header_blocks = round_up_blocks(HEADER + 4 * index.size());
    const std::uint32_t data_blocks = round_up_blocks(data_bytes(index));

    std::vector<std::uint8_t> file(std::size_t{BLOCK} * (header_blocks + data_blocks), 0);
    file[0] = 'M';
    file[1] = 'I';
    file[2] = 'X';
    std::copy_n(movie.name.begin(), std::min<std::size_t>(movie.name.size(), 32), file.begin() + 4);
    file[37] = movie.rainbow_blocks;
    file[38] = movie.fps;
    file[39] = static_cast<std::uint8_t>((movie.sound_code & 7) | (stereo(movie) ? 0x80 : 0));
    put_u32(file, 40, header_blocks);
    put_u32(file, 44, data_blocks);
    for (std::size_t i = 0; i < index.size(); i++) {
        put_entry(file, i, index[i]);
    }

    // Pieces: video bytes 0x11.., channel-1 audio 0x41.., channel-2 audio 0x81..
    std::size_t at = std::size_t{BLOCK} * header_blocks;
    for (const TestEntry& entry : index) {
        std::uint8_t base = entry.kind == 3 ? 0x11 : entry.kind == 1 ? 0x41 : 0x81;
        if (entry.kind == 4) {
            break;
        }
        for (std::uint16_t i = 0; i < entry.size; i++) {
            file[at++] = static_cast<std::uint8_t>(base + i % 0x30);
        }
    }
    return file;
}
