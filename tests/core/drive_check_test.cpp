// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/cdrom/drive_check.h"
#include "fake_platform.h"

namespace {

std::string check()
{
    try {
        cd_check_drive(&fake_cd_service);
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.status, 1);
        return fake.out;
    }
    return fake.out;
}

TEST(CheckDrive, EachFailureHasItsLineAndStopsTheRequests)
{
    struct Case {
        const char* name;
        void (*setup)();
        const char* line;
        size_t calls;
    } cases[] = {
        {"no service", [] { fake.disc.installed = false; }, "MSCDEX is not installed.\n", 1},
        {"version 2.00", [] { fake.disc.version = 0x0200; }, "Reuire MSCDEX Ver2.1 or later.\n", 2},
        {"no version", [] { fake.disc.version = 0; }, "Reuire MSCDEX Ver2.1 or later.\n", 2},
        {"version 0x8000 is negative", [] { fake.disc.version = 0x8000; }, "Reuire MSCDEX Ver2.1 or later.\n", 2},
        {"media twice",
         [] {
             fake.disc.media_changed_results = {-1, -1};
         },
         "Media not insert.\n", 4},
        {"not ready", [] { fake.disc.device_status = -1; }, "Drive not ready.\n", 4},
        {"no disc info", [] { fake.disc.disk_info = -1; }, "Not play compact disc.\n", 5},
    };
    for (const Case& c : cases) {
        fake_reset();
        c.setup();
        EXPECT_EQ(check(), c.line) << c.name;
        EXPECT_EQ(fake.disc.calls.size(), c.calls) << c.name;
    }
}

TEST(CheckDrive, PassesWithTheDiscLine)
{
    const uint16_t versions[] = {0x020A, 0x0217, 0x7FFF};
    for (uint16_t version : versions) {
        fake_reset();
        fake.disc.version = version;
        fake.disc.media_changed_results = {-1, 0};  // one retry, no message
        fake.disc.first_track = 1;
        fake.disc.last_track = 3;
        fake.disc.leadout = 333784;
        EXPECT_EQ(check(), "start=1 end=3 total=333784\n");
        EXPECT_EQ(fake.disc.calls.size(), 6u);
    }
}

}  // namespace
