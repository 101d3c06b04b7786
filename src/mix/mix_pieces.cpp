// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_pieces.h"

#include <errno.h>
#include <unistd.h>

#include "base/byte_order.h"
#include "mix/mix_format.h"

namespace {

// Walks a MIX file's index and data area side by side. Index entries hold sizes but no offsets, so
// each piece's place is found by adding up the sizes before it, starting from the data area that
// the header gives. Opening must succeed before frames are asked for, and they come in order only,
// with a rewind as the way back. Reads use pread, so the descriptor's own position plays no part.
constexpr size_t WINDOW_BYTES = 16 * 1024;

// The next index entry; false at a read error or when the file ends.
bool next_entry(MixPieces& m, uint16_t& size, uint16_t& kind)
{
    const uint64_t end = m.window_offset + m.window.size();
    // An entry cut by the window's end also causes a refill, which starts at that entry and so
    // holds it whole.
    if (m.entry_offset < m.window_offset || m.entry_offset + MIX_ENTRY_SIZE > end) {
        m.window.resize(WINDOW_BYTES);
        const ssize_t got = pread(m.fd, m.window.data(), WINDOW_BYTES, static_cast<off_t>(m.entry_offset));
        if (got < 0)
            return false;
        m.window.resize(static_cast<size_t>(got));
        m.window_offset = m.entry_offset;
        if (m.window.size() < MIX_ENTRY_SIZE) {
            errno = 0;
            return false;
        }
    }
    const uint8_t* entry = m.window.data() + (m.entry_offset - m.window_offset);
    size = get_le16(entry);
    kind = get_le16(entry + 2);
    m.entry_offset += MIX_ENTRY_SIZE;
    return true;
}

}  // namespace

bool mix_pieces_open(MixPieces& m, int fd)
{
    m.fd = fd;
    if (m.fd < 0)
        return false;
    uint8_t header[MIX_HEADER_SIZE];
    // A file shorter than the header leaves errno at 0, so EIO stands in for it.
    if (!mix_pieces_read(m, 0, MIX_HEADER_SIZE, header)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    // Widened before multiplying: 2,097,152 blocks are 4 GiB, which would wrap to 0 in 32 bits.
    m.data_offset = static_cast<uint64_t>(MIX_BLOCK_SIZE) * get_le32(header + MIX_HEADER_BLOCKS_OFFSET);
    mix_pieces_rewind(m);
    return true;
}

void mix_pieces_close(MixPieces& m)
{
    if (m.fd >= 0)
        close(m.fd);
    // Makes a second close do nothing.
    m.fd = -1;
}

void mix_pieces_rewind(MixPieces& m)
{
    m.entry_offset = MIX_HEADER_SIZE;
    m.piece_offset = m.data_offset;
    m.window.clear();
    m.window_offset = 0;
    m.ended = false;
}

bool mix_pieces_next(MixPieces& m, MixFrame& frame)
{
    errno = 0;
    if (m.ended)
        return false;
    frame = MixFrame();
    uint16_t size, kind;
    if (!next_entry(m, size, kind))
        return false;
    if (kind != MIX_VIDEO) {
        // MIX_PAD or MIX_END: the frames are over.
        m.ended = true;
        return false;
    }
    frame.video_size = size;
    frame.video_offset = m.piece_offset;
    m.piece_offset += size;
    for (int channel = 0; channel < 2; channel++) {
        if (!next_entry(m, size, kind))
            return false;
        // Silent channels keep size 0 and move nothing. With data at 2048, a video piece of 3000
        // bytes and two channels of 526 lie at 2048, 5048 and 5574, and the next frame begins at
        // 6100.
        if (kind == MIX_AUDIO_1 || kind == MIX_AUDIO_2) {
            frame.sound_size[channel] = size;
            frame.sound_offset[channel] = m.piece_offset;
            m.piece_offset += size;
        }
    }
    return true;
}

bool mix_pieces_read(const MixPieces& m, uint64_t offset, uint32_t size, uint8_t* out)
{
    uint32_t done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked, so the loop goes on from what has arrived.
        const ssize_t got = pread(m.fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0) {
            errno = 0;
            return false;
        }
        done += static_cast<uint32_t>(got);
    }
    return true;
}
