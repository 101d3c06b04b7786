// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/put_run.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/cd_service.h"
#include "disc/disc_layout.h"
#include "disc/open_source.h"
#include "disc/source_files.h"
#include "disc/source_service.h"
#include "mixput/disc_copy.h"
#include "mixput/original_movie.h"
#include "mixput/output_files.h"
#include "mixput/output_sheet.h"
#include "mixput/read_back.h"
#include "progress/progress_line.h"

namespace {

int say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line on standard error, off the progress line, under the program's
// name.
void tell(const std::string& line)
{
    progress_line_clear();
    fprintf(stderr, "mixput: %s\n", line.c_str());
}

// tell's line, formatted; the run's exit status after it.
int say(const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    tell(line);
    return 1;
}

// A disc source the run opened, with the CD-ROM operations over it. Its
// note on sectors taken unchecked is told when it closes.
struct OpenDisc {
    std::unique_ptr<DiscSource> source;
    SourceService service;
    CdService cd;

    ~OpenDisc() { close(); }
    void close()
    {
        if (source != nullptr) {
            const std::string note = unsealed_note(*source);
            if (!note.empty()) {
                tell(note);
            }
            source.reset();
        }
    }
};

// Opens path into *disc; false, with *why, when it cannot be opened.
bool open_disc(const char* path, OpenDisc* disc, std::string* why)
{
    disc->source = open_disc_source(path, why);
    if (disc->source == nullptr) {
        return false;
    }
    disc->source->tell = tell;
    disc->service.source = disc->source.get();
    disc->service.tell = tell;
    disc->cd = source_cd_service(&disc->service);
    return true;
}

int64_t sectors_for(uint64_t bytes)
{
    return static_cast<int64_t>((bytes + SECTOR_SIZE - 1) / SECTOR_SIZE);
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The output's files must be none of the disc's, none of the movies', and
// new unless --force.
int check_output_names(const PutOptions& o, const DiscSource* source, const OutputFiles& files)
{
    for (const std::string* name : {&files.cue, &files.data}) {
        if (name->empty()) {
            continue;
        }
        if (source_holds_file(o.source.c_str(), source, name->c_str())) {
            return say("%s: The output file must not be a file of the disc image.", name->c_str());
        }
        for (const PutMovie& movie : o.movies) {
            if (same_file(*name, movie.mix)) {
                return say("%s: the output must not be a MIX file the run reads", name->c_str());
            }
        }
        if (!o.force && exists(*name)) {
            return say("%s exists: give --force to write over it", name->c_str());
        }
    }
    return 0;
}

// Each movie's place: the sectors of the original stream, which the new
// one must fit.
int measure_places(const PutOptions& o, OpenDisc* disc, std::vector<std::unique_ptr<NewStream>>* movies,
                   std::vector<MoviePlace>* places)
{
    for (size_t i = 0; i < o.movies.size(); i++) {
        NewStream* movie = (*movies)[i].get();
        MoviePlace place;
        place.block = o.movies[i].block;
        place.movie = movie;
        std::string why, note;
        if (!check_original_movie(&disc->cd, disc->source.get(), disc->source->data_tracks(), *movie, place.block,
                                  &place.old_bytes, &place.read_by_find, &why, &note)) {
            return say("%s", why.c_str());
        }
        if (!note.empty()) {
            tell(note);
        }
        place.sectors = static_cast<int32_t>(std::max<int64_t>(1, sectors_for(place.old_bytes)));
        const uint64_t room = static_cast<uint64_t>(place.sectors) * SECTOR_SIZE;
        if (movie->bytes > room) {
            return say("%s: its stream takes %llu bytes (%lld sectors), but the original's %u frames at block %ld "
                       "take %llu bytes in %ld sectors: give mixencode --size=%llu",
                       movie->path.c_str(), static_cast<unsigned long long>(movie->bytes),
                       static_cast<long long>(sectors_for(movie->bytes)), movie->frames, static_cast<long>(place.block),
                       static_cast<unsigned long long>(place.old_bytes), static_cast<long>(place.sectors),
                       static_cast<unsigned long long>(room));
        }
        why = why_place_unwritable(*disc->source->layout(), place);
        if (!why.empty()) {
            return say("%s: the stream at block %ld cannot be changed: %s", movie->path.c_str(),
                       static_cast<long>(place.block), why.c_str());
        }
        places->push_back(place);
    }
    std::sort(places->begin(), places->end(),
              [](const MoviePlace& a, const MoviePlace& b) { return a.block < b.block; });
    for (size_t i = 1; i < places->size(); i++) {
        const MoviePlace& a = (*places)[i - 1];
        const MoviePlace& b = (*places)[i];
        if (b.block < a.block + a.sectors) {
            return say("the places of %s (sectors %ld to %ld) and %s (sectors %ld to %ld) overlap",
                       a.movie->path.c_str(), static_cast<long>(a.block), static_cast<long>(a.block + a.sectors - 1),
                       b.movie->path.c_str(), static_cast<long>(b.block), static_cast<long>(b.block + b.sectors - 1));
        }
    }
    return 0;
}

int64_t total_sectors;

void show_written(int64_t sectors, int64_t bytes)
{
    progress_line_update("writing", static_cast<uint64_t>(sectors), static_cast<uint64_t>(total_sectors), "sectors",
                         static_cast<uint64_t>(bytes));
}

int32_t sectors_to_check;

void show_checked(int32_t sectors)
{
    progress_line_update("checking", static_cast<uint64_t>(sectors), static_cast<uint64_t>(sectors_to_check), "sectors",
                         0);
}

bool write_text_file(const std::string& path, const std::string& text, std::string* why)
{
    FILE* file = fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        *why = strerror(errno);
        return false;
    }
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    const int saved = errno;
    if (fclose(file) != 0 || !written) {
        *why = strerror(written ? errno : saved);
        return false;
    }
    return true;
}

// Writes both drafts; false (the reason said) on a failure.
bool write_drafts(DiscSource* source, const OutputPlan& plan, std::vector<MoviePlace>* places, const OutputFiles& files)
{
    std::string why;
    const int fd = open(files.data_draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        say("cannot write '%s': %s", files.data_draft.c_str(), strerror(errno));
        return false;
    }
    total_sectors = plan.file_sectors;
    CopyFailure failed;
    const bool copied = write_disc_copy(source, plan, places, fd, show_written, &failed, &why);
    if (!copied) {
        close(fd);
        if (failed.place != nullptr && failed.sector >= 0) {
            say("cannot read sector %ld of '%s': %s", static_cast<long>(failed.sector), source->name.c_str(),
                why.c_str());
            say("%s", original_unreadable(*failed.place->movie, failed.place->block, failed.sector).c_str());
        } else if (failed.place != nullptr) {
            say("%s", why.c_str());
        } else {
            say("cannot write '%s': %s", files.data.c_str(), why.c_str());
        }
        return false;
    }
    if (close(fd) != 0) {
        say("cannot write '%s': %s", files.data.c_str(), strerror(errno));
        return false;
    }
    if (!files.cue.empty() && !write_text_file(files.cue_draft, output_cue_text(plan, base_name(files.data)), &why)) {
        say("cannot write '%s': %s", files.cue.c_str(), why.c_str());
        return false;
    }
    return true;
}

// Reads every place back from the drafts as the converter would.
bool read_back(const std::vector<MoviePlace>& places, const OutputFiles& files)
{
    OpenDisc copy;
    std::string why;
    if (!open_disc(files.cue.empty() ? files.data_draft.c_str() : files.cue_draft.c_str(), &copy, &why)) {
        tell(why);
        say("the copy written cannot be read back");
        return false;
    }
    for (const MoviePlace& place : places) {
        sectors_to_check = place.sectors;
        if (!place_reads_back(copy.source.get(), place, show_checked, &why)) {
            say("the copy does not read back at block %ld: %s; nothing written", static_cast<long>(place.block),
                why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int put_run(const PutOptions& o)
{
    OpenDisc disc;
    std::string why;
    if (!open_disc(o.source.c_str(), &disc, &why)) {
        tell(why);
        return 1;
    }
    DiscSource* source = disc.source.get();
    // Every source but a drive hands out its layout's sectors as it
    // stores them.
    const std::string not_stored = source->why_not_stored();
    if (!not_stored.empty()) {
        return say("%s: %s", o.source.c_str(), not_stored.c_str());
    }
    const OutputPlan plan = plan_output(*source->layout());
    const std::string subchannel = source->layout()->subchannel;
    if (names_iso_image(o.output) && !plan.iso) {
        return say("%s: an ISO image holds one 2048-byte data track, and %s is no such disc: give OUTPUT.cue",
                   o.output.c_str(), o.source.c_str());
    }
    OutputFiles files = name_output_files(o.output, plan.iso);
    if (check_output_names(o, source, files) != 0) {
        return 1;
    }
    if (!files.cue.empty() && base_name(files.data).find('"') != std::string::npos) {
        return say("%s: a cue sheet cannot name a file whose name holds '\"'", files.data.c_str());
    }
    std::vector<std::unique_ptr<NewStream>> movies;
    for (const PutMovie& m : o.movies) {
        movies.emplace_back(new NewStream);
        if (!new_stream_open(movies.back().get(), m.mix, &why)) {
            return say("%s", why.c_str());
        }
    }
    std::vector<MoviePlace> places;
    if (measure_places(o, &disc, &movies, &places) != 0) {
        return 1;
    }
    if (!output_files_begin(&files, &why)) {
        return say("%s", why.c_str());
    }
    if (!write_drafts(source, plan, &places, files)) {
        output_files_abandon(&files);
        return 1;
    }
    disc.close();  // the original is read no more
    if (!read_back(places, files)) {
        output_files_abandon(&files);
        return 1;
    }
    if (!output_files_commit(&files, o.force, &why)) {
        output_files_abandon(&files);
        return say("%s", why.c_str());
    }
    progress_line_clear();
    if (!subchannel.empty()) {
        say("%s: its subchannel data is not in the copy: a cue sheet and its BIN file hold none", subchannel.c_str());
    }
    // The copy holds the new stream, and its place reads as that stream's
    // sectors: an edit made from the copy would get a smaller budget.
    for (const MoviePlace& place : places) {
        printf("%s: block %ld, %u frames, %llu bytes in a place of %ld sectors (the original took %llu bytes); "
               "a later edit starts from the original MIX, or gives mixencode --size=%llu\n",
               place.movie->path.c_str(), static_cast<long>(place.block), place.movie->frames,
               static_cast<unsigned long long>(place.movie->bytes), static_cast<long>(place.sectors),
               static_cast<unsigned long long>(place.old_bytes),
               static_cast<unsigned long long>(place.sectors) * SECTOR_SIZE);
    }
    printf("%s written\n", o.output.c_str());
    return 0;
}
