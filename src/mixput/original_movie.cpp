// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/original_movie.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "find/find_streams.h"
#include "find/scan_rules.h"
#include "mixput/lone_sectors.h"

namespace {

std::string how_to_make(int32_t block)
{
    return "; make it with mixencode --like= the original's MIX file (the movie at block " + std::to_string(block) +
           " as tammix converts it)";
}

// The nearest block to `block` where the scan lists a movie, or the
// reason there is none.
std::string nearest_listed(const CdService* cd, const std::vector<TrackRange>& tracks, int32_t block)
{
    FoundStreams found;
    find_streams(cd, tracks, SCAN_DEFAULT_MIN_FRAMES, nullptr, &found);
    std::vector<int32_t> blocks = listed_blocks(found.candidates);
    if (blocks.empty()) {
        return found.unreadable.empty() ? "the scan lists none on this disc"
                                        : "the scan lists none on this disc, whose sector " +
                                              std::to_string(found.unreadable.front()) + " cannot be read";
    }
    int32_t nearest = blocks.front();
    for (int32_t b : blocks) {
        if (llabs(static_cast<long long>(b) - block) < llabs(static_cast<long long>(nearest) - block)) {
            nearest = b;
        }
    }
    return "the nearest the scan lists is block " + std::to_string(nearest);
}

// Whether sector lies in the track that holds block.
bool sector_in_track(const std::vector<TrackRange>& tracks, int32_t block, int32_t sector)
{
    for (const TrackRange& t : tracks) {
        if (block >= t.first && block < t.end) {
            return sector < t.end;
        }
    }
    return false;
}

std::string sound_of(bool any, bool stereo)
{
    return !any ? "no sound" : stereo ? "stereo sound" : "mono sound";
}

}  // namespace

std::string original_unreadable(const NewStream& movie, int32_t block, int32_t sector)
{
    return movie.path + ": sector " + std::to_string(sector) + " cannot be read, so the movie at block " +
           std::to_string(block) + " cannot be found";
}

bool check_original_movie(const CdService* cd, DiscSource* source, const std::vector<TrackRange>& tracks,
                          const NewStream& movie, int32_t block, uint64_t* bytes, std::vector<int32_t>* read,
                          std::string* why, std::string* note)
{
    const std::string at = "the movie at block " + std::to_string(block);
    const uint32_t least = movie.frames < SCAN_DEFAULT_MIN_FRAMES ? movie.frames : SCAN_DEFAULT_MIN_FRAMES;
    LoneSectors lone;
    lone.source = source;
    lone.through = cd;
    const CdService lone_cd = lone_sector_service(&lone);
    Candidate old;
    int32_t failed = 0;
    switch (find_stream_at(&lone_cd, tracks, block, least, &old, &failed)) {
    case StreamAt::read_error: *why = original_unreadable(movie, block, failed); return false;
    case StreamAt::none:
        *why = movie.path + ": no movie begins at block " + std::to_string(block) +
               " (no frame records that chain for " + std::to_string(least) +
               " frames from its first byte, the first picture RAINBOW strips); " + nearest_listed(cd, tracks, block);
        return false;
    case StreamAt::movie: break;
    }
    // Where another movie may begin inside the chain, the first part is
    // the movie at block too.
    uint32_t frames = old.frames;
    uint64_t audio = old.audio_total;
    uint64_t taken = old.bytes;
    std::string also;
    for (const SplitPlace& split : old.splits) {
        also += " or " + std::to_string(split.frame);
        if (split.frame == movie.frames) {
            frames = split.frame;
            audio = split.audio_before;
            // The next movie's first record begins at its sector's first byte.
            taken = static_cast<uint64_t>(split.block - block) * SECTOR_SIZE;
        }
    }
    // The copy reads the place and meets any sector of it that does not
    // read; the sectors of the chain beyond it, up to the one its end was
    // found in, must read too, as they did when the find read every one.
    const int32_t chain_last = block + static_cast<int32_t>(old.bytes / SECTOR_SIZE);
    size_t known = 0;
    for (int32_t sector = block + static_cast<int32_t>(taken / SECTOR_SIZE); sector <= chain_last; sector++) {
        if (!sector_in_track(tracks, block, sector)) {
            break;
        }
        while (known < lone.read.size() && lone.read[known] < sector) {
            known++;
        }
        if (known < lone.read.size() && lone.read[known] == sector) {
            continue;
        }
        if (cd->sector_data(cd->context, sector) == nullptr) {
            *why = original_unreadable(movie, block, sector);
            return false;
        }
    }
    if (frames != movie.frames) {
        *why = movie.path + " has " + std::to_string(movie.frames) + " frames, " + at + " " +
               std::to_string(old.frames) +
               (also.empty() ? "" : " (" + also.substr(4) + " where another movie may begin)") + how_to_make(block);
        return false;
    }
    const bool old_sound = old.first_audio != 0;
    const bool new_sound = movie.audio_bytes != 0;
    const bool old_known = !old.stereo_fit || old.channels != SoundChannels::unknown;
    const bool old_stereo = old.stereo_fit && old.channels == SoundChannels::stereo;
    if (old_sound != new_sound || (old_sound && old_known && old_stereo != movie.stereo)) {
        *why = movie.path + " has " + sound_of(new_sound, movie.stereo) + ", " + at + " " +
               sound_of(old_sound, old_stereo) + how_to_make(block);
        return false;
    }
    // Sound at another rate takes other bytes a frame; chunks vary by a
    // few bytes where a frame's share is no whole number.
    const double old_each = static_cast<double>(audio) / frames;
    const double new_each = static_cast<double>(movie.audio_bytes) / movie.frames;
    const double tolerance = scan_audio_tolerance(old.first_audio);
    if (new_each > old_each + tolerance || new_each < old_each - tolerance) {
        char sizes[96];
        snprintf(sizes, sizeof sizes, "%.0f bytes of sound a frame, %s %.0f", new_each, at.c_str(), old_each);
        *why = movie.path + " has " + sizes + " (another rate)" + how_to_make(block);
        return false;
    }
    *bytes = taken;
    *read = std::move(lone.read);
    note->clear();
    if (old_sound && !old_known) {
        *note = movie.path + ": whether " + at + " is mono or stereo cannot be told from its sound; " + movie.path +
                " is " + (movie.stereo ? "stereo" : "mono");
    }
    return true;
}
