// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a MIX file from front to back once and checks every rule of its
// format. Only counters are kept, so the file may be of any size.
#pragma once

#include "mix/byte_source.h"
#include "mix/mix_report.h"

namespace mix {

struct MixReadResult {
    // False when the source failed to deliver its bytes; read_errno says why
    // and the report is incomplete. A short or damaged file is not a failure:
    // its report lists the broken rules.
    bool read_ok = true;
    int read_errno = 0;
    MixReport report;
};

// How much of the data area the check reads.
enum class MixCheck {
    every_byte,  // all of it: a failing read anywhere is met here
    // Only the zero fill after the last piece, where the source can pass
    // over the rest unread: for a caller that reads every piece anyway and
    // meets a failing read there. The file's length is still checked.
    pieces_read_later,
};

MixReadResult mix_read(ByteSource& source, MixCheck check = MixCheck::every_byte);

}  // namespace mix
