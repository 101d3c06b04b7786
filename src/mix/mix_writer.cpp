// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_writer.h"

#include "base/byte_order.h"
#include "base/print.h"
#include "base/work_buffer.h"

static_assert(MIX_STEREO_PIECE + MIX_STEREO_PIECE / 2 <= WORK_BUFFER_SIZE, "a stereo piece splits in the work buffer");

constexpr uint32_t INDEX_BATCH = WORK_BUFFER_SIZE / MIX_ENTRY_SIZE;

MixLayout mix_plan(uint32_t total_frames, bool stereo)
{
    uint32_t total_data = 0;
    for (uint32_t i = 0; i < total_frames; ++i) {
        total_data += sys_table_get(VIDEO_SIZE_TABLE, i);
        total_data += mix_audio_bytes(sys_table_get(AUDIO_SIZE_TABLE, i), stereo);
    }
    return mix_layout_for(total_frames, total_data);
}

void split_stereo_chunk(const uint8_t* chunk, uint32_t a, uint8_t first, uint8_t* half)
{
    uint32_t half_size = a / 2;
    // Whole groups first, two bytes of each, with no test per byte: this
    // loop runs over every byte of stereo sound.
    const uint8_t* group = chunk + first;
    uint32_t whole_groups = a / 4;
    for (uint32_t g = 0; g < whole_groups; ++g) {
        __builtin_memcpy(half + 2 * g, group + 4 * g, 2);  // one 2-byte move
    }
    // Then the channel's bytes of an incomplete last group.
    for (uint32_t k = 2 * whole_groups; k < half_size; ++k) {
        uint32_t source = 4 * (k / 2) + first + (k & 1u);
        half[k] = source < a ? chunk[source] : 0;
    }
}

void split_stereo_in_place(uint8_t* chunk, uint32_t a, uint8_t* first_half)
{
    // One pass, each group read once: channel 2's two bytes of group g go
    // to bytes 2g and 2g + 1, which lie in groups already read.
    uint32_t whole_groups = a / 4;
    for (uint32_t g = 0; g < whole_groups; ++g) {
        uint8_t group[4];
        __builtin_memcpy(group, chunk + 4 * g, 4);
        __builtin_memcpy(first_half + 2 * g, group, 2);
        __builtin_memcpy(chunk + 2 * g, group + 2, 2);
    }
    // An incomplete last group gives each half at most one byte. Channel
    // 1's is taken first: channel 2's may land on it (a chunk of 3 bytes).
    uint32_t k = 2 * whole_groups;
    if (k < a / 2) {
        uint32_t source = 4 * whole_groups;
        first_half[k] = chunk[source];
        chunk[k] = source + 2 < a ? chunk[source + 2] : 0;
    }
}

// A write of 0 bytes does nothing, so nothing the platform answers to it
// can end the run.
static void write_or_fail(SysFile* file, const void* data, uint32_t n)
{
    if (n != 0 && !sys_file_write(file, data, n)) {
        fail_run("Write error.");
    }
}

static void read_or_fail(SysFile* file, uint32_t n)
{
    if (sys_file_read(file, work_buffer, n) != n) {
        fail_run("Temporary file read error.");
    }
}

static void write_zeros(SysFile* mix, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        work_buffer[i] = 0;
    }
    write_or_fail(mix, work_buffer, n);
}

// Index entries are gathered in the work buffer and written a batch at a
// time; the bytes are those of one 4-byte write per entry.
struct IndexWriter {
    SysFile* mix;
    uint32_t used;
};

static void index_flush(IndexWriter* index)
{
    write_or_fail(index->mix, work_buffer, index->used * MIX_ENTRY_SIZE);
    index->used = 0;
}

// Room for one more frame's entries, flushing the batch when it is full.
static uint8_t* index_room(IndexWriter* index, uint32_t entries)
{
    if (index->used + entries > INDEX_BATCH) {
        index_flush(index);
    }
    uint8_t* at = work_buffer + index->used * MIX_ENTRY_SIZE;
    index->used += entries;
    return at;
}

