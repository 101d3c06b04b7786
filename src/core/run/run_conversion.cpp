// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/run/run_conversion.h"

#include "base/print.h"
#include "base/sys.h"
#include "core/cdrom/drive_check.h"
#include "core/cdrom/sector_stream.h"
#include "core/movie/extract.h"
#include "core/movie/fps.h"
#include "core/movie/movie_notes.h"
#include "core/movie/temp_files.h"
#include "core/run/command_line.h"
#include "mix/mix_layout.h"
#include "mix/mix_writer.h"

// The output must not be one of the temporary files: writing it would
// destroy the extracted chunks it is made from.
static void refuse_temp_file_output(const char* filename)
{
    if (sys_same_file(filename, TEMP_VIDEO_NAME)) {
        fail_run("The output file must not be " TEMP_VIDEO_NAME ".");
    }
    if (sys_same_file(filename, TEMP_AUDIO_NAME)) {
        fail_run("The output file must not be " TEMP_AUDIO_NAME ".");
    }
}

// The output created before the extraction, for the chunks to go straight
// to their places in its data area behind the room that its header and
// index take, where the platform can and the frame count alone fixes that
// room; otherwise nullptr, and the chunks wait in the temporary files.
static SysFile* begin_placed_output(const RunSettings* settings, uint32_t* header_area)
{
    if (settings->total_frames < 0 || settings->total_frames > MAX_TOTAL_FRAMES) {
        return nullptr;
    }
    *header_area = mix_header_area_for(static_cast<uint32_t>(settings->total_frames));
    return *header_area == 0 ? nullptr : sys_output_begin(settings->filename, *header_area);
}

int run_conversion(int argc, char** argv, const CdService* cd)
{
    // 1. CD-ROM service and drive checks, with the disc line.
    cd_check_drive(cd);

    // 2. The arguments, then the start block echoed.
    const char* bad_number = check_stream_numbers(argv);
    if (bad_number != nullptr) {
        fail_run(bad_number);
    }
    RunSettings settings = parse_command_line(argc, argv);
    refuse_temp_file_output(settings.filename);
    if (sys_file_is_disc(settings.filename)) {
        fail_run("The output file must not be a file of the disc image.");
    }
    print_number_line("", settings.start_block);

    // 3. The stream primed at its first sector.
    SectorStream stream;
    stream_open(&stream, cd, settings.start_block);

    // 4. Every frame record into the size tables, and its chunks into the
    // temporary files or, where the output is begun already, into its place.
    bool stereo = sound_mode_is_stereo(settings.sound_mode);
    uint32_t header_area = 0;
    SysFile* mix = begin_placed_output(&settings, &header_area);
    ExtractedFiles files = extract_frames(&stream, settings.total_frames, mix, header_area, stereo);

    // 5. The output file. The temporary files exist now, so a name that
    // reaches one only by a spelling the first check could not resolve (a
    // case-insensitive file system) is caught here, before it is emptied.
    if (mix == nullptr) {
        refuse_temp_file_output(settings.filename);
        mix = sys_file_create(settings.filename);
        if (mix == nullptr) {
            fail_run("File open error.");
        }
    }

    // 6. Segments of the first frame's video chunk, counted as it was read.
    print_number_line("RAINBOW block number=", files.rainbow_blocks);

    // 7. The frame rate, given or estimated from the first audio chunk.
    uint8_t fps = settings.fps;
    if (!settings.has_fps) {
        uint16_t first_audio = sys_table_get(AUDIO_SIZE_TABLE, 0);
        if (first_audio == 0) {
            fail_run("FPS can not be estimated: the first frame has no audio. Give FPS.");
        }
        fps = estimate_fps(first_audio);
    }
    note_pace(static_cast<uint32_t>(settings.total_frames), settings.sound_mode, fps);

    // 8. The MIX file, complete only once it is closed without a failure;
    // then the temporary files, where there are any, are closed and deleted.
    MixMovie movie = {settings.filename, static_cast<uint32_t>(settings.total_frames), settings.sound_mode,
                      files.rainbow_blocks, fps};
    write_mix_file(&movie, mix, files.video, files.audio);
    if (!sys_file_close(mix)) {
        fail_run("Write error.");
    }
    if (files.video != nullptr) {
        sys_file_close(files.audio);
        sys_file_close(files.video);
        if (!sys_file_delete(TEMP_VIDEO_NAME) || !sys_file_delete(TEMP_AUDIO_NAME)) {
            fail_run("Temporary file delete error.");
        }
    } else {
        // A completed run leaves only its MIX file, as one that took its
        // working files does: none that an earlier run left either.
        sys_work_file_discard(TEMP_VIDEO_NAME);
        sys_work_file_discard(TEMP_AUDIO_NAME);
    }
    sys_progress(PROGRESS_DONE, movie.total_frames, movie.total_frames);

    // 9.
    print_line("Completed.");
    note_frames_without_video(movie.total_frames);
    return 0;
}
