// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/chd/chd_codec.h"

#include <string.h>

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include "disc/chd/chd_header.h"
#include "disc/sector_ecc.h"

namespace {

enum { FLAC_HEADER_SIZE = 42, SAMPLES_PER_SECTOR = 588 };

// What the FLAC callbacks work on for one hunk: a made-up stream header
// (the hunk stores bare frames), then the hunk's bytes; samples go out as
// big-endian 16-bit pairs, as the CHD holds audio.
struct FlacHunk {
    uint8_t header[FLAC_HEADER_SIZE];
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t handed = 0;  // stream bytes given to the decoder, header included
    uint8_t* out = nullptr;
    size_t pairs_wanted = 0;
    size_t pairs_got = 0;
    bool failed = false;
};

}  // namespace

struct ChdDecoderState {
    z_stream inflater;
    bool inflater_ready = false;
    lzma_stream lzma = LZMA_STREAM_INIT;
    FLAC__StreamDecoder* flac = nullptr;
    FlacHunk flac_hunk;
    ZSTD_DCtx* zstd = nullptr;
    std::vector<uint8_t> base;     // the sector parts of a hunk's frames
    std::vector<uint8_t> subcode;  // their subcode parts
};

ChdDecoder::ChdDecoder() : state(new ChdDecoderState)
{
    memset(&state->inflater, 0, sizeof state->inflater);
    state->inflater_ready = inflateInit2(&state->inflater, -15) == Z_OK;
    state->flac = FLAC__stream_decoder_new();
    state->zstd = ZSTD_createDCtx();
}

ChdDecoder::~ChdDecoder()
{
    if (state->inflater_ready) {
        inflateEnd(&state->inflater);
    }
    lzma_end(&state->lzma);
    if (state->flac != nullptr) {
        FLAC__stream_decoder_delete(state->flac);
    }
    if (state->zstd != nullptr) {
        ZSTD_freeDCtx(state->zstd);
    }
    delete state;
}

namespace {

// Raw deflate, no zlib header: exactly `expected` bytes must come out.
bool inflate_part(ChdDecoderState* s, const uint8_t* data, size_t size, uint8_t* out, size_t expected, const char* part,
                  std::string* why)
{
    if (!s->inflater_ready) {
        *why = "zlib could not be set up";
        return false;
    }
    z_stream& z = s->inflater;
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(expected);
    const int status = inflate(&z, Z_FINISH);
    if (status != Z_STREAM_END || z.total_out != expected) {
        *why = std::string("its ") + part + " does not inflate to " + std::to_string(expected) + " bytes" +
               (z.msg != nullptr ? std::string(" (") + z.msg + ")" : std::string());
        return false;
    }
    return true;
}

// LZMA1 with the encoder's fixed properties (lc 3, lp 0, pb 2) and no end
// marker: the output stops when it is full.
bool unlzma_part(ChdDecoderState* s, const uint8_t* data, size_t size, uint8_t* out, size_t expected, std::string* why)
{
    lzma_options_lzma options;
    memset(&options, 0, sizeof options);
    lzma_lzma_preset(&options, 9);
    // The dictionary the encoder chose: the smallest 2^k or 3*2^k that holds the input.
    uint32_t dict = 4096;
    while (dict < expected) {
        dict = (dict & (dict - 1)) == 0 ? dict / 2 * 3 : dict / 3 * 4;
    }
    options.dict_size = dict;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_decoder(&s->lzma, filters) != LZMA_OK) {
        *why = "liblzma could not be set up";
        return false;
    }
    s->lzma.next_in = data;
    s->lzma.avail_in = size;
    s->lzma.next_out = out;
    s->lzma.avail_out = expected;
    lzma_ret status = LZMA_OK;
    while (s->lzma.avail_out > 0 && status == LZMA_OK) {
        const size_t before = s->lzma.avail_out + s->lzma.avail_in;
        status = lzma_code(&s->lzma, LZMA_RUN);
        if (status == LZMA_OK && s->lzma.avail_out + s->lzma.avail_in == before) {
            break;  // no progress: the input is used up
        }
    }
    if (s->lzma.avail_out != 0 || (status != LZMA_OK && status != LZMA_STREAM_END)) {
        *why = "its LZMA data does not decompress to " + std::to_string(expected) + " bytes";
        return false;
    }
    return true;
}

