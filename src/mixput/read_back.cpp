// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/read_back.h"

#include "base/cd_service.h"

namespace {

// Sectors between two progress reports, so the clock stays out of the
// per-sector path.
constexpr int32_t PROGRESS_EVERY = 256;

}  // namespace

bool place_reads_back(DiscSource* copy, const MoviePlace& place, void (*done)(int32_t sectors), std::string* why)
{
    if (place.written.size() != static_cast<size_t>(place.sectors)) {
        *why = "its sectors were not all written";
        return false;
    }
    uint8_t scratch[SECTOR_SIZE];
    for (int32_t i = 0; i < place.sectors; i++) {
        const int32_t lsn = place.block + i;
        std::string reason;
        const uint8_t* data = copy->read_in_place(lsn, scratch, &reason);
        if (data == nullptr) {
            *why = "sector " + std::to_string(lsn) + " cannot be read: " + reason;
            return false;
        }
        if (user_data_check(data) != place.written[static_cast<size_t>(i)]) {
            *why = "sector " + std::to_string(lsn) + " holds other bytes than were written there";
            return false;
        }
        if ((i + 1) % PROGRESS_EVERY == 0 || i + 1 == place.sectors) {
            done(i + 1);
        }
    }
    return true;
}
