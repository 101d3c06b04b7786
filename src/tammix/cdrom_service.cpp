// SPDX-License-Identifier: GPL-3.0-or-later
// The six CD-ROM operations of the host program, served by the source that
// host_cdrom_select chose and the first find_drive opened.
#include "tammix/cdrom_service.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disc/disc_layout.h"
#include "disc/open_source.h"
#include "disc/source_files.h"
#include "disc/source_service.h"
#include "disc/track_list.h"
#include "progress/progress_line.h"

namespace {

bool have_path;
std::string selected_path;
std::unique_ptr<DiscSource> source;
SourceService service;
pid_t opened_by;  // the process that opened it: a forked conversion reports only its own reads

// A line of the disc library's, under the program's name.
void say(const std::string& line)
{
    progress_line_clear();
    fprintf(stderr, "tammix: %s\n", line.c_str());
}

// The one note of the run on sectors taken unchecked, for the source the
// run is done with.
void report_unsealed()
{
    if (source != nullptr && opened_by == getpid()) {
        const std::string note = unsealed_note(*source);
        if (!note.empty()) {
            say(note);
        }
    }
}

// Opens the chosen source at the run's first request, as MSCDEX finds its
// drive.
int16_t find_drive(void* context)
{
    if (source == nullptr) {
        std::string why;
        source = open_disc_source(have_path ? selected_path.c_str() : nullptr, &why);
        if (source == nullptr) {
            say(why);
        } else {
            source->tell = say;
        }
        opened_by = getpid();
        service.source = source.get();
        service.told_no_medium.clear();
    }
    return source_cd_service(&service).find_drive(context);
}

}  // namespace

void host_cdrom_select(const char* path)
{
    static bool reported_at_exit = false;
    if (!reported_at_exit) {
        reported_at_exit = atexit(report_unsealed) == 0;
    }
    report_unsealed();
    service.source = nullptr;
    source.reset();
    have_path = path != nullptr;
    selected_path = have_path ? path : "";
}

const CdService* host_cdrom_service()
{
    static CdService table;
    service.tell = say;
    table = source_cd_service(&service);
    table.find_drive = find_drive;
    return &table;
}

std::vector<TrackRange> host_cdrom_data_tracks()
{
    return source != nullptr ? source->data_tracks() : std::vector<TrackRange>();
}

DiscSource* host_cdrom_source()
{
    return source.get();
}

const DiscLayout* host_cdrom_layout()
{
    return source != nullptr ? source->layout() : nullptr;
}

bool host_cdrom_holds_file(const char* name)
{
    return source_holds_file(have_path ? selected_path.c_str() : nullptr, source.get(), name);
}

int list_tracks()
{
    const DiscLayout* layout = nullptr;
    if (find_drive(&service) != -1) {
        // A drive that cannot be read says why: no disc, the tray open, not
        // ready, no table of contents.
        std::string why;
        DiscInfo info;
        if (!source->has_medium(&why) || !source->ready(&why) || !source->toc(&info, &why)) {
            say("'" + source->name + "': " + why);
        } else {
            layout = host_cdrom_layout();
        }
    }
    if (layout == nullptr) {
        fprintf(stderr, "tammix: no track list: the source cannot be read\n");
        return 1;
    }
    const std::string text = track_table(*layout);
    fputs(text.c_str(), stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}
