// SPDX-License-Identifier: GPL-3.0-or-later
// The CD codecs of CHD images: one compressed hunk back to the frames it
// holds (2352 bytes of sector, 96 of subcode, each), data sectors with
// the sync and parity the compressor left out put back.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

struct ChdDecoderState;

// The libraries' decoders and the scratch buffers of one reader, set up
// once and reused for every hunk.
struct ChdDecoder {
    ChdDecoderState* state = nullptr;
    ChdDecoder();
    ~ChdDecoder();
    ChdDecoder(const ChdDecoder&) = delete;
    ChdDecoder& operator=(const ChdDecoder&) = delete;
};

// Decompresses `size` bytes at `data`, compressed with `codec`, into the
// hunk_bytes bytes at out. False, with *why, when they do not decompress
// to exactly a hunk.
bool decode_cd_hunk(ChdDecoder* decoder, uint32_t codec, const uint8_t* data, size_t size, uint32_t hunk_bytes,
                    uint8_t* out, std::string* why);
