// SPDX-License-Identifier: GPL-3.0-or-later
// The core's progress reports, shown as the progress line on a terminal.
// Standard output carries only the run's own lines.
#include "tammix/platform/progress.h"

#include <stdint.h>

#include "base/sys.h"
#include "progress/progress_line.h"

namespace {

uint64_t bytes_written = 0;
// The count when the phase now reported began: the phase shows only its own.
uint64_t phase_base = 0;
uint64_t count_at_last_report = 0;
int last_phase = -1;

}  // namespace

void progress_count_bytes(size_t n)
{
    bytes_written += n;
}

void sys_progress(ProgressPhase phase, uint32_t frames_done, uint32_t total_frames)
{
    if (phase == PROGRESS_DONE) {
        progress_line_clear();
        last_phase = -1;
        return;
    }
    // What was written since the last report of the phase before (for the
    // MIX file: its header and index) belongs to this one.
    if (static_cast<int>(phase) != last_phase) {
        phase_base = count_at_last_report;
        last_phase = static_cast<int>(phase);
    }
    count_at_last_report = bytes_written;
    const char* name = phase == PROGRESS_EXTRACT ? "extracting" : "writing";
    progress_line_update(name, frames_done, total_frames, "frames", bytes_written - phase_base);
}
