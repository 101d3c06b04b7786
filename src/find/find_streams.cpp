// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/find_streams.h"

#include "base/cd_service.h"

namespace {

// Sectors between two progress reports: a progress line redraws ten times
// a second at most anyway, and this keeps the clock out of the per-sector
// path.
constexpr uint64_t PROGRESS_EVERY = 64;

}  // namespace

void find_streams(const CdService* cd, const std::vector<TrackRange>& all, uint32_t min_frames,
                  void (*progress)(uint64_t done, uint64_t total), FoundStreams* found)
{
    std::vector<TrackRange> tracks;
    uint64_t total = 0;
    for (const TrackRange& t : all) {
        if (t.end > t.first) {
            tracks.push_back(t);
            total += static_cast<uint64_t>(t.end - t.first);
        }
    }
    *found = FoundStreams();
    Scanner scanner;
    scanner_init(&scanner, min_frames);
    for (const TrackRange& t : tracks) {
        scanner_begin_track(&scanner, t.first, t.end);
        for (int32_t sector = t.first; sector < t.end; ++sector) {
            const uint8_t* data = cd->sector_data(cd->context, sector);
            if (data == nullptr) {
                found->unreadable.push_back(sector);
                scanner_skip_unreadable(&scanner);
            } else {
                scanner_feed(&scanner, data);
            }
            ++found->sectors;
            if (progress != nullptr && (found->sectors % PROGRESS_EVERY == 0 || found->sectors == total)) {
                progress(found->sectors, total);
            }
        }
        scanner_end_track(&scanner);
    }
    found->candidates = scanner.found;
}

StreamAt find_stream_at(const CdService* cd, const std::vector<TrackRange>& tracks, int32_t block, uint32_t min_frames,
                        Candidate* movie, int32_t* failed_sector)
{
    for (const TrackRange& t : tracks) {
        if (block < t.first || block >= t.end) {
            continue;
        }
        const uint64_t data_end = static_cast<uint64_t>(t.end - t.first) * SECTOR_SIZE;
        uint64_t base = static_cast<uint64_t>(block - t.first) * SECTOR_SIZE;
        const uint8_t* data = cd->sector_data(cd->context, block);
        if (data == nullptr) {
            *failed_sector = block;
            return StreamAt::read_error;
        }
        if (!chain_could_start(data, base, data_end)) {
            return StreamAt::none;
        }
        Chain chain = chain_begin(block, base);
        for (int32_t sector = block;;) {
            chain_feed_sector(&chain, data, base, data_end);
            if (chain.ended) {
                break;
            }
            // Only the sectors that hold what the chain takes are read:
            // mostly one a frame, where the scan reads every sector.
            const uint64_t wanted = chain_next_wanted(chain);
            const uint64_t next =
                wanted / SECTOR_SIZE > base / SECTOR_SIZE ? wanted / SECTOR_SIZE * SECTOR_SIZE : base + SECTOR_SIZE;
            if (next >= data_end) {
                break;
            }
            sector = t.first + static_cast<int32_t>(next / SECTOR_SIZE);
            base = next;
            data = cd->sector_data(cd->context, sector);
            if (data == nullptr) {
                *failed_sector = sector;
                return StreamAt::read_error;
            }
        }
        chain.ended = true;
        if (!chain_accepted(chain, min_frames)) {
            return StreamAt::none;
        }
        *movie = candidate_of(chain, min_frames);
        return StreamAt::movie;
    }
    return StreamAt::none;
}

std::vector<int32_t> listed_blocks(const std::vector<Candidate>& candidates)
{
    std::vector<int32_t> blocks;
    for (const Candidate& c : candidates) {
        blocks.push_back(c.block);
        for (const SplitPlace& split : c.splits) {
            blocks.push_back(split.block);
        }
    }
    return blocks;
}
