// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/chain.h"

#include "base/byte_order.h"
#include "base/cd_service.h"
#include "find/scan_rules.h"
#include "find/sound_channels.h"

namespace {

// Record bytes the chain reads where they fall: the header, then the
// first bytes of the video chunk, which must begin as a strip.
constexpr uint8_t RECORD_HEAD = 4;
constexpr uint8_t CHUNK_HEAD = 4;

// The chunk's first segment length: big-endian, at chunk bytes 2 and 3,
// which are record bytes 6 and 7.
uint32_t first_segment_length(const uint8_t* record)
{
    return get_be16(record + 6);
}

SegmentCheck segment_check_begin(uint64_t chunk_from, uint32_t chunk_size, uint32_t first_length)
{
    SegmentCheck check;
    check.from = chunk_from;
    check.chunk_size = chunk_size;
    // Leading pair, length field, body, the bytes up to the marker, the
    // marker, the byte after it, and the next segment's first byte, which
    // is where the counter counts it.
    uint64_t reach = static_cast<uint64_t>(first_length) + 4 + SCAN_MARKER_REACH + 3;
    check.length = reach < chunk_size ? static_cast<uint32_t>(reach) : chunk_size;
    check.fed = 0;
    rainbow_begin(&check.counter);
    return check;
}

void segment_check_feed(SegmentCheck* check, const uint8_t* sector, uint64_t base)
{
    uint64_t from = check->from + check->fed;
    uint64_t to = check->from + check->length;
    if (from < base) {
        from = base;
    }
    if (to > base + SECTOR_SIZE) {
        to = base + SECTOR_SIZE;
    }
    if (from >= to) {
        return;
    }
    rainbow_feed(&check->counter, sector + (from - base), static_cast<uint32_t>(to - from));
    check->fed += static_cast<uint32_t>(to - from);
}

// Whether frame record number chain->frames, with these sizes, continues
// the chain (frame 0's own test was made when the chain began).
bool frame_continues(const Chain& chain, uint32_t video, uint32_t audio)
{
    if (video > SCAN_VIDEO_LIMIT || audio > SCAN_AUDIO_LIMIT) {
        return false;
    }
    if (video == 0 && audio == 0) {
        return false;  // four zero bytes are no frame
    }
    if (video != 0 && !scan_begins_as_strip(video, chain.header + RECORD_HEAD)) {
        return false;  // every picture begins as a strip, not only the first
    }
    uint32_t low = chain.first_audio > chain.audio_tolerance ? chain.first_audio - chain.audio_tolerance : 0;
    return audio >= low && audio <= chain.first_audio + chain.audio_tolerance;
}

void note_split_place(Chain* chain, uint64_t base, uint32_t video, uint32_t audio)
{
    if (!scan_could_begin_movie(video, audio, chain->header + RECORD_HEAD)) {
        return;
    }
    if (chain->probes.size() >= CHAIN_MAX_PROBES) {
        ++chain->probes_unkept;
        return;
    }
    SplitProbe probe;
    probe.frame = chain->frames;
    probe.block = chain->block + static_cast<int32_t>((base - chain->start) / SECTOR_SIZE);
    probe.audio_before = chain->audio_total;
    probe.check = segment_check_begin(base + 4, video, first_segment_length(chain->header));
    chain->probes.push_back(probe);
}

// The audio chunk of the record whose header is at chain->next_header is
// kept for the sound test while every chunk could be stereo, up to what
// the test looks at.
void keep_sound(Chain* chain, uint32_t audio)
{
    uint64_t wanted = chain->sound.size();
    for (const SoundRange& due : chain->sound_due) {
        wanted += due.to - due.from;
    }
    if (!chain->stereo_fit || chain->sound_closed || wanted >= SOUND_TEST_BYTES) {
        return;
    }
    const uint64_t take = audio < SOUND_TEST_BYTES - wanted ? audio : SOUND_TEST_BYTES - wanted;
    const uint64_t from = chain->next_header + 4 + get_le16(chain->header);
    if (take > 0) {
        chain->sound_due.push_back(SoundRange{from, from + take});
    }
}

// Copies the bytes of the audio ranges due that lie in this sector.
void take_sound(Chain* chain, const uint8_t* sector, uint64_t base)
{
    const uint64_t top = base + SECTOR_SIZE;
    size_t done = 0;
    for (SoundRange& due : chain->sound_due) {
        if (due.from >= top) {
            break;
        }
        const uint64_t to = due.to < top ? due.to : top;
        chain->sound.insert(chain->sound.end(), sector + (due.from - base), sector + (to - base));
        due.from = to;
        if (due.from == due.to) {
            done++;
        }
    }
    chain->sound_due.erase(chain->sound_due.begin(), chain->sound_due.begin() + static_cast<long>(done));
}

// Takes the bytes of the record at chain->next_header that lie in this
// sector until `want` of them are held; whether they are.
bool take_record_head(Chain* chain, const uint8_t* sector, uint64_t base, uint8_t want)
{
    const uint64_t top = base + SECTOR_SIZE;
    while (chain->header_have < want && chain->next_header + chain->header_have < top) {
        chain->header[chain->header_have] = sector[chain->next_header + chain->header_have - base];
        ++chain->header_have;
    }
    return chain->header_have >= want;
}

void count_frame(Chain* chain, uint64_t base, uint32_t video, uint32_t audio)
{
    if (chain->frames == 0) {
        chain->first_audio = audio;
        chain->audio_tolerance = scan_audio_tolerance(audio);
        chain->video_min = chain->video_max = video;
        chain->audio_min = chain->audio_max = audio;
        chain->stereo_fit = audio > 0;
        chain->first = segment_check_begin(base + 4, video, first_segment_length(chain->header));
    } else if (chain->next_header == base) {
        // A record that begins at a sector's first byte could begin a movie.
        note_split_place(chain, base, video, audio);
    }
    if (video < chain->video_min) {
        chain->video_min = video;
    }
    if (video > chain->video_max) {
        chain->video_max = video;
    }
    if (audio < chain->audio_min) {
        chain->audio_min = audio;
    }
    if (audio > chain->audio_max) {
        chain->audio_max = audio;
    }
    if (audio % 4 != 0 || audio > SCAN_STEREO_AUDIO_LIMIT) {
        chain->stereo_fit = false;
        chain->sound.clear();
        chain->sound_due.clear();
    }
    keep_sound(chain, audio);
    chain->audio_total += audio;
    ++chain->frames;
}

}  // namespace

