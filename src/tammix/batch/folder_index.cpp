// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/folder_index.h"

#include "find/sound_channels.h"
#include "index/index_page.h"
#include "mix/movie_lengths.h"
#include "mix/sound_mode.h"
#include "sheet/movie_sheet.h"
#include "sheet/sheet_title.h"
#include "tammix/batch/existing_mix.h"

namespace {

// "MOVIE1.MIX" -> "MOVIE1.PNG"
std::string sheet_name(const std::string& mix)
{
    // A name without a dot is kept whole, since rfind then gives npos, and only gains the ending.
    return mix.substr(0, mix.rfind('.')) + ".PNG";
}

std::string disc_name(const char* source)
{
    if (!source)
        return "the first CD-ROM drive";
    const std::string path = source;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return path.substr(path.rfind('/') + 1);
}

// Lists at most 20 sectors but counts them all: for 25 the text says 25, names the first 20 and
// ends in ", ...".
std::string unreadable_warning(const std::vector<int32_t>& sectors)
{
    std::string list;
    for (size_t i = 0; i < sectors.size() && i < 20; i++)
        list += (i ? ", " : "") + std::to_string(sectors[i]);
    if (sectors.size() > 20)
        list += ", ...";
    return std::to_string(sectors.size()) + (sectors.size() == 1 ? " sector" : " sectors") +
           " could not be read: " + list;
}

}  // namespace

// File names are relative, so the current folder must be the one that holds the MIX files. The
// first sheet that cannot be drawn ends the work before index.html is written; sheets drawn until
// then stay.
bool write_folder_index(const ScanOutcome& outcome, const std::vector<MovieOutcome>& outcomes, std::string& why)
{
    IndexRecord record;
    IndexDisc disc;
    disc.name = disc_name(outcome.source);
    record.title = disc.name;
    if (!outcome.unreadable.empty())
        disc.warnings.push_back(unreadable_warning(outcome.unreadable));
    // outcomes[i] belongs to candidates[i]; the loop ends with the shorter list.
    for (size_t i = 0; i < outcome.candidates.size() && i < outcomes.size(); i++) {
        const Candidate& c = outcome.candidates[i];
        const std::vector<std::string> args = candidate_arguments(c, i + 1);
        IndexMovie movie;
        movie.mix_file = args[0];
        movie.block = static_cast<uint32_t>(c.block);
        movie.frames = c.frames;
        if (c.stereo_fit)
            movie.warnings.push_back(std::string(sound_channels_name(c.channels)) +
                                     " guessed: the chunks fit mono and stereo alike; the sound told");
        // A movie skipped in this run still goes on to its sheet when the file check finds no
        // fault. One that stops here is listed all the same, with the scan's frame count and no
        // sheet.
        if (outcomes[i].result == MovieOutcome::FAILED || !why_not_a_mix(movie.mix_file).empty()) {
            movie.warnings.push_back("not converted: " + outcomes[i].line);
            disc.movies.push_back(movie);
            continue;
        }
        MovieSheetFacts facts;
        const std::string sheet = sheet_name(movie.mix_file);
        if (!movie_sheet_write(movie.mix_file, sheet,
                               disc.name + "  " + movie.mix_file + "  block " + std::to_string(c.block), facts, why))
            return false;
        movie.sheet_file = sheet;
        // The count found while drawing the sheet replaces the scan's, which was set above for
        // movies that get no sheet.
        movie.frames = static_cast<uint32_t>(facts.frames);
        movie.fps = facts.fps;
        movie.sound = sheet_sound_text(facts.sound_mode);
        movie.duration = sheet_duration_text(facts.frames, facts.fps);
        const mix::SoundMode mode = mix::sound_mode_from_byte(facts.sound_mode);
        const uint64_t sample_frames = 2 * facts.sound_bytes;  // two 4-bit samples a byte
        // A zero rate gives no length to compare. Otherwise sound and pictures are compared as
        // time: at a chip rate of 22050 Hz, 11025 sound bytes are 22050 samples, one second, which
        // 15 frames at 15 fps match.
        if (facts.fps != 0 && mode.chip_rate_hz != 0) {
            const mix::LengthCheck check =
                mix::compare_lengths(facts.frames, facts.fps, sample_frames, mode.chip_rate_hz);
            if (check.differ)
                movie.warnings.push_back("the sound lasts " + mix::format_seconds(sample_frames, mode.chip_rate_hz) +
                                         " s and the pictures " + mix::format_seconds(facts.frames, facts.fps) +
                                         " s, more than a frame apart");
        }
        if (facts.damaged_frames > 0)
            movie.warnings.push_back(std::to_string(facts.damaged_frames) + " damaged frames");
        disc.movies.push_back(movie);
    }
    // push_back copies the disc, so this has to follow the last change to it.
    record.discs.push_back(disc);
    return index_page_write("index.html", record, why);
}
