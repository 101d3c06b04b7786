// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/movie/extract.h"

#include "base/print.h"
#include "core/movie/frame_record.h"
#include "core/movie/temp_files.h"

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

ExtractedFiles extract_frames(SectorStream* stream, int32_t total_frames)
{
    SysFile* video = create_temp(TEMP_VIDEO_NAME);
    SysFile* audio = create_temp(TEMP_AUDIO_NAME);

    // Checked before the size is worked out, so that no count can wrap it.
    bool fits = total_frames >= 0 && total_frames <= MAX_TOTAL_FRAMES;
    uint32_t table_bytes = fits ? (static_cast<uint32_t>(total_frames) + 1) * 2 : 0;
    if (!fits || !sys_table_alloc(VIDEO_SIZE_TABLE, table_bytes) || !sys_table_alloc(AUDIO_SIZE_TABLE, table_bytes)) {
        sys_file_close(video);
        sys_file_close(audio);
        fail_run("Out of memory.");
    }

    print_line("CD-ROM analyzing & extracting...");
    uint32_t frames = static_cast<uint32_t>(total_frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const FrameSizes sizes = read_frame_header(stream);
        sys_table_set(VIDEO_SIZE_TABLE, i, sizes.video);
        sys_table_set(AUDIO_SIZE_TABLE, i, sizes.audio);
        stream_copy(stream, video, sizes.video);
        stream_copy(stream, audio, sizes.audio);
        sys_progress(PROGRESS_EXTRACT, i + 1, frames);
    }

    close_written(audio);
    close_written(video);
    ExtractedFiles files;
    files.video = reopen_temp(TEMP_VIDEO_NAME);
    files.audio = reopen_temp(TEMP_AUDIO_NAME);
    return files;
}
