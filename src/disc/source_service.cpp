// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/source_service.h"

namespace {

SourceService* of(void* context)
{
    return static_cast<SourceService*>(context);
}

void tell(SourceService* s, const std::string& line)
{
    if (s->tell != nullptr) {
        s->tell(line);
    }
}

int16_t find_drive(void* context)
{
    return of(context)->source != nullptr ? SOURCE_SERVICE_DRIVE : -1;
}

uint16_t get_version(void*)
{
    // The oldest the run accepts, as tammix on the host always has.
    return MSCDEX_MIN_VERSION;
}

int media_changed(void* context)
{
    // An image never changes. A drive without a disc fails the request, as
    // MSCDEX's does; the run asks twice, and the reason is told once.
    SourceService* s = of(context);
    std::string why;
    if (s->source == nullptr || s->source->has_medium(&why)) {
        return 0;
    }
    if (why != s->told_no_medium) {
        tell(s, "'" + s->source->name + "': " + why);
        s->told_no_medium = why;
    }
    return -1;
}

int device_status(void* context)
{
    SourceService* s = of(context);
    std::string why;
    if (s->source == nullptr) {
        return -1;
    }
    if (s->source->ready(&why)) {
        return 0;
    }
    tell(s, "'" + s->source->name + "': " + why);
    return -1;
}

int disk_info(void* context, DiscInfo* info)
{
    SourceService* s = of(context);
    std::string why;
    DiscInfo read;
    if (s->source == nullptr) {
        return -1;
    }
    if (!s->source->toc(&read, &why)) {
        tell(s, "'" + s->source->name + "': " + why);
        return -1;
    }
    *info = read;
    return 0;
}

const uint8_t* sector_data(void* context, int32_t sector)
{
    SourceService* s = of(context);
    std::string why;
    if (s->source == nullptr) {
        return nullptr;
    }
    if (const uint8_t* data = s->source->read_in_place(sector, s->scratch, &why)) {
        return data;
    }
    tell(s, "cannot read sector " + std::to_string(sector) + " of '" + s->source->name + "': " + why);
    return nullptr;
}

}  // namespace

CdService source_cd_service(SourceService* service)
{
    return CdService{service, find_drive, get_version, media_changed, device_status, disk_info, sector_data};
}

std::string unsealed_note(const DiscSource& source)
{
    const int64_t count = source.unsealed_sectors();
    if (count <= 0) {
        return "";
    }
    const bool one = count == 1;
    return std::to_string(count) + " sector" + (one ? "" : "s") + " of '" + source.name + "' read as " +
           (one ? "it is" : "they are") + " stored, unchecked: " + (one ? "its" : "their") +
           " EDC and P/Q parity were never written (all zeros)";
}
