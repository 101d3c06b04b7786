// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-ROM's data sectors from a start sector onward, read as one
// forward-only byte stream. The current sector's bytes stay where the CD-ROM
// service hands them out (its sector_data) until the next one is fetched.
#pragma once

#include <stdint.h>

#include "base/cd_service.h"
#include "base/sys.h"

struct SectorStream {
    const CdService* cd;  // the service the sectors are read through
    // Offset of the next unread byte in the buffered sector. 2048 means the
    // buffered sector is used up: the next one is fetched only when one of
    // its bytes is wanted, so a stream that ends with the last readable
    // sector of the disc never reads past it.
    uint16_t position;
    int32_t next_sector;  // the sector that the next fetch reads
    const uint8_t* data;  // the buffered sector's 2048 bytes
};

// Reads start_sector; "Read error." ends the run when it cannot be read.
void stream_open(SectorStream* stream, const CdService* cd, int32_t start_sector);
// The byte at the current position (fetching its sector if need be).
uint8_t stream_peek(SectorStream* stream);
// Advances by n bytes, reading every sector it passes over in turn.
void stream_skip(SectorStream* stream, uint32_t n);
// The next piece of the stream where the sector holds it: at most n bytes
// (n at least 1), and none past the end of its sector; *got says how many.
// Advances past them.
const uint8_t* stream_next_piece(SectorStream* stream, uint32_t n, uint32_t* got);
// Writes the next n bytes to file and advances past them: a piece of the
// current sector, then whole sectors, then a leading piece of the last.
void stream_copy(SectorStream* stream, SysFile* file, uint32_t n);
// Copies the next n bytes to bytes and advances past them.
void stream_read(SectorStream* stream, uint8_t* bytes, uint32_t n);
