// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/original_video.h"

#include <errno.h>
#include <string.h>

// Decodes an original movie's pictures one after another and notes, for each strip, where its
// bytes lie and which tables it relied on. original_video_open starts a fresh decoder state, and
// each original_video_next carries it on, so frames have to be taken in order from the first.
bool original_video_open(OriginalVideo& v, const std::string& path, std::string& why)
{
    v.path = path;
    v.state = RainbowState();
    if (!mix_file_open(v.file, path, why))
        return false;
    v.strips = v.file.report.rainbow_blocks;
    return true;
}

bool original_video_next(OriginalVideo& v, OriginalFrame& f, std::string& why)
{
    MixFrame frame;
    if (!mix_pieces_next(v.file.pieces, frame)) {
        why = v.path +
              (errno ? std::string(": cannot read: ") + strerror(errno) : ": has fewer frames than the pictures");
        return false;
    }
    f.chunk.resize(frame.video_size);
    if (!mix_pieces_read(v.file.pieces, frame.video_offset, frame.video_size, f.chunk.data())) {
        why = v.path + ": cannot read: " + (errno ? strerror(errno) : "the file ends early");
        return false;
    }
    picture_resize(f.picture, v.strips);
    f.strips.assign(v.strips, OriginalStrip());
    // As decode_frame walks the chunk, noting each strip's bytes and needs.
    const uint8_t* chunk = f.chunk.data();
    const size_t size = f.chunk.size();
    size_t position = 0;
    for (int s = 0; s < v.strips; s++) {
        const size_t header = find_strip_header(chunk, size, position);
        // No further header: this strip and those below it are filled with 128, 128, 128 and keep
        // decoded false.
        if (header >= size) {
            for (int missing = s; missing < v.strips; missing++)
                picture_fill_strip(f.picture, missing, 128, 128, 128);
            break;
        }
        OriginalStrip& strip = f.strips[s];
        // Copied before decode_strip, which is handed the state and may replace the tables;
        // afterwards the ones in force before this strip could be lost.
        memcpy(strip.base, v.state.base_y, 64);
        memcpy(strip.base + 64, v.state.base_uv, 64);
        const StripResult r = decode_strip(v.state, chunk, size, header, f.picture, s);
        strip.begin = header;
        strip.decoded = r.ok;
        strip.tables = !r.palette && chunk[header + 1] == STRIP_DCT_TABLES;
        strip.reads_base = r.reads_base_tables;
        strip.reads_working = r.reads_working_tables;
        position = r.next;
    }
    // Each strip's bytes run to the next header, the last one's to the end.
    for (int s = 0; s < v.strips; s++) {
        OriginalStrip& strip = f.strips[s];
        if (!strip.decoded)
            continue;
        // With headers at 0, 700 and 1500 in a chunk of 2000 bytes, the strips end at 700, 1500
        // and 2000. A strip never found keeps begin 0 and so bounds nothing, while one that was
        // found but failed to decode still ends the strip before it.
        strip.end = size;
        for (int t = s + 1; t < v.strips; t++)
            if (f.strips[t].begin > strip.begin) {
                strip.end = f.strips[t].begin;
                break;
            }
    }
    return true;
}

void original_video_close(OriginalVideo& v)
{
    mix_file_close(v.file);
}
