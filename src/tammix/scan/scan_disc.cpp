// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/scan/scan_disc.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/cd_service.h"
#include "core/cdrom/drive_check.h"
#include "find/find_streams.h"
#include "progress/progress_line.h"
#include "tammix/cdrom_service.h"
#include "tammix/scan/scan_table.h"

namespace {

// Searches a source for streams and prints what it found as a table. The drive checks come first,
// then the search, which reports back through the progress callback; its results are copied into
// the outcome, from which the text and the exit status are made.
void show_progress(uint64_t sectors, uint64_t total)
{
    progress_line_update("scanning", sectors, total, "sectors", sectors * SECTOR_SIZE);
}

// The same checks the converter makes before its first read; each failing
// operation has already said why on standard error.
bool source_opens()
{
    DiscInfo info;
    return cd_run_drive_checks(host_cdrom_service(), &info) == DRIVE_READY;
}

// Returns the given status only if the text got out; a failed write makes it 1.
int print_and_finish(const std::string& text, int status)
{
    progress_line_clear();
    fputs(text.c_str(), stdout);
    // The flush brings a write error out now, while the status can still change; ferror also
    // catches one from fputs.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return status;
}

}  // namespace

// On false the outcome is left untouched, so the caller must not read it.
bool scan_source(const char* source, uint32_t min_frames, ScanOutcome* outcome)
{
    if (!source_opens()) {
        return false;
    }
    FoundStreams found;
    find_streams(host_cdrom_service(), host_cdrom_data_tracks(), min_frames, show_progress, &found);
    outcome->source = source;
    outcome->min_frames = min_frames;
    outcome->sectors = found.sectors;
    outcome->unreadable = found.unreadable;
    outcome->candidates = found.candidates;
    progress_line_clear();
    return true;
}

int scan_disc(const char* source, uint32_t min_frames)
{
    ScanOutcome outcome;
    if (!scan_source(source, min_frames, &outcome)) {
        return print_and_finish(SCAN_UNREADABLE_LINE, 1);
    }
    // Unreadable entries still give a table, but with status 1.
    return print_and_finish(scan_table(outcome), outcome.unreadable.empty() ? 0 : 1);
}
