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

MixReadResult mix_read(ByteSource& source);

}  // namespace mix
