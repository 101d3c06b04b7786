// The layout of a MIX file, as far as a reader needs it.
#pragma once

#include <cstdint>

namespace mixinfo {

constexpr std::uint64_t MIX_BLOCK_SIZE = 2048;
constexpr std::uint64_t MIX_HEADER_SIZE = 52;
constexpr std::uint64_t MIX_ENTRY_SIZE = 4;
constexpr std::uint64_t MIX_NAME_OFFSET = 4;
constexpr std::uint64_t MIX_NAME_SIZE = 32;

// Byte 39 of the header: bit 7 says stereo, bits 3 to 6 are always 0.
constexpr std::uint8_t MIX_STEREO_BIT = 0x80;
constexpr std::uint8_t MIX_SOUND_UNUSED_BITS = 0x78;

// The kind field of an index entry.
constexpr std::uint16_t MIX_AUDIO_1 = 1;
constexpr std::uint16_t MIX_AUDIO_2 = 2;
constexpr std::uint16_t MIX_VIDEO = 3;
constexpr std::uint16_t MIX_PAD = 4;
constexpr std::uint16_t MIX_END = 5;
constexpr std::uint16_t MIX_NO_AUDIO_1 = 6;
constexpr std::uint16_t MIX_NO_AUDIO_2 = 7;

// The kind's name ("MIX_VIDEO"), or nullptr for a kind that does not exist.
const char* mix_kind_name(std::uint16_t kind);

}  // namespace mixinfo
