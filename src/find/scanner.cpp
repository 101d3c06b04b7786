// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/scanner.h"

#include "base/cd_service.h"

namespace {

// The places a movie may begin inside the chain, each at least min_frames
// from the one before it (or the start) and from the end.
std::vector<SplitPlace> split_places(const Chain& chain, uint32_t min_frames)
{
    std::vector<SplitPlace> places;
    uint32_t previous = 0;
    for (const SplitProbe& probe : chain.probes) {
        if (!segment_check_passed(probe.check)) {
            continue;
        }
        if (probe.frame - previous < min_frames || chain.frames - probe.frame < min_frames) {
            continue;
        }
        places.push_back(SplitPlace{probe.frame, probe.block, probe.audio_before});
        previous = probe.frame;
    }
    return places;
}

// Settles chains from the front: one that failed goes; an accepted one
// takes the sectors it covers from the chains behind it, and is found once
// it has ended. A chain still undecided holds back those behind it.
void resolve(Scanner* s)
{
    while (!s->chains.empty()) {
        if (chain_accepted(s->chains.front(), s->min_frames)) {
            if (s->chains.front().next_header > s->covered_to) {
                s->covered_to = s->chains.front().next_header;
            }
            // Erasing inside a deque may move its front: it is looked up anew.
            while (s->chains.size() > 1 && s->chains[1].start < s->covered_to) {
                s->chains.erase(s->chains.begin() + 1);
            }
            if (!s->chains.front().ended) {
                return;
            }
            s->found.push_back(candidate_of(s->chains.front(), s->min_frames));
            s->chains.pop_front();
        } else if (s->chains.front().ended) {
            s->chains.pop_front();
        } else {
            return;
        }
    }
}

}  // namespace

Candidate candidate_of(const Chain& chain, uint32_t min_frames)
{
    Candidate c;
    c.block = chain.block;
    c.frames = chain.frames;
    c.video_min = chain.video_min;
    c.video_max = chain.video_max;
    c.audio_min = chain.audio_min;
    c.audio_max = chain.audio_max;
    c.first_audio = chain.first_audio;
    c.audio_total = chain.audio_total;
    c.bytes = chain.next_header - chain.start;
    c.stereo_fit = chain.stereo_fit;
    c.channels = chain.stereo_fit ? sound_channels(chain.sound.data(), chain.sound.size()) : SoundChannels::mono;
    c.splits = split_places(chain, min_frames);
    c.more_splits = chain.probes_unkept > 0;
    c.met_unreadable = chain.met_unreadable;
    c.unreadable_sector = chain.unreadable_sector;
    c.cut_by_unreadable = chain.cut_by_unreadable;
    return c;
}

void scanner_init(Scanner* scanner, uint32_t min_frames)
{
    scanner->min_frames = min_frames;
    scanner->track_first = 0;
    scanner->data_end = 0;
    scanner->next_base = 0;
    scanner->covered_to = 0;
    scanner->chains.clear();
    scanner->found.clear();
}

void scanner_begin_track(Scanner* scanner, int32_t first, int32_t end)
{
    scanner->track_first = first;
    scanner->data_end = end > first ? static_cast<uint64_t>(end - first) * SECTOR_SIZE : 0;
    scanner->next_base = 0;
    scanner->covered_to = 0;
    scanner->chains.clear();
}

void scanner_feed(Scanner* s, const uint8_t* sector)
{
    const uint64_t base = s->next_base;
    s->next_base += SECTOR_SIZE;
    for (Chain& chain : s->chains) {
        if (!chain.ended) {
            chain_feed_sector(&chain, sector, base, s->data_end);
        }
    }
    resolve(s);
    // A sector that an accepted stream covers is not searched again.
    if (base >= s->covered_to && chain_could_start(sector, base, s->data_end)) {
        s->chains.push_back(chain_begin(s->track_first + static_cast<int32_t>(base / SECTOR_SIZE), base));
        chain_feed_sector(&s->chains.back(), sector, base, s->data_end);
        resolve(s);
    }
}

void scanner_skip_unreadable(Scanner* s)
{
    const uint64_t base = s->next_base;
    s->next_base += SECTOR_SIZE;
    const int32_t block = s->track_first + static_cast<int32_t>(base / SECTOR_SIZE);
    for (Chain& chain : s->chains) {
        if (!chain.ended) {
            chain_skip_unreadable(&chain, base, block);
        }
    }
    resolve(s);
}

void scanner_end_track(Scanner* scanner)
{
    for (Chain& chain : scanner->chains) {
        chain.ended = true;
    }
    resolve(scanner);
    scanner->chains.clear();
}
