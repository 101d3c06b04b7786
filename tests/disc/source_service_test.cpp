// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-ROM operations over a disc source, as a program hands them to the
// run: what each answers, and the one line each failure is told (the
// library prints nothing itself).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "disc/source_service.h"

namespace {

// A source whose answers the test sets.
class StubSource : public DiscSource {
public:
    bool medium = true;
    bool is_ready = true;
    bool has_toc = true;
    int32_t readable_end = 10;  // sectors 0 .. readable_end-1 read

    bool has_medium(std::string* why) override
    {
        *why = "there is no disc in it";
        return medium;
    }
    bool ready(std::string* why) override
    {
        *why = "the tray is open";
        return is_ready;
    }
    bool toc(DiscInfo* info, std::string* why) override
    {
        *why = "no table of contents";
        if (has_toc) {
            *info = DiscInfo{1, 2, 1000};
        }
        return has_toc;
    }
    bool read(int32_t lsn, uint8_t* out, std::string* why) override
    {
        if (lsn < 0 || lsn >= readable_end) {
            *why = "the drive says no";
            return false;
        }
        memset(out, lsn, SECTOR_SIZE);
        return true;
    }
};

std::vector<std::string> told;

void keep(const std::string& line)
{
    told.push_back(line);
}

struct Served {
    StubSource source;
    SourceService service;
    CdService cd;
    Served()
    {
        source.name = "disc.cue";
        service.source = &source;
        service.tell = keep;
        cd = source_cd_service(&service);
        told.clear();
    }
};

TEST(SourceService, AnswersAsTheRunExpects)
{
    Served s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.cd.find_drive(s.cd.context), 3);
    EXPECT_EQ(s.cd.get_version(s.cd.context), MSCDEX_MIN_VERSION);
    EXPECT_EQ(s.cd.media_changed(s.cd.context), 0);
    EXPECT_EQ(s.cd.device_status(s.cd.context), 0);
    DiscInfo info = {};
    EXPECT_EQ(s.cd.disk_info(s.cd.context, &info), 0);
    EXPECT_EQ(info.leadout_sector, 1000);
    const uint8_t* data = s.cd.sector_data(s.cd.context, 7);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(data[SECTOR_SIZE - 1], 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(told.empty());
}

TEST(SourceService, EachFailureIsToldOnceAndNothingPrinted)
{
    Served s;
    s.source.medium = false;
    s.source.is_ready = false;
    s.source.has_toc = false;
    testing::internal::CaptureStderr();
    // The run asks twice for a changed medium; the reason is told once.
    EXPECT_EQ(s.cd.media_changed(s.cd.context), -1);
    EXPECT_EQ(s.cd.media_changed(s.cd.context), -1);
    EXPECT_EQ(s.cd.device_status(s.cd.context), -1);
    DiscInfo info = {9, 9, 9};
    EXPECT_EQ(s.cd.disk_info(s.cd.context, &info), -1);
    EXPECT_EQ(info.leadout_sector, 9);  // untouched
    EXPECT_EQ(s.cd.sector_data(s.cd.context, 12), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(told, (std::vector<std::string>{"'disc.cue': there is no disc in it", "'disc.cue': the tray is open",
                                              "'disc.cue': no table of contents",
                                              "cannot read sector 12 of 'disc.cue': the drive says no"}));
}

TEST(SourceService, NoSourceIsNoDrive)
{
    SourceService service;
    const CdService cd = source_cd_service(&service);
    EXPECT_EQ(cd.find_drive(cd.context), -1);
    EXPECT_EQ(cd.device_status(cd.context), -1);
    EXPECT_EQ(cd.sector_data(cd.context, 0), nullptr);
}

}  // namespace
