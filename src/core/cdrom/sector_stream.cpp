// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cdrom/sector_stream.h"

#include "base/cd_service.h"
#include "base/print.h"

static void fetch_next_sector(SectorStream* stream)
{
    stream->data = stream->cd->sector_data(stream->cd->context, stream->next_sector);
    if (stream->data == nullptr) {
        fail_run("Read error.");
    }
    ++stream->next_sector;
}

void stream_open(SectorStream* stream, const CdService* cd, int32_t start_sector)
{
    stream->cd = cd;
    stream->next_sector = start_sector;
    fetch_next_sector(stream);
    stream->position = 0;
}

uint8_t stream_peek(SectorStream* stream)
{
    if (stream->position == SECTOR_SIZE) {
        fetch_next_sector(stream);
        stream->position = 0;
    }
    return stream->data[stream->position];
}

void stream_skip(SectorStream* stream, uint32_t n)
{
    uint32_t position = stream->position + n;
    while (position > SECTOR_SIZE) {
        fetch_next_sector(stream);
        position -= SECTOR_SIZE;
    }
    stream->position = static_cast<uint16_t>(position);
}

const uint8_t* stream_next_piece(SectorStream* stream, uint32_t n, uint32_t* got)
{
    if (stream->position == SECTOR_SIZE) {
        fetch_next_sector(stream);
        stream->position = 0;
    }
    uint32_t piece = SECTOR_SIZE - stream->position;
    if (piece > n) {
        piece = n;
    }
    const uint8_t* at = stream->data + stream->position;
    stream->position = static_cast<uint16_t>(stream->position + piece);
    *got = piece;
    return at;
}

void stream_copy(SectorStream* stream, SysFile* file, uint32_t n)
{
    while (n > 0) {
        uint32_t piece;
        const uint8_t* at = stream_next_piece(stream, n, &piece);
        if (!sys_file_write(file, at, piece)) {
            fail_run("Write error.");
        }
        n -= piece;
    }
}

void stream_read(SectorStream* stream, uint8_t* bytes, uint32_t n)
{
    while (n > 0) {
        uint32_t piece;
        const uint8_t* at = stream_next_piece(stream, n, &piece);
        __builtin_memcpy(bytes, at, piece);
        bytes += piece;
        n -= piece;
    }
}
