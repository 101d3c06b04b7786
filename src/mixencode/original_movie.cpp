// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/original_movie.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "base/cd_service.h"
#include "core/mix/mix_format.h"
#include "mixinfo/byte_source.h"
#include "mixinfo/mix_reader.h"

namespace {

std::string read_failure(const std::string& path)
{
    return path + ": cannot read: " + (errno ? strerror(errno) : "the file ends early");
}

// The pieces of the MIX file at path, from a file on disk only: the pieces
// are read by offset, and a FIFO or a device is never waited on.
bool open_pieces(MixPieces& pieces, const std::string& path, std::string& why)
{
    mixinfo::FileSource source;
    if (!source.open(path.c_str())) {
        why = path + ": cannot open: " + strerror(errno);
        return false;
    }
    if (const char* refusal = mixinfo::source_kind_refusal(source.status(), false)) {
        why = path + ": cannot read: " + refusal;
        return false;
    }
    errno = 0;
    if (!mix_pieces_open(pieces, fcntl(source.descriptor(), F_DUPFD_CLOEXEC, 0))) {
        why = read_failure(path);
        mix_pieces_close(pieces);
        return false;
    }
    return true;
}

}  // namespace

bool original_read(OriginalMovie& m, const std::string& path, std::string& why)
{
    m = OriginalMovie();
    m.path = path;
    {
        mixinfo::FileSource source;
        if (!source.open(path.c_str())) {
            why = path + ": cannot open: " + strerror(errno);
            return false;
        }
        const mixinfo::MixReadResult checked = mixinfo::mix_read(source);
        if (!checked.read_ok) {
            why = path + ": cannot read: " + strerror(checked.read_errno);
            return false;
        }
        if (!checked.report.valid()) {
            why = path + ": not a valid MIX file: " + checked.report.errors.front();
            return false;
        }
    }
    MixPieces pieces;
    if (!open_pieces(pieces, path, why)) {
        return false;
    }
    m.strips = pieces.header[MIX_RAINBOW_OFFSET];
    m.fps = pieces.header[MIX_FPS_OFFSET];
    m.sound_byte = pieces.header[MIX_SOUND_OFFSET];
    MixFrame frame;
    uint64_t stream = 0;
    while (mix_pieces_next(pieces, frame)) {
        const uint32_t sound = frame.sound_size[0] + frame.sound_size[1];
        stream += FRAME_RECORD_HEADER + frame.video_size + sound;
        m.stream_ends.push_back(stream);
        m.sound_bytes.push_back(static_cast<uint16_t>(sound));
    }
    const bool ok = errno == 0;
    mix_pieces_close(pieces);
    if (!ok) {
        why = read_failure(path);
        return false;
    }
    m.frames = static_cast<uint32_t>(m.stream_ends.size());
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
    return (stream + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
}

bool original_sound_open(OriginalSound& s, const std::string& path, std::string& why)
{
    s.path = path;
    if (!open_pieces(s.pieces, path, why)) {
        return false;
    }
    return true;
}

bool original_sound_next(OriginalSound& s, std::string& why)
{
    MixFrame frame;
    if (!mix_pieces_next(s.pieces, frame)) {
        why = errno ? read_failure(s.path) : s.path + ": has fewer frames than the pictures";
        return false;
    }
    for (int c = 0; c < 2; c++) {
        s.channel[c].resize(frame.sound_size[c]);
        if (!mix_pieces_read(s.pieces, frame.sound_offset[c], frame.sound_size[c], s.channel[c].data())) {
            why = read_failure(s.path);
            return false;
        }
    }
    return true;
}

void original_sound_close(OriginalSound& s)
{
    mix_pieces_close(s.pieces);
}
