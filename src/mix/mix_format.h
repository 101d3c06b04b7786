// SPDX-License-Identifier: GPL-3.0-or-later
// The MIX file: a 52-byte header, an index of 4-byte entries (one for every
// piece of the data area, in order), zero bytes to a block boundary, then
// the pieces and zero bytes to the next block boundary. Little-endian.
// The writer and every reader of the format take its facts from here.
#pragma once

#include <stdint.h>

enum {
    MIX_BLOCK_SIZE = 2048,
    MIX_HEADER_SIZE = 52,
    MIX_ENTRY_SIZE = 4,
};

// Where each field of the header lies.
enum {
    MIX_MAGIC_OFFSET = 0,  // "MIX" and a zero byte
    MIX_MAGIC_SIZE = 4,
    MIX_NAME_OFFSET = 4,  // the output name as typed, zero-filled
    MIX_NAME_SIZE = 32,
    MIX_RESERVED_1_OFFSET = 36,  // one zero byte
    MIX_RAINBOW_OFFSET = 37,     // segments of the first frame's video chunk
    MIX_FPS_OFFSET = 38,
    MIX_SOUND_OFFSET = 39,          // the sound-mode byte, see mix_sound_mode_byte
    MIX_HEADER_BLOCKS_OFFSET = 40,  // 32-bit: blocks of header, index and padding
    MIX_DATA_BLOCKS_OFFSET = 44,    // 32-bit: blocks of the data area
    MIX_RESERVED_2_OFFSET = 48,     // four zero bytes
    MIX_RESERVED_2_SIZE = 4,
};

// The most strips of 16 lines a picture has (header byte 37): 30, the 480
// lines of the console's interlaced screen.
enum { MIX_LARGEST_STRIPS = 30 };

// The kind field of an index entry.
enum MixKind {
    MIX_AUDIO_1 = 1,
    MIX_AUDIO_2 = 2,
    MIX_VIDEO = 3,
    MIX_PAD = 4,
    MIX_END = 5,
    MIX_NO_AUDIO_1 = 6,
    MIX_NO_AUDIO_2 = 7,
};

// The sampling-rate code of the command line: bits 0 to 2 the rate, bit 3
// stereo. Header byte 39 keeps the rate bits and moves the stereo bit to bit
// 7; its bits 3 to 6 are always 0.
enum {
    SOUND_RATE_BITS = 0x07,
    SOUND_STEREO_BIT = 0x08,
    MIX_STEREO_BIT = 0x80,
    MIX_SOUND_UNUSED_BITS = 0x78,
};

inline bool sound_mode_is_stereo(uint8_t sound_mode)
{
    return (sound_mode & SOUND_STEREO_BIT) != 0;
}

// The sampling rate in Hz the command line lists for the rate bits: 1 to 4
// give 3945, 7890, 15780 and 31560; 0 (no sound) and the unlisted 5 to 7
// give 0. It names the code; the sound does not play at it. The sound is
// 4-bit ADPCM: a mono byte holds two samples, a stereo byte (of the chunk,
// both channels together) one sample pair.
inline uint32_t sound_rate_hz(uint8_t sound_mode)
{
    const uint32_t bits = sound_mode & SOUND_RATE_BITS;
    return bits >= 1 && bits <= 4 ? 3945u << (bits - 1) : 0;
}

// The rate the sound chip plays the rate bits at, to the nearest hertz:
// 4,500,000 / 143 Hz for bits 4, halved for each one below (3934, 7867,
// 15734 and 31469 Hz for the listed 3945 to 31560); 0 where sound_rate_hz
// is 0. Every length of sound is counted at this rate, as a player plays
// it. Works on the code and on header byte 39 alike.
inline uint32_t sound_chip_rate_hz(uint8_t sound_mode)
{
    if (sound_rate_hz(sound_mode) == 0) {
        return 0;
    }
    const uint32_t divisor = 143u << (4 - (sound_mode & SOUND_RATE_BITS));
    return (4500000u + divisor / 2) / divisor;
}

inline uint8_t mix_sound_mode_byte(uint8_t sound_mode)
{
    return static_cast<uint8_t>((sound_mode & SOUND_RATE_BITS) |
                                (sound_mode_is_stereo(sound_mode) ? MIX_STEREO_BIT : 0));
}

// The bytes one frame's audio chunk of a bytes puts in the data area. A
// stereo chunk becomes two channel halves of a / 2 bytes each; for a chunk
// that is not whole 4-byte groups that is not always a bytes, and the
// header counts what is written.
inline uint32_t mix_audio_bytes(uint16_t a, bool stereo)
{
    return stereo ? 2u * (a / 2u) : a;
}

// Blocks that `bytes` bytes take, the last one padded with zeros; and the
// zero bytes of that padding. For any unsigned width.
template <typename T> T mix_blocks_for(T bytes)
{
    return bytes / MIX_BLOCK_SIZE + (bytes % MIX_BLOCK_SIZE != 0 ? 1 : 0);
}

template <typename T> T mix_pad_to_block(T bytes)
{
    return bytes % MIX_BLOCK_SIZE == 0 ? 0 : MIX_BLOCK_SIZE - bytes % MIX_BLOCK_SIZE;
}

// The largest stereo chunk that splits inside the 32,767-byte work buffer
// with one channel half right behind it (a + a / 2 <= 32,767). Larger
// chunks are split in pieces of this size, a multiple of 4 so that every
// piece starts a group.
constexpr uint32_t MIX_STEREO_PIECE = 21844;

// Sizes worked out from the size tables before the first byte is written.
struct MixLayout {
    uint32_t total_data;   // bytes of all pieces
    uint32_t index_count;  // entries, MIX_PAD and MIX_END included
    uint32_t header_blocks;
    uint32_t data_blocks;
    uint16_t header_pad;  // zero bytes after the index
    uint16_t data_pad;    // zero bytes after the last piece (MIX_PAD's size)
};
