// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_check.h"

#include <string.h>

#include "disc/sector_ecc.h"
#include "disc/sector_edc.h"
#include "disc/sector_read.h"

namespace {

enum { MODE1_EDC_END = 2064, SUBHEADER = 16, FORM1_EDC_END = 2072, FORM2_EDC_END = 2348, SUBMODE_FORM2 = 0x20 };

void put_le32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void seal_span(uint8_t* sector, EdcSpan span)
{
    put_le32(sector + span.from + span.length, sector_edc(sector + span.from, static_cast<size_t>(span.length)));
}

}  // namespace

EdcSpan edc_span(int mode)
{
    return mode == 1 ? EdcSpan{0, MODE1_EDC_END} : EdcSpan{SUBHEADER, FORM1_EDC_END - SUBHEADER};
}

bool edc_matches(const uint8_t* span, size_t length)
{
    const uint8_t* stored = span + length;
    const uint32_t edc = static_cast<uint32_t>(stored[0]) | static_cast<uint32_t>(stored[1]) << 8 |
                         static_cast<uint32_t>(stored[2]) << 16 | static_cast<uint32_t>(stored[3]) << 24;
    return sector_edc(span, length) == edc;
}

int mend_raw_sector(uint8_t* sector, int mode)
{
    uint8_t mended[RAW_SECTOR_SIZE];
    memcpy(mended, sector, sizeof mended);
    const int changed = mend_sector_parity(mended, mode);
    const EdcSpan span = edc_span(mode);
    if (changed < 0 || !edc_matches(mended + span.from, static_cast<size_t>(span.length))) {
        return -1;
    }
    memcpy(sector, mended, sizeof mended);
    return changed;
}

void seal_raw_sector(uint8_t* sector)
{
    const int mode = sector[SECTOR_MODE_BYTE];
    if (mode == 2 && (sector[SUBHEADER + 2] & SUBMODE_FORM2) != 0) {
        seal_span(sector, EdcSpan{SUBHEADER, FORM2_EDC_END - SUBHEADER});
        return;
    }
    seal_span(sector, edc_span(mode));
    make_sector_parity(sector, mode);
}
