// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/scan/scan_disc.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/cd_service.h"
#include "core/cdrom/drive_check.h"
#include "find/scanner.h"
#include "host/cdrom_service.h"
#include "host/scan/scan_table.h"
#include "progress/progress_line.h"

namespace {

// Sectors between two progress updates: the line redraws ten times a second
// at most anyway, and this keeps the clock out of the per-sector path.
constexpr uint64_t PROGRESS_EVERY = 64;

// The same checks the converter makes before its first read; each failing
// operation has already said why on standard error.
bool source_opens()
{
    DiscInfo info;
    return cd_run_drive_checks(&info) == DRIVE_READY;
}

int print_and_finish(const std::string& text, int status)
{
    progress_line_clear();
    fputs(text.c_str(), stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return status;
}

}  // namespace

bool scan_source(const char* source, uint32_t min_frames, ScanOutcome* outcome)
{
    if (!source_opens()) {
        return false;
    }
    std::vector<TrackRange> tracks;
    for (const TrackRange& t : host_cdrom_data_tracks()) {
        if (t.end > t.first) {
            tracks.push_back(t);
        }
    }
    uint64_t total = 0;
    for (const TrackRange& t : tracks) {
        total += static_cast<uint64_t>(t.end - t.first);
    }

    outcome->source = source;
    outcome->min_frames = min_frames;
    outcome->sectors = 0;
    outcome->read_failed = false;
    outcome->failed_sector = 0;

    Scanner scanner;
    scanner_init(&scanner, min_frames);
    for (const TrackRange& t : tracks) {
        scanner_begin_track(&scanner, t.first, t.end);
        for (int32_t sector = t.first; sector < t.end; ++sector) {
            const uint8_t* data = cd_sector_data(sector);
            if (data == nullptr) {
                outcome->read_failed = true;
                outcome->failed_sector = sector;
                break;
            }
            scanner_feed(&scanner, data);
            ++outcome->sectors;
            if (outcome->sectors % PROGRESS_EVERY == 0 || outcome->sectors == total) {
                progress_line_update("scanning", outcome->sectors, total, "sectors", outcome->sectors * SECTOR_SIZE);
            }
        }
        if (outcome->read_failed) {
            break;
        }
        scanner_end_track(&scanner);
    }
    outcome->candidates = scanner.found;
    progress_line_clear();
    return true;
}

int scan_disc(const char* source, uint32_t min_frames)
{
    ScanOutcome outcome;
    if (!scan_source(source, min_frames, &outcome)) {
        return print_and_finish(SCAN_UNREADABLE_LINE, 1);
    }
    return print_and_finish(scan_table(outcome), outcome.read_failed ? 1 : 0);
}
