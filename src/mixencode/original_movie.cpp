// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/original_movie.h"

#include <errno.h>
#include <string.h>

#include "base/cd_service.h"
#include "mix/mix_format.h"

namespace {

// Reads from an original MIX file what the encoder has to match or copy. original_read walks the
// frames once and keeps running byte totals, from which original_sector_bytes works out the
// budget; original_sound_open, original_sound_next and original_sound_close walk a file again to
// fetch the sound itself. Both walks tell the end of the frames from a failed read by errno, where
// 0 means no system error.
std::string read_failure(const std::string& path)
{
    return path + ": cannot read: " + (errno ? strerror(errno) : "the file ends early");
}

}  // namespace

bool original_read(OriginalMovie& m, const std::string& path, std::string& why)
{
    // Starts from an empty movie, so a reused one keeps no frames from an earlier file.
    m = OriginalMovie();
    m.path = path;
    MixFile file;
    if (!mix_file_open(file, path, why)) {
        return false;
    }
    MixPieces& pieces = file.pieces;
    m.strips = file.report.rainbow_blocks;
    m.fps = file.report.fps;
    m.sound_byte = file.report.sound_mode;
    MixFrame frame;
    uint64_t stream = 0;
    while (mix_pieces_next(pieces, frame)) {
        const uint32_t sound = frame.sound_size[0] + frame.sound_size[1];
        // A running total, not a size: frames with 3000 and 2000 video bytes and 262 sound bytes
        // each give ends of 3266 and 5532.
        stream += FRAME_RECORD_HEADER + frame.video_size + sound;
        m.stream_ends.push_back(stream);
        m.sound_bytes.push_back(static_cast<uint16_t>(sound));
    }
    // The loop stops the same way at the last frame and on a failed read; errno tells which it
    // was.
    const bool ok = errno == 0;
    mix_file_close(file);
    if (!ok) {
        why = read_failure(path);
        return false;
    }
    m.frames = static_cast<uint32_t>(m.stream_ends.size());
    // Zero strips or a zero rate is accepted only in a movie without frames, where nothing is
    // built on them.
    if (m.frames > 0 && (m.strips == 0 || m.fps == 0)) {
        why = path + ": its header gives " +
              (m.strips == 0 ? "0 strips a picture (byte 37)" : "0 frames a second (byte 38)");
        return false;
    }
    if (m.strips > MIX_LARGEST_STRIPS) {
        why = path + ": its header gives " + std::to_string(m.strips) + " strips a picture (byte 37), more than the " +
              std::to_string(MIX_LARGEST_STRIPS) + " (" + std::to_string(16 * MIX_LARGEST_STRIPS) +
              " lines) a picture has";
        return false;
    }
    return true;
}

uint64_t original_sector_bytes(const OriginalMovie& m)
{
    const uint64_t stream = m.stream_ends.empty() ? 0 : m.stream_ends.back();
    // Rounds up to whole sectors: one byte past a sector counts as two sectors, an exact multiple
    // stays as it is, and an empty stream takes 0.
    return (stream + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
}

bool original_sound_open(OriginalSound& s, const std::string& path, std::string& why)
{
    s.path = path;
    return mix_file_open(s.file, path, why);
}

bool original_sound_next(OriginalSound& s, std::string& why)
{
    MixFrame frame;
    if (!mix_pieces_next(s.file.pieces, frame)) {
        // Running out of frames is a failure here, since the caller asks for one frame's sound per
        // picture.
        why = errno ? read_failure(s.path) : s.path + ": has fewer frames than the pictures";
        return false;
    }
    for (int c = 0; c < 2; c++) {
        s.channel[c].resize(frame.sound_size[c]);
        if (!mix_pieces_read(s.file.pieces, frame.sound_offset[c], frame.sound_size[c], s.channel[c].data())) {
            why = read_failure(s.path);
            return false;
        }
    }
    return true;
}

void original_sound_close(OriginalSound& s)
{
    mix_file_close(s.file);
}