bool chain_could_start(const uint8_t* sector, uint64_t base, uint64_t data_end)
{
    uint32_t video = get_le16(sector);
    uint32_t audio = get_le16(sector + 2);
    return scan_could_begin_movie(video, audio, sector + RECORD_HEAD) && base + 4 + video + audio <= data_end;
}

Chain chain_begin(int32_t block, uint64_t base)
{
    Chain chain = {};
    chain.block = block;
    chain.start = base;
    chain.next_header = base;
    return chain;
}

void chain_feed_sector(Chain* chain, const uint8_t* sector, uint64_t base, uint64_t data_end)
{
    while (!chain->ended) {
        if (!take_record_head(chain, sector, base, RECORD_HEAD)) {
            break;  // the rest is in the next sector
        }
        uint32_t video = get_le16(chain->header);
        uint32_t audio = get_le16(chain->header + 2);
        if (chain->next_header + 4 + video + audio > data_end) {
            chain->ended = true;
            break;
        }
        if (!take_record_head(chain, sector, base, RECORD_HEAD + (video < CHUNK_HEAD ? video : CHUNK_HEAD))) {
            break;
        }
        bool keeps = chain->frames == 0 ? scan_could_begin_movie(video, audio, chain->header + RECORD_HEAD)
                                        : frame_continues(*chain, video, audio);
        if (!keeps) {
            chain->ended = true;
            break;
        }
        count_frame(chain, base, video, audio);
        chain->next_header += 4 + video + audio;
        chain->header_have = 0;
    }
    take_sound(chain, sector, base);
    // The checks walk bytes of counted frames only, so a chain that has just
    // ended still finishes them with this sector.
    segment_check_feed(&chain->first, sector, base);
    for (size_t i = 0; i < chain->probes.size();) {
        SplitProbe& probe = chain->probes[i];
        segment_check_feed(&probe.check, sector, base);
        if (segment_check_done(probe.check) && !segment_check_passed(probe.check)) {
            chain->probes.erase(chain->probes.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    if (segment_check_done(chain->first) && !segment_check_passed(chain->first)) {
        chain->ended = true;
    }
}

uint64_t chain_next_wanted(const Chain& chain)
{
    uint64_t next = UINT64_MAX;
    if (!chain.ended) {
        next = chain.next_header + chain.header_have;
    }
    if (!chain.sound_due.empty() && chain.sound_due.front().from < next) {
        next = chain.sound_due.front().from;
    }
    if (!segment_check_done(chain.first) && chain.first.from + chain.first.fed < next) {
        next = chain.first.from + chain.first.fed;
    }
    for (const SplitProbe& probe : chain.probes) {
        if (!segment_check_done(probe.check) && probe.check.from + probe.check.fed < next) {
            next = probe.check.from + probe.check.fed;
        }
    }
    return next;
}

void chain_skip_unreadable(Chain* chain, uint64_t base, int32_t block)
{
    const uint64_t top = base + SECTOR_SIZE;
    if (!chain->met_unreadable) {
        chain->met_unreadable = true;
        chain->unreadable_sector = block;
    }
    if (!chain->ended && chain->next_header + chain->header_have < top) {
        chain->ended = true;
        chain->cut_by_unreadable = true;
    }
    // The sound test takes the bytes back to back, so it stops at a gap.
    if (!chain->sound_due.empty() && chain->sound_due.front().from < top) {
        chain->sound_closed = true;
        chain->sound_due.clear();
    }
    // Bytes are fed in order, so a check not done needs this sector's next.
    if (!segment_check_done(chain->first) && chain->first.from + chain->first.fed < top) {
        chain->first.fed = chain->first.length;
        chain->first.counter.count = 2;  // taken as passed
    }
    for (size_t i = 0; i < chain->probes.size();) {
        const SegmentCheck& check = chain->probes[i].check;
        if (!segment_check_done(check) && check.from + check.fed < top) {
            chain->probes.erase(chain->probes.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

bool segment_check_done(const SegmentCheck& check)
{
    return check.fed == check.length;
}

bool segment_check_passed(const SegmentCheck& check)
{
    return segment_check_done(check) && (check.counter.count >= 2 || check.length == check.chunk_size);
}

bool chain_accepted(const Chain& chain, uint32_t min_frames)
{
    return chain.frames >= min_frames && chain.frames > 0 && segment_check_passed(chain.first);
}
