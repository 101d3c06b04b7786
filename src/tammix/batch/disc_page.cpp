// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/disc_page.h"

#include <sys/stat.h>

#include "mix/movie_lengths.h"
#include "mix/sound_mode.h"
#include "sheet/movie_sheet.h"
#include "sheet/sheet_title.h"
#include "tammix/batch/existing_mix.h"
#include "tammix/batch/file_sha1.h"

namespace {

// "MOVIE1.MIX" -> "MOVIE1.PNG"
std::string sheet_name(const std::string& mix)
{
    // A name without a dot is kept whole, as substr then takes everything: "MOVIE1" gives
    // "MOVIE1.PNG".
    return mix.substr(0, mix.rfind('.')) + ".PNG";
}

// The recorded sheet is the one there: its file holds the bytes drawn.
bool sheet_there(const RecordedSheet& sheet)
{
    struct stat info;
    std::string sha1, why;
    // An entry without a sheet has an empty file name and is turned down before the disk is asked;
    // the sum is taken only of a regular file.
    return !sheet.file.empty() && stat(sheet.file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           file_sha1(sheet.file, &sha1, &why) && sha1 == sheet.sha1;
}

// Draws the sheet of one MIX file and enters it in the movie's record. The entry is built aside
// and assigned at the end, so a failure leaves m->sheet as it was.
bool draw_sheet(const std::string& disc_name, RecordedMovie* m, std::string* why)
{
    const std::string& mix = m->arguments[0];
    RecordedSheet sheet;
    sheet.file = sheet_name(mix);
    MovieSheetFacts facts;
    if (!movie_sheet_write(mix, sheet.file, disc_name + "  " + mix + "  block " + m->arguments[1], facts, *why)) {
        return false;
    }
    // The sum is taken from the file on disk, which is what sheet_there compares on a later run.
    if (!file_sha1(sheet.file, &sheet.sha1, why)) {
        *why = sheet.file + ": cannot read it back: " + *why;
        return false;
    }
    sheet.frames = facts.frames;
    sheet.fps = facts.fps;
    sheet.sound_byte = facts.sound_mode;
    sheet.sound_bytes = facts.sound_bytes;
    sheet.damaged_frames = facts.damaged_frames;
    m->sheet = sheet;
    return true;
}

// The movie's facts as its MIX file holds them, and what they warn of.
void sheet_facts(const RecordedSheet& s, IndexMovie* movie)
{
    // These replace the frames, rate and sound that disc_page first filled in from the scan and
    // the arguments.
    movie->sheet_file = s.file;
    movie->frames = static_cast<uint32_t>(s.frames);
    movie->fps = s.fps;
    movie->sound = sheet_sound_text(s.sound_byte);
    movie->duration = sheet_duration_text(s.frames, s.fps);
    const mix::SoundMode mode = mix::sound_mode_from_byte(s.sound_byte);
    // 1000 bytes of sound count as 2000 samples.
    const uint64_t sample_frames = 2 * s.sound_bytes;  // two 4-bit samples a byte
    // Without a picture rate or a sound rate there is no length to compare, so neither is ever
    // used as zero.
    if (s.fps != 0 && mode.chip_rate_hz != 0) {
        const mix::LengthCheck check = mix::compare_lengths(s.frames, s.fps, sample_frames, mode.chip_rate_hz);
        if (check.differ) {
            movie->warnings.push_back("the sound lasts " + mix::format_seconds(sample_frames, mode.chip_rate_hz) +
                                      " s and the pictures " + mix::format_seconds(s.frames, s.fps) +
                                      " s, more than a frame apart");
        }
    }
    if (s.damaged_frames > 0) {
        movie->warnings.push_back(std::to_string(s.damaged_frames) +
                                  (s.damaged_frames == 1 ? " damaged frame" : " damaged frames"));
    }
}

// The regular file test comes first, so that why_not_a_mix is not run on a pipe or a device.
bool valid_mix(const std::string& file)
{
    struct stat info;
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && why_not_a_mix(file).empty();
}

// Why the movie has no MIX file of its record's here.
std::string not_there(const MovieOutcome& o)
{
    if (o.result == MovieOutcome::FAILED) {
        std::string line = "not converted: " + o.line;
        if (!o.messages.empty()) {
            // Only the last message of a failed conversion is shown, in brackets after its line.
            line += " (" + o.messages.back() + ")";
        }
        return line;
    }
    return o.line;
}

}  // namespace

std::string unreadable_warning(const std::vector<SectorRun>& runs)
{
    const uint64_t count = sectors_in(runs);
    // One sector reads "1 sector ... began in it", three read "3 sectors ... began in one".
    return std::to_string(count) + (count == 1 ? " sector" : " sectors") + " of the data could not be read (" +
           sector_runs_text(runs) + "): the scan cannot tell whether a movie began in " + (count == 1 ? "it" : "one");
}

// Fills the disc's part of the page and, in the same pass, brings the sheet entries of *record up
// to date, so a caller that keeps the record must write it afterwards. Entry i of outcomes belongs
// to movie i of the record. A sheet that fails becomes a warning on its movie and the loop goes
// on; *why keeps the first such reason.
bool disc_page(const std::string& disc_name, DiscRecord* record, const std::vector<MovieOutcome>& outcomes, bool draw,
               IndexDisc* disc, std::string* why)
{
    bool drawn = true;
    if (!record->unreadable.empty()) {
        disc->warnings.push_back(unreadable_warning(record->unreadable));
    }
    for (size_t i = 0; i < record->movies.size() && i < outcomes.size(); ++i) {
        RecordedMovie& m = record->movies[i];
        const MovieOutcome& o = outcomes[i];
        IndexMovie movie;
        movie.mix_file = m.arguments[0];
        // The arguments hold the MIX name at 0, the block at 1 and the frame rate at 3. std::stoul
        // throws on text that does not start with a number, so every entry needs at least four
        // arguments with numbers in these places.
        movie.block = static_cast<uint32_t>(std::stoul(m.arguments[1]));
        movie.frames = m.scan_frames;
        movie.fps = static_cast<unsigned>(std::stoul(m.arguments[3]));
        movie.sound = m.sound;
        if (m.channels_guessed) {
            movie.warnings.push_back(m.sound + " guessed: the chunks fit mono and stereo alike; the sound told");
        }
        const bool there = o.result == MovieOutcome::COMPLETED || o.result == MovieOutcome::VERIFIED;
        if (!there) {
            movie.warnings.push_back(not_there(o));
        }
        // A MIX file this program did not record, left where it was: its
        // sheet is drawn as that of any MIX file, and not recorded.
        const bool foreign = o.result == MovieOutcome::SKIPPED && m.mix_size < 0 && draw && valid_mix(m.arguments[0]);
        // A movie left (its source changed) still shows the sheet of the
        // file that is there, where it is the one drawn of it.
        const bool kept = o.result != MovieOutcome::COMPLETED && m.mix_size >= 0 && sheet_there(m.sheet);
        // A sheet that is gone, altered or drawn of an earlier conversion is dropped from the
        // record before a new one is tried, so a failed drawing leaves no stale entry.
        if (!kept) {
            m.sheet = RecordedSheet();
        }
        std::string sheet_why;
        // A verified movie whose sheet is intact is not drawn again; a newly converted one always
        // is when drawing is asked for.
        if ((there || foreign) && !kept && draw && !draw_sheet(disc_name, &m, &sheet_why)) {
            movie.warnings.push_back("no contact sheet: " + sheet_why);
            if (drawn) {
                *why = sheet_why;
            }
            drawn = false;
        }
        // Without a sheet the movie keeps the facts of the scan and its arguments.
        if (!m.sheet.file.empty()) {
            sheet_facts(m.sheet, &movie);
        }
        // Cleared only after sheet_facts has copied it to the page, so the page shows the sheet
        // while the record does not claim it.
        if (foreign) {
            m.sheet = RecordedSheet();
        }
        disc->movies.push_back(movie);
    }
    return drawn;
}
