// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/movie/extract.h"

#include "base/print.h"
#include "base/work_buffer.h"
#include "core/movie/frame_record.h"
#include "core/movie/rainbow.h"
#include "core/movie/temp_files.h"
#include "mix/mix_writer.h"

// A piece of a stereo chunk is gathered in the work buffer behind the
// sector, which the CD-ROM service may hold at its start.
static_assert(SECTOR_SIZE + MIX_STEREO_PIECE <= WORK_BUFFER_SIZE, "a stereo piece fits behind the sector");

static SysFile* create_temp(const char* name)
{
    SysFile* file = sys_work_file_create(name);
    if (file == nullptr) {
        fail_run("File open error.");
    }
    return file;
}

static SysFile* reopen_temp(const char* name)
{
    SysFile* file = sys_work_file_open(name);
    if (file == nullptr) {
        fail_run("File open error.");
    }
    return file;
}

static void close_written(SysFile* file)
{
    if (!sys_file_close(file)) {
        fail_run("Write error.");
    }
}

// The first frame's video chunk, its segments counted on the way.
static uint8_t copy_counted(SectorStream* stream, SysFile* file, uint32_t n)
{
    RainbowCounter counter;
    rainbow_begin(&counter);
    while (n > 0) {
        uint32_t piece;
        const uint8_t* at = stream_next_piece(stream, n, &piece);
        rainbow_feed(&counter, at, piece);
        if (!sys_file_write(file, at, piece)) {
            fail_run("Write error.");
        }
        n -= piece;
    }
    return counter.count;
}

// A stereo chunk of a bytes as the MIX file holds it, straight into its
// place: channel 1's half, then channel 2's, split a piece at a time as
// the MIX writer splits the chunks of the temporary file.
static uint32_t place_stereo_chunk(SectorStream* stream, SysFile* mix, uint32_t a)
{
    uint32_t half = a / 2;
    if (half == 0) {
        stream_skip(stream, a);  // no byte of a channel
        return 0;
    }
    uint8_t* room = sys_file_room(mix, 2 * half);
    if (room == nullptr) {
        fail_run("Write error.");
    }
    for (uint32_t done = 0; done < a; done += MIX_STEREO_PIECE) {
        uint32_t piece = a - done < MIX_STEREO_PIECE ? a - done : MIX_STEREO_PIECE;
        uint8_t* gathered = work_buffer + SECTOR_SIZE;
        stream_read(stream, gathered, piece);
        split_stereo_chunk(gathered, piece, 0, room + done / 2);
        split_stereo_chunk(gathered, piece, 2, room + half + done / 2);
    }
    return 2 * half;
}

ExtractedFiles extract_frames(SectorStream* stream, int32_t total_frames, SysFile* placed, uint32_t offset, bool stereo)
{
    ExtractedFiles files = {nullptr, nullptr, 1};
    SysFile* video = placed;
    SysFile* audio = placed;
    if (placed == nullptr) {
        video = create_temp(TEMP_VIDEO_NAME);
        audio = create_temp(TEMP_AUDIO_NAME);
    }

    // Checked before the size is worked out, so that no count can wrap it.
    bool fits = total_frames >= 0 && total_frames <= MAX_TOTAL_FRAMES;
    uint32_t table_bytes = fits ? (static_cast<uint32_t>(total_frames) + 1) * 2 : 0;
    if (!fits || !sys_table_alloc(VIDEO_SIZE_TABLE, table_bytes) || !sys_table_alloc(AUDIO_SIZE_TABLE, table_bytes)) {
        if (placed == nullptr) {
            sys_file_close(video);
            sys_file_close(audio);
        }
        fail_run("Out of memory.");
    }

    print_line("CD-ROM analyzing & extracting...");
    bool past_4_gb = false;
    uint32_t frames = static_cast<uint32_t>(total_frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const FrameSizes sizes = read_frame_header(stream);
        sys_table_set(VIDEO_SIZE_TABLE, i, sizes.video);
        sys_table_set(AUDIO_SIZE_TABLE, i, sizes.audio);
        if (i == 0) {
            files.rainbow_blocks = copy_counted(stream, video, sizes.video);
        } else {
            stream_copy(stream, video, sizes.video);
        }
        uint32_t before = offset;
        offset += sizes.video;
        if (placed != nullptr && stereo) {
            offset += place_stereo_chunk(stream, placed, sizes.audio);
        } else {
            stream_copy(stream, audio, sizes.audio);
            offset += sizes.audio;
        }
        past_4_gb = past_4_gb || offset < before;
        sys_progress(PROGRESS_EXTRACT, i + 1, frames);
    }

    // Stored now, as the temporary files are closed now, so that a write
    // that fails says so at the same point of the run. (A movie of more
    // than 4 GB, as only a crafted image holds, leaves it to the writes
    // to come: the offset cannot say where its end is.)
    if (placed != nullptr && !past_4_gb && !sys_file_seek(placed, offset)) {
        fail_run("Write error.");
    }
    if (placed == nullptr) {
        close_written(audio);
        close_written(video);
        files.video = reopen_temp(TEMP_VIDEO_NAME);
        files.audio = reopen_temp(TEMP_AUDIO_NAME);
    }
    return files;
}