// One Zstandard frame: exactly `expected` bytes must come out.
bool unzstd_part(ChdDecoderState* s, const uint8_t* data, size_t size, uint8_t* out, size_t expected, const char* part,
                 std::string* why)
{
    if (s->zstd == nullptr) {
        *why = "libzstd could not be set up";
        return false;
    }
    const size_t got = ZSTD_decompressDCtx(s->zstd, out, expected, data, size);
    if (ZSTD_isError(got) || got != expected) {
        *why = std::string("its ") + part + " does not decompress to " + std::to_string(expected) + " bytes" +
               (ZSTD_isError(got) ? std::string(" (") + ZSTD_getErrorName(got) + ")" : std::string());
        return false;
    }
    return true;
}

FLAC__StreamDecoderReadStatus flac_read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
{
    FlacHunk* h = static_cast<FlacHunk*>(client);
    const size_t total = FLAC_HEADER_SIZE + h->size;
    if (h->handed >= total) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    size_t n = 0;
    while (n < *bytes && h->handed < total) {
        size_t chunk;
        if (h->handed < FLAC_HEADER_SIZE) {
            chunk = FLAC_HEADER_SIZE - h->handed;
            if (chunk > *bytes - n) {
                chunk = *bytes - n;
            }
            memcpy(buffer + n, h->header + h->handed, chunk);
        } else {
            chunk = total - h->handed;
            if (chunk > *bytes - n) {
                chunk = *bytes - n;
            }
            memcpy(buffer + n, h->data + (h->handed - FLAC_HEADER_SIZE), chunk);
        }
        n += chunk;
        h->handed += chunk;
    }
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderTellStatus flac_tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
{
    *offset = static_cast<FlacHunk*>(client)->handed;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus flac_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* client)
{
    FlacHunk* h = static_cast<FlacHunk*>(client);
    const size_t count = frame->header.blocksize;
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 || h->pairs_got + count > h->pairs_wanted) {
        h->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    uint8_t* p = h->out + h->pairs_got * 4;
    for (size_t i = 0; i < count; i++) {
        const uint16_t left = static_cast<uint16_t>(buffer[0][i]), right = static_cast<uint16_t>(buffer[1][i]);
        *p++ = static_cast<uint8_t>(left >> 8);
        *p++ = static_cast<uint8_t>(left);
        *p++ = static_cast<uint8_t>(right >> 8);
        *p++ = static_cast<uint8_t>(right);
    }
    h->pairs_got += count;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flac_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
{
    static_cast<FlacHunk*>(client)->failed = true;
}

// FLAC frames of 16-bit stereo at 44.1 kHz holding the sector parts, then
// the deflated subcode right after the last frame; *used says where
// that is, as only the decoder can tell.
bool unflac_part(ChdDecoderState* s, const uint8_t* data, size_t size, uint8_t* out, size_t frames, size_t* used,
                 std::string* why)
{
    if (s->flac == nullptr) {
        *why = "libFLAC could not be set up";
        return false;
    }
    FlacHunk& h = s->flac_hunk;
    h = FlacHunk();
    // The encoder's block size: a quarter of the hunk's samples, halved down to 2352 at most.
    uint32_t block = static_cast<uint32_t>(frames * SAMPLES_PER_SECTOR);
    while (block > 2352) {
        block /= 2;
    }
    static const uint8_t STREAMINFO_TAIL[] = {0x0A, 0xC4, 0x42, 0xF0};  // 44100 Hz, 2 channels, 16 bits
    uint8_t* p = h.header;
    memcpy(p, "fLaC\x80\x00\x00\x22", 8);  // last metadata block: STREAMINFO, 34 bytes
    p[8] = p[10] = static_cast<uint8_t>(block >> 8);
    p[9] = p[11] = static_cast<uint8_t>(block);
    memset(p + 12, 0, 6);
    memcpy(p + 18, STREAMINFO_TAIL, 4);
    memset(p + 22, 0, FLAC_HEADER_SIZE - 22);
    h.data = data;
    h.size = size;
    h.out = out;
    h.pairs_wanted = frames * SAMPLES_PER_SECTOR;
    if (FLAC__stream_decoder_init_stream(s->flac, flac_read, nullptr, flac_tell, nullptr, nullptr, flac_write, nullptr,
                                         flac_error, &h) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        *why = "libFLAC could not be set up";
        return false;
    }
    bool ok = FLAC__stream_decoder_process_until_end_of_metadata(s->flac);
    while (ok && !h.failed && h.pairs_got < h.pairs_wanted) {
        ok = FLAC__stream_decoder_process_single(s->flac) &&
             FLAC__stream_decoder_get_state(s->flac) != FLAC__STREAM_DECODER_END_OF_STREAM;
    }
    FLAC__uint64 position = 0;
    ok = ok && !h.failed && h.pairs_got == h.pairs_wanted &&
         FLAC__stream_decoder_get_decode_position(s->flac, &position) && position >= FLAC_HEADER_SIZE &&
         position - FLAC_HEADER_SIZE <= size;
    FLAC__stream_decoder_finish(s->flac);
    if (!ok) {
        *why = "its FLAC data does not decode to " + std::to_string(frames * CHD_SECTOR_SIZE) + " bytes";
        return false;
    }
    *used = static_cast<size_t>(position - FLAC_HEADER_SIZE);
    return true;
}

}  // namespace

bool decode_cd_hunk(ChdDecoder* decoder, uint32_t codec, const uint8_t* data, size_t size, uint32_t hunk_bytes,
                    uint8_t* out, std::string* why)
{
    ChdDecoderState* s = decoder->state;
    const size_t frames = hunk_bytes / CHD_FRAME_SIZE;
    const size_t base_size = frames * CHD_SECTOR_SIZE, subcode_size = frames * CHD_SUBCODE_SIZE;
    s->base.resize(base_size);
    s->subcode.resize(subcode_size);
    const uint8_t* stripped = nullptr;  // one bit a frame: sync and parity left out
    size_t subcode_at;
    if (codec == CHD_CODEC_CDFL) {
        if (!unflac_part(s, data, size, s->base.data(), frames, &subcode_at, why)) {
            return false;
        }
    } else {
        // ECC flags, the length of the sector part, the sector part, the subcode part.
        const size_t flag_bytes = (frames + 7) / 8;
        const size_t length_bytes = hunk_bytes < 65536 ? 2 : 3;
        if (size < flag_bytes + length_bytes) {
            *why = "its compressed data is too short to hold its own lengths";
            return false;
        }
        stripped = data;
        const size_t base_length = static_cast<size_t>(get_be(data + flag_bytes, static_cast<int>(length_bytes)));
        const size_t base_at = flag_bytes + length_bytes;
        if (base_length > size - base_at) {
            *why = "its sector part is said to run past its compressed data";
            return false;
        }
        bool ok;
        if (codec == CHD_CODEC_CDLZ) {
            ok = unlzma_part(s, data + base_at, base_length, s->base.data(), base_size, why);
        } else if (codec == CHD_CODEC_CDZS) {
            ok = unzstd_part(s, data + base_at, base_length, s->base.data(), base_size, "sector part", why);
        } else {
            ok = inflate_part(s, data + base_at, base_length, s->base.data(), base_size, "sector part", why);
        }
        if (!ok) {
            return false;
        }
        subcode_at = base_at + base_length;
    }
    const bool subcode_ok =
        codec == CHD_CODEC_CDZS
            ? unzstd_part(s, data + subcode_at, size - subcode_at, s->subcode.data(), subcode_size, "subcode part", why)
            : inflate_part(s, data + subcode_at, size - subcode_at, s->subcode.data(), subcode_size, "subcode part",
                           why);
    if (!subcode_ok) {
        return false;
    }
    for (size_t k = 0; k < frames; k++) {
        uint8_t* frame = out + k * CHD_FRAME_SIZE;
        memcpy(frame, &s->base[k * CHD_SECTOR_SIZE], CHD_SECTOR_SIZE);
        memcpy(frame + CHD_SECTOR_SIZE, &s->subcode[k * CHD_SUBCODE_SIZE], CHD_SUBCODE_SIZE);
        if (stripped != nullptr && (stripped[k / 8] >> (k % 8) & 1)) {
            restore_sector_sync_and_ecc(frame);
        }
    }
    return true;
}
