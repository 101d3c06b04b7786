// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/scan/scan_table.h"

#include "core/movie/pace.h"
#include "find/scan_rules.h"
#include "tammix/scan/shell_word.h"

namespace {

// When the first frame has no audio the rate cannot be estimated; the
// command then names this one, and a note says so.
constexpr uint32_t RATE_WITHOUT_AUDIO = 30;
// The converter's default sampling-rate code is 3 (15780 Hz mono), the
// mode the commands propose unless the sound itself is stereo; its stereo
// form is 11. Code 0 means no sound.
constexpr uint8_t MONO_CODE = 3;
constexpr uint8_t STEREO_CODE = 11;
constexpr uint8_t NO_SOUND_CODE = 0;

std::string size_range(uint32_t low, uint32_t high)
{
    if (low == high) {
        return with_thousands(low);
    }
    return with_thousands(low) + " - " + with_thousands(high);
}

std::string padded_left(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded_right(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

struct Row {
    std::string block, frames, video, audio, fps, command;
};

std::string program_words(const char* source)
{
    if (source == nullptr) {
        return "tammix";
    }
    if (has_control_character(source)) {
        return "tammix --cdrom=SOURCE";
    }
    return "tammix " + shell_word(std::string("--cdrom=") + source);
}

std::string convert_command(const std::string& program, const std::string& file, int32_t block, uint32_t frames)
{
    return program + " " + file + " " + std::to_string(block) + " " + std::to_string(frames);
}

uint32_t run_frames(uint32_t frames)
{
    return frames < SCAN_MAX_RUN_FRAMES ? frames : SCAN_MAX_RUN_FRAMES;
}

// The rate at which the pictures of the frames a command converts last as
// long as their sound in sound_mode, for a part of `frames` frames that
// holds `audio` bytes: a run converts at most SCAN_MAX_RUN_FRAMES of them,
// whose share of the sound is taken in proportion (the rate is constant).
// Within the 1 to 255 an FPS argument gives.
uint32_t agreeing_fps(uint32_t frames, uint64_t audio, uint8_t sound_mode)
{
    const uint32_t converted = run_frames(frames);
    const uint64_t bytes = frames == 0 ? 0 : audio * converted / frames;
    const uint32_t fps = pace_matching_fps(converted, static_cast<uint32_t>(bytes), sound_mode);
    return fps < 1 ? 1 : (fps > 255 ? 255 : fps);
}

// What a command needs after the frame count: the rate at which pictures
// and sound agree in mono, the mode it proposes; for a movie without sound
// a rate in place of the estimate, and the no-sound code.
bool heard_stereo(const Candidate& c)
{
    return c.first_audio != 0 && c.channels == SoundChannels::stereo;
}

std::string rate_words(const Candidate& c, uint32_t frames, uint64_t audio)
{
    if (c.first_audio == 0) {
        return " " + std::to_string(RATE_WITHOUT_AUDIO) + " " + std::to_string(NO_SOUND_CODE);
    }
    if (heard_stereo(c)) {
        return " " + std::to_string(agreeing_fps(frames, audio, STEREO_CODE)) + " " + std::to_string(STEREO_CODE);
    }
    return " " + std::to_string(agreeing_fps(frames, audio, MONO_CODE));
}

Row row_of(const Candidate& c, size_t number, const std::string& program)
{
    std::string command = program;
    for (const std::string& word : candidate_arguments(c, number)) {
        command += " " + word;
    }
    Row row;
    row.block = std::to_string(c.block);
    row.frames = std::to_string(c.frames);
    row.video = size_range(c.video_min, c.video_max);
    row.audio = size_range(c.audio_min, c.audio_max);
    row.command = command;
    row.fps = c.first_audio == 0 ? "-" : std::to_string(candidate_fps(c));
    return row;
}

std::string split_note(const Candidate& c, size_t number, const std::string& program)
{
    if (c.splits.empty()) {
        return movie_file(number) + " may be several movies back to back: many of its frame records " +
               "begin at a sector's first byte with the same audio size, as a new stream would; " +
               "they were not all followed.\n";
    }
    std::string note = movie_file(number) + " may be " + std::to_string(c.splits.size() + 1) + " movies back to back: ";
    for (size_t i = 0; i < c.splits.size(); ++i) {
        note += (i == 0 ? "at block " : ", at block ") + std::to_string(c.splits[i].block) + " (after " +
                std::to_string(c.splits[i].frame) + " frames)";
    }
    note += std::string(" a frame record begins at a sector's first byte with the same audio size,") +
            " as a new stream would" + (c.more_splits ? " (further such places were not followed)" : "") +
            ". To convert them apart:\n";
    int32_t block = c.block;
    uint32_t frame = 0;
    uint64_t audio = 0;
    for (size_t i = 0; i <= c.splits.size(); ++i) {
        uint32_t end = i < c.splits.size() ? c.splits[i].frame : c.frames;
        uint64_t end_audio = i < c.splits.size() ? c.splits[i].audio_before : c.audio_total;
        std::string file = "MOVIE" + std::to_string(number) + "-" + std::to_string(i + 1) + ".MIX";
        note += "  " + convert_command(program, file, block, run_frames(end - frame)) +
                rate_words(c, end - frame, end_audio - audio) + "\n";
        if (i < c.splits.size()) {
            block = c.splits[i].block;
            frame = c.splits[i].frame;
            audio = c.splits[i].audio_before;
        }
    }
    return note;
}

std::string notes_of(const Candidate& c, size_t number, const std::string& program)
{
    std::string notes;
    std::string file = movie_file(number);
    if (c.first_audio == 0) {
        const std::string rate = std::to_string(RATE_WITHOUT_AUDIO);
        notes += file + ": its first frame has no audio, so the frame rate cannot be estimated; " +
                 "the command gives " + rate +
                 " frames per second and no sound (code 0): " + "put the movie's rate in place of " + rate + ".\n";
    } else if (c.stereo_fit && c.channels == SoundChannels::unknown) {
        notes += file + ": the audio chunks could also be stereo (multiples of 4 bytes, at most " +
                 with_thousands(SCAN_STEREO_AUDIO_LIMIT) +
                 "); if the sound is stereo: " + convert_command(program, file, c.block, run_frames(c.frames)) + " " +
                 std::to_string(agreeing_fps(c.frames, c.audio_total, STEREO_CODE)) + " " +
                 std::to_string(STEREO_CODE) + "\n";
    }
    if (c.cut_by_unreadable) {
        notes += file + ": its frame records break off at sector " + std::to_string(c.unreadable_sector) +
                 ", which cannot be read; the movie may have more frames than listed.\n";
    } else if (c.met_unreadable) {
        notes += file + ": sector " + std::to_string(c.unreadable_sector) +
                 ", inside the movie, cannot be read; its conversion fails there.\n";
    }
    if (c.frames > SCAN_MAX_RUN_FRAMES) {
        notes += file + ": " + with_thousands(c.frames) + " frames are more than one run converts (" +
                 with_thousands(SCAN_MAX_RUN_FRAMES) + "); the command converts the first " +
                 with_thousands(SCAN_MAX_RUN_FRAMES) + ".\n";
    }
    if (!c.splits.empty() || c.more_splits) {
        notes += split_note(c, number, program);
    }
    return notes;
}

// The runs of unreadable sectors the closing line names at most; --json
// lists them all.
constexpr size_t RUNS_NAMED = 10;

std::string run_words(const SectorRun& run)
{
    return run.first == run.last ? std::to_string(run.first)
                                 : std::to_string(run.first) + "-" + std::to_string(run.last);
}

// "Read error at sector 1200: ..." or "Read errors at sectors 1200, 1300-1310 and 2000: ...".
std::string unreadable_line(const std::vector<int32_t>& sectors)
{
    const std::string list = sector_runs_text(sector_runs(sectors));
    if (sectors.size() == 1) {
        return "Read error at sector " + list +
               ": the scan went on past it; a movie that begins there cannot be found.\n";
    }
    return "Read errors at " + with_thousands(sectors.size()) + " sectors, " + list +
           ": the scan went on past them; a movie that begins in one cannot be found.\n";
}

std::string table_of(const std::vector<Row>& rows)
{
    Row head = {"block", "frames", "video bytes/frame", "audio bytes/frame", "fps", "command"};
    size_t w_block = head.block.size(), w_frames = head.frames.size(), w_video = head.video.size();
    size_t w_audio = head.audio.size(), w_fps = head.fps.size();
    for (const Row& r : rows) {
        if (r.block.size() > w_block) {
            w_block = r.block.size();
        }
        if (r.frames.size() > w_frames) {
            w_frames = r.frames.size();
        }
        if (r.video.size() > w_video) {
            w_video = r.video.size();
        }
        if (r.audio.size() > w_audio) {
            w_audio = r.audio.size();
        }
        if (r.fps.size() > w_fps) {
            w_fps = r.fps.size();
        }
    }
    std::string text;
    std::vector<Row> all = {head};
    all.insert(all.end(), rows.begin(), rows.end());
    for (const Row& r : all) {
        // Numbers stand to the right of their columns, text to the left.
        text += padded_left(r.block, w_block) + "  " + padded_left(r.frames, w_frames) + "  " +
                padded_right(r.video, w_video) + "  " + padded_right(r.audio, w_audio) + "  " +
                padded_right(r.fps, w_fps) + "  " + r.command + "\n";
    }
    return text;
}

}  // namespace

std::string movie_file(size_t number)
{
    return "MOVIE" + std::to_string(number) + ".MIX";
}

std::vector<std::string> candidate_arguments(const Candidate& c, size_t number)
{
    std::vector<std::string> args = {movie_file(number), std::to_string(c.block), std::to_string(run_frames(c.frames))};
    if (c.first_audio == 0) {
        args.push_back(std::to_string(RATE_WITHOUT_AUDIO));
        args.push_back(std::to_string(NO_SOUND_CODE));
    } else {
        args.push_back(std::to_string(candidate_fps(c)));
        if (heard_stereo(c)) {
            args.push_back(std::to_string(STEREO_CODE));
        }
    }
    return args;
}

uint32_t candidate_fps(const Candidate& c)
{
    return c.first_audio == 0 ? 0 : agreeing_fps(c.frames, c.audio_total, heard_stereo(c) ? STEREO_CODE : MONO_CODE);
}

std::string candidate_notes(const Candidate& c, size_t number, const char* source)
{
    return notes_of(c, number, program_words(source));
}

std::vector<SectorRun> sector_runs(const std::vector<int32_t>& sectors)
{
    std::vector<SectorRun> runs;
    for (int32_t sector : sectors) {
        if (!runs.empty() && runs.back().last + 1 == sector) {
            runs.back().last = sector;
        } else {
            runs.push_back(SectorRun{sector, sector});
        }
    }
    return runs;
}

std::string sector_runs_text(const std::vector<SectorRun>& runs)
{
    const size_t named = runs.size() < RUNS_NAMED ? runs.size() : RUNS_NAMED;
    std::string list;
    for (size_t i = 0; i < named; ++i) {
        const bool last = i + 1 == named && named == runs.size();
        list += (i == 0 ? "" : last ? " and " : ", ") + run_words(runs[i]);
    }
    if (named < runs.size()) {
        const size_t more = runs.size() - named;
        list += " and " + std::to_string(more) + (more == 1 ? " more run" : " more runs");
    }
    return list;
}

std::string with_thousands(uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string scan_table(const ScanOutcome& outcome)
{
    const std::string program = program_words(outcome.source);
    const std::string chain_rule = "frame records that chain for at least " + std::to_string(outcome.min_frames) +
                                   (outcome.min_frames == 1 ? " frame" : " frames");
    std::string text;
    if (!outcome.candidates.empty()) {
        std::vector<Row> rows;
        std::string notes;
        for (size_t i = 0; i < outcome.candidates.size(); ++i) {
            rows.push_back(row_of(outcome.candidates[i], i + 1, program));
            notes += notes_of(outcome.candidates[i], i + 1, program);
        }
        text += table_of(rows) + "\n" + notes;
        if (outcome.source != nullptr && has_control_character(outcome.source)) {
            text += "The source's name holds control characters: "
                    "put it in place of SOURCE in the commands.\n";
        }
        size_t n = outcome.candidates.size();
        text += std::to_string(n) + (n == 1 ? " candidate" : " candidates") + ", found by structure (" + chain_rule +
                "), not read from a table of contents.\n";
    }
    if (outcome.candidates.empty()) {
        text += "No candidate: no " + chain_rule + " in the " + with_thousands(outcome.sectors) +
                (outcome.sectors == 1 ? " sector" : " sectors") + " of the data tracks.\n";
    }
    if (!outcome.unreadable.empty()) {
        text += unreadable_line(outcome.unreadable);
    }
    return text;
}
