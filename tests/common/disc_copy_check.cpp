// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_copy_check.h"

#include <gtest/gtest.h>
#include <string.h>

#include "disc/chd/chd_ecc.h"
#include "ecma130_sector.h"

namespace {

void expect_right_sector(const unsigned char* was, const unsigned char* now, int32_t lsn)
{
    const size_t size = 2352;
    const size_t kept = was[15] == 2 ? 24 : 16;
    ASSERT_EQ(memcmp(was, now, kept), 0) << "sector " << lsn << ": sync, header or subheader changed";
    ASSERT_EQ(ecma130_sector_fault(now), "") << "sector " << lsn;
    // The check finds a changed byte of data, of P and of Q parity.
    for (size_t spoilt : {kept + 100, size_t{2080}, size_t{2300}}) {
        std::vector<uint8_t> bad(now, now + size);
        bad[spoilt] ^= 1;
        ASSERT_NE(ecma130_sector_fault(bad.data()), "") << "byte " << spoilt;
    }
    std::vector<uint8_t> again(now, now + size);
    restore_sector_sync_and_ecc(again.data());
    ASSERT_EQ(memcmp(again.data(), now, size), 0) << "sector " << lsn << ": parity unlike the CHD reader's";
}

}  // namespace

void expect_only_places_changed(const std::vector<unsigned char>& source, const std::vector<unsigned char>& copy,
                                int sector_size, int32_t file_shift, const std::vector<SectorPlace>& places)
{
    ASSERT_EQ(copy.size(), source.size());
    const size_t size = static_cast<size_t>(sector_size);
    int changed = 0;
    for (size_t s = 0; s < source.size() / size; s++) {
        const int32_t lsn = static_cast<int32_t>(s) + file_shift;
        const unsigned char* was = &source[s * size];
        const unsigned char* now = &copy[s * size];
        bool in_place = false;
        for (const SectorPlace& p : places) {
            in_place = in_place || (lsn >= p.first && lsn < p.first + p.second);
        }
        if (!in_place) {
            ASSERT_EQ(memcmp(was, now, size), 0) << "sector " << lsn << " outside the places differs";
            continue;
        }
        changed += memcmp(was, now, size) != 0;
        if (sector_size == 2352) {
            expect_right_sector(was, now, lsn);
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
    EXPECT_GT(changed, 0);
}
