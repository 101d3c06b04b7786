// SPDX-License-Identifier: GPL-3.0-or-later
// Which strips of a new picture keep the original's bytes. A strip is
// unchanged where the new picture and the original's decoding differ by no
// more than the original's own coding error (what a new encoding in the
// original strip's bytes would leave) and what a good lossy export adds (a
// root mean square of 4 levels). A kept strip must decode as it did in the original:
// the tables the chip holds carry from strip to strip and from picture to
// picture, and a strip encoded anew leaves the encoder's base tables and
// its own rescale factor. So a kept strip after one encoded anew is kept
// only if it loads its tables, or rescales before its first block and the
// original's base tables were the encoder's; otherwise it is encoded anew
// too, up to the next strip that may be kept.
#pragma once

#include <stdint.h>

#include "codec/picture.h"
#include "codec/strip_encoder.h"
#include "mixencode/original_video.h"

struct StripKeeping {
    uint32_t kept = 0;    // bit s: strip s is the original's bytes
    uint32_t tables = 0;  // bit s: strip s, encoded anew, loads the encoder's tables (FF)
    bool whole = false;   // every strip kept: the original's chunk byte for byte
    uint32_t kept_bytes = 0;
    bool loads_tables = false;  // the original's first strip loads them: it decodes after any picture
};

// Whether strip s of the picture is the original's within its coding error;
// costs are the strip's at every factor without tables.
bool strip_unchanged(const Picture& picture, const OriginalFrame& original, int strip, const StripCosts& costs);

// Whether the stream written so far leaves the chip as the original left
// it at this point; else it holds base tables of the encoder's (held) and a
// factor of its own. The movie starts with both at power-on.
struct KeepingState {
    bool same = true;
    uint8_t held[2 * 64] = {};
};

// The strips kept among those unchanged (bit s), walking the frame in
// order and carrying the state on.
StripKeeping strips_to_keep(KeepingState& state, const OriginalFrame& original, uint32_t unchanged, int strips,
                            const QuantiserSet& encoder_tables);
