// The MIX file: a 52-byte header, an index of 4-byte entries (one for every
// piece of the data area, in order), zero bytes to a block boundary, then
// the pieces and zero bytes to the next block boundary. Little-endian.
#pragma once

#include <stdint.h>

enum {
    MIX_BLOCK_SIZE = 2048,
    MIX_HEADER_SIZE = 52,
    MIX_FILE_NAME_SIZE = 32,
    MIX_ENTRY_SIZE = 4,
};

enum MixKind {
    MIX_AUDIO_1 = 1,
    MIX_AUDIO_2 = 2,
    MIX_VIDEO = 3,
    MIX_PAD = 4,
    MIX_END = 5,
    MIX_NO_AUDIO_1 = 6,
    MIX_NO_AUDIO_2 = 7,
};

// Bit 3 of the sampling-rate code: stereo.
inline bool sound_mode_is_stereo(uint8_t sound_mode)
{
    return (sound_mode & 0x08u) != 0;
}

// Header byte 39: bits 0 to 2 of the code, bit 3 moved to bit 7.
inline uint8_t mix_sound_mode_byte(uint8_t sound_mode)
{
    return static_cast<uint8_t>((sound_mode & 0x07u) | (sound_mode_is_stereo(sound_mode) ? 0x80u : 0u));
}

// The bytes one frame's audio chunk of a bytes puts in the data area. A
// stereo chunk becomes two channel halves of a / 2 bytes each; for a chunk
// that is not whole 4-byte groups that is not always a bytes, and the
// header counts what is written.
inline uint32_t mix_audio_bytes(uint16_t a, bool stereo)
{
    return stereo ? 2u * (a / 2u) : a;
}

// Sizes worked out from the size tables before the first byte is written.
struct MixLayout {
    uint32_t total_data;     // bytes of all pieces
    uint32_t index_count;    // entries, MIX_PAD and MIX_END included
    uint32_t header_blocks;
    uint32_t data_blocks;
    uint16_t header_pad;     // zero bytes after the index
    uint16_t data_pad;       // zero bytes after the last piece (MIX_PAD's size)
};
