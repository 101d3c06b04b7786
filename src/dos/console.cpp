// SPDX-License-Identifier: GPL-3.0-or-later
// Standard output through DOS handle 1, so that redirection works; every
// '\n' goes out as CR LF, the DOS line end.
#include "base/sys.h"
#include "dos/dos_calls.h"

namespace {

constexpr uint16_t STDOUT_HANDLE = 1;

void write_piece(const char* text, size_t n)
{
    // A console that takes nothing has no one to tell; the run goes on.
    while (n > 0) {
        uint16_t piece = n > 0x4000 ? 0x4000 : static_cast<uint16_t>(n);
        uint16_t done;
        if (!dos_write(STDOUT_HANDLE, text, piece, &done) || done == 0) {
            return;
        }
        text += done;
        n -= done;
    }
}

}  // namespace

void sys_write_stdout(const char* text, size_t length)
{
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            write_piece(text + start, i - start);
            write_piece("\r\n", 2);
            start = i + 1;
        }
    }
    write_piece(text + start, length - start);
}

void sys_progress(ProgressPhase, uint32_t, uint32_t) {}

// The DOS program prints exactly the original's lines: no notes.
void sys_note_pace(uint32_t, uint32_t, uint8_t, uint8_t, uint32_t) {}
void sys_note_no_video(uint32_t, uint32_t, uint32_t) {}
