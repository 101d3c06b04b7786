// SPDX-License-Identifier: GPL-3.0-or-later
// A CHD's sectors: the map says where each hunk lies and how it is
// compressed, the track metadata where each sector lies in the hunks. A
// few decoded hunks are kept, so a run reading in order decodes each
// hunk once whatever the size of the disc.
#include "disc/chd/chd_source.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "disc/chd/chd_codec.h"
#include "disc/chd/chd_header.h"
#include "disc/chd/chd_map.h"
#include "disc/chd/chd_tracks.h"
#include "disc/open_file.h"
#include "disc/report.h"

ssize_t (*chd_hunk_pread)(int, void*, size_t, int64_t) = chd_read_at;

namespace {

// Decoded hunks kept: the one being read, and those silent or repeated
// stretches refer back to.
enum { CACHED_HUNKS = 4 };

struct CachedHunk {
    int64_t hunk = -1;
    uint64_t used = 0;  // when it last served a read
    std::vector<uint8_t> bytes;
};

class ChdSource : public DiscSource {
public:
    int fd = -1;
    int64_t file_size = 0;
    ChdHeader header;
    std::vector<ChdMapEntry> map;
    DiscLayout disc;
    ChdDecoder decoder;
    CachedHunk cache[CACHED_HUNKS];
    uint64_t clock = 0;
    std::vector<uint8_t> packed;  // one hunk's stored bytes

    ~ChdSource() override
    {
        if (fd >= 0) {
            close(fd);
        }
    }

    std::vector<int> image_files() const override { return {fd}; }

    const DiscLayout* layout() const override { return &disc; }

    // The stored frame of sector lsn (one some extent of the file holds).
    const uint8_t* frame_of(int32_t lsn, std::string* why)
    {
        const LaidExtent& e = *find_extent(disc, lsn);
        const uint64_t frame =
            static_cast<uint64_t>(e.byte_offset) / CHD_FRAME_SIZE + static_cast<uint64_t>(lsn - e.first);
        const uint32_t per_hunk = header.hunk_bytes / CHD_FRAME_SIZE;
        const uint8_t* hunk = load_hunk(static_cast<uint32_t>(frame / per_hunk), why);
        return hunk != nullptr ? hunk + frame % per_hunk * CHD_FRAME_SIZE : nullptr;
    }

    bool read(int32_t lsn, uint8_t* out, std::string* why) override
    {
        *why = why_not_data(disc, lsn);
        if (!why->empty()) {
            return false;
        }
        const uint8_t* frame = frame_of(lsn, why);
        if (frame == nullptr) {
            return false;
        }
        const LaidTrack& track = disc.tracks[find_extent(disc, lsn)->track];
        SectorTaken taken;
        if (!take_user_data(frame, *track.format, lsn + track.address_shift, out, &taken, why)) {
            return false;
        }
        if (taken.mended > 0) {
            note(mended_sector_note(lsn, name.c_str(), taken.mended));
        }
        if (taken.unsealed) {
            count_unsealed(lsn);
        }
        return true;
    }

    // Each frame's sector, whose sync and parity the decoder has put back;
    // audio turned from the CHD's big-endian samples to little-endian.
    bool read_stored(int32_t lsn, int32_t count, uint8_t* out, std::string* why) override
    {
        const LaidExtent* extent = find_extent(disc, lsn);
        if (extent == nullptr || extent->file < 0 || count > extent->count - (lsn - extent->first)) {
            *why = "sector " + std::to_string(lsn) + " is not stored in the CHD";
            return false;
        }
        const SectorFormat& format = *disc.tracks[extent->track].format;
        for (int32_t i = 0; i < count; i++, out += format.size) {
            std::string reason;
            const uint8_t* frame = frame_of(lsn + i, &reason);
            if (frame == nullptr) {
                *why = "sector " + std::to_string(lsn + i) + ": " + reason;
                return false;
            }
            memcpy(out, frame, format.size);
            if (!sector_is_data(format)) {
                swap_sample_bytes(out, format.size);
            }
        }
        return true;
    }