static void write_index(SysFile* mix, uint32_t total_frames, bool stereo, const MixLayout* layout)
{
    IndexWriter index = {mix, 0};
    for (uint32_t i = 0; i < total_frames; ++i) {
        mix_frame_entries(index_room(&index, 3), sys_table_get(VIDEO_SIZE_TABLE, i), sys_table_get(AUDIO_SIZE_TABLE, i),
                          stereo);
    }
    uint8_t* end = index_room(&index, 2);
    index.used -= 2 - mix_index_end(end, layout);
    index_flush(&index);
}

// Copies n bytes of a temporary file to the MIX file, a work buffer's
// worth at a time.
static void copy_piece(SysFile* from, SysFile* mix, uint32_t n)
{
    while (n > 0) {
        uint32_t piece = n < WORK_BUFFER_SIZE ? n : WORK_BUFFER_SIZE;
        SysCopyResult result = sys_file_copy(from, mix, piece);
        if (result == SYS_COPY_READ_FAILED) {
            fail_run("Temporary file read error.");
        }
        if (result == SYS_COPY_WRITE_FAILED) {
            fail_run("Write error.");
        }
        n -= piece;
    }
}

// Writes both channel halves of the stereo chunk of a bytes that begins at
// offset chunk_start of the audio file, and leaves the file after it. A
// chunk that does not split inside the work buffer is read once for each
// channel, in pieces.
static void copy_stereo_chunk(SysFile* audio, SysFile* mix, uint32_t chunk_start, uint32_t a)
{
    if (a <= MIX_STEREO_PIECE) {
        read_or_fail(audio, a);
        split_stereo_in_place(work_buffer, a, work_buffer + a);
        write_or_fail(mix, work_buffer + a, a / 2);
        write_or_fail(mix, work_buffer, a / 2);
        return;
    }
    for (uint8_t first = 0; first <= 2; first = static_cast<uint8_t>(first + 2)) {
        if (!sys_file_seek(audio, chunk_start)) {
            fail_run("Temporary file read error.");
        }
        for (uint32_t done = 0; done < a; done += MIX_STEREO_PIECE) {
            uint32_t piece = a - done < MIX_STEREO_PIECE ? a - done : MIX_STEREO_PIECE;
            read_or_fail(audio, piece);
            split_stereo_chunk(work_buffer, piece, first, work_buffer + piece);
            write_or_fail(mix, work_buffer + piece, piece / 2);
        }
    }
}

static void write_data(SysFile* mix, SysFile* video, SysFile* audio, uint32_t total_frames, bool stereo)
{
    uint32_t audio_offset = 0;
    for (uint32_t i = 0; i < total_frames; ++i) {
        uint16_t v = sys_table_get(VIDEO_SIZE_TABLE, i);
        uint16_t a = sys_table_get(AUDIO_SIZE_TABLE, i);
        copy_piece(video, mix, v);
        if (a != 0) {
            if (stereo) {
                copy_stereo_chunk(audio, mix, audio_offset, a);
            } else {
                copy_piece(audio, mix, a);
            }
            audio_offset += a;
        }
        sys_progress(PROGRESS_WRITE, i + 1, total_frames);
    }
}

void write_mix_file(const MixMovie* movie, SysFile* mix, SysFile* video, SysFile* audio)
{
    bool stereo = sound_mode_is_stereo(movie->sound_mode);
    MixLayout layout = mix_plan(movie->total_frames, stereo);
    bool placed = video == nullptr;
    if (placed) {
        write_zeros(mix, layout.data_pad);
        if (!sys_file_seek(mix, 0)) {
            fail_run("Write error.");
        }
    }

    uint8_t header[MIX_HEADER_SIZE];
    mix_build_header(header, movie->filename, movie->rainbow_blocks, movie->fps, movie->sound_mode, &layout);
    write_or_fail(mix, header, MIX_HEADER_SIZE);
    print_line("MIX file making...");

    write_index(mix, movie->total_frames, stereo, &layout);
    write_zeros(mix, layout.header_pad);
    if (!placed) {
        write_data(mix, video, audio, movie->total_frames, stereo);
        write_zeros(mix, layout.data_pad);
    }
}