    // The decoded bytes of hunk i, or nullptr with *why.
    const uint8_t* load_hunk(uint32_t i, std::string* why)
    {
        const uint32_t asked = i;
        if (i >= map.size()) {
            *why = "its hunk " + std::to_string(i) + " lies past its map of " + std::to_string(map.size());
            return nullptr;
        }
        while (map[i].type == CHD_HUNK_SELF) {
            i = static_cast<uint32_t>(map[i].offset);  // always an earlier hunk, as the map was checked
        }
        CachedHunk* slot = &cache[0];
        for (CachedHunk& c : cache) {
            if (c.hunk == static_cast<int64_t>(i)) {
                c.used = ++clock;
                return c.bytes.data();
            }
            if (c.used < slot->used) {
                slot = &c;
            }
        }
        slot->hunk = -1;
        slot->bytes.resize(header.hunk_bytes);
        std::string reason;
        if (!decode_hunk(i, slot->bytes.data(), &reason)) {
            *why = "its hunk " + std::to_string(asked) +
                   (asked != i ? " (a copy of hunk " + std::to_string(i) + ")" : "") + " " + reason;
            return nullptr;
        }
        slot->hunk = i;
        slot->used = ++clock;
        return slot->bytes.data();
    }

    bool decode_hunk(uint32_t i, uint8_t* out, std::string* why)
    {
        const ChdMapEntry& e = map[i];
        if (e.type == CHD_HUNK_ZERO) {
            memset(out, 0, header.hunk_bytes);
            return true;
        }
        if (e.length > header.hunk_bytes) {
            *why = "is said to be stored in more bytes than it holds";
            return false;
        }
        if (e.offset + e.length > static_cast<uint64_t>(file_size)) {
            *why = "lies past the end of the file (cut short?)";
            return false;
        }
        uint8_t* stored = e.type == CHD_HUNK_RAW ? out : packed.data();
        errno = 0;
        if (chd_hunk_pread(fd, stored, e.length, static_cast<int64_t>(e.offset)) != static_cast<ssize_t>(e.length)) {
            *why = std::string("cannot be read: ") + (errno != 0 ? strerror(errno) : "the file ends inside it");
            return false;
        }
        std::string reason;
        if (e.type != CHD_HUNK_RAW &&
            !decode_cd_hunk(&decoder, header.codecs[e.type], stored, e.length, header.hunk_bytes, out, &reason)) {
            *why = "cannot be decompressed (" + chd_codec_name(header.codecs[e.type]) + "): " + reason;
            return false;
        }
        if (e.checked && chd_crc16(out, header.hunk_bytes) != e.crc) {
            *why = "fails its CRC check: the CHD is damaged";
            return false;
        }
        return true;
    }

    // The INDEX 01 sector of every data track must be what the track's
    // type says; a hunk that cannot be read, or a sector whose EDC fails,
    // is left to the read that meets it.
    bool check_tracks(std::string* why)
    {
        for (const LaidTrack& track : disc.tracks) {
            if (!sector_is_data(*track.format)) {
                continue;
            }
            std::string reason;
            const uint8_t* frame = frame_of(track.index1, &reason);
            if (frame != nullptr && !sector_is_of_format(frame, *track.format, &reason) &&
                reason.compare(0, 3, "it ") == 0 && reason != "it is a Mode 2 Form 2 sector") {
                *why = "track " + std::to_string(track.number) + " is said to be " + track.format->name +
                       ", but its sector " + std::to_string(track.index1) + " is not: " + reason.substr(3);
                return false;
            }
        }
        return true;
    }
};

bool open_chd(ChdSource* s, const char* path, std::string* why)
{
    if (!open_regular_file(path, &s->fd, &s->file_size, why)) {
        return false;
    }
    uint8_t head[CHD_HEADER_SIZE] = {0};
    errno = 0;
    if (chd_read_at(s->fd, head, sizeof head, 0) < 0) {
        *why = strerror(errno);
        return false;
    }
    if (!parse_chd_header(head, s->file_size, &s->header, why) ||
        !read_chd_map(s->fd, s->file_size, s->header, &s->map, why)) {
        return false;
    }
    std::vector<ChdTrack> tracks;
    if (!read_chd_tracks(s->fd, s->file_size, s->header, &tracks, why) ||
        !lay_out_chd(tracks, s->header, path, &s->disc, why)) {
        return false;
    }
    s->packed.resize(s->header.hunk_bytes);
    if (!s->check_tracks(why)) {
        return false;
    }
    learn_address_shifts(s, &s->disc);
    return true;
}

}  // namespace

bool holds_chd_image(const FileHead& file, std::string*)
{
    return file.length >= sizeof CHD_MAGIC && memcmp(file.bytes, CHD_MAGIC, sizeof CHD_MAGIC) == 0;
}

std::unique_ptr<DiscSource> open_chd_source(const char* path, std::string* why)
{
    std::unique_ptr<ChdSource> source(new ChdSource);
    std::string reason;
    if (!open_chd(source.get(), path, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    source->name = path;
    return source;
}
