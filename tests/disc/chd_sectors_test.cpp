// SPDX-License-Identifier: GPL-3.0-or-later
// CHD images made by chdman read sector for sector as the cue sheets they
// were made from: the same disc, the same data, the same refusals, over
// disc shapes, codecs and hunk sizes.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <map>

#include "chd_fixture.h"
#include "disc/chd/chd_source.h"
#include "disc/open_source.h"

namespace {

struct Reading {
    DiscInfo info = {0, 0, 0};
    std::vector<int32_t> data_tracks;  // first, end, first, end, ...
    std::vector<std::string> sectors;  // per sector from -2: its bytes, or "!" and why not
};

Reading read_everything(const std::string& path)
{
    Reading r;
    std::string why;
    std::unique_ptr<DiscSource> source = open_disc_source(path.c_str(), &why);
    if (source == nullptr) {
        ADD_FAILURE() << why;
        return r;
    }
    EXPECT_TRUE(source->toc(&r.info, &why)) << why;
    for (const TrackRange& t : source->data_tracks()) {
        r.data_tracks.push_back(t.first);
        r.data_tracks.push_back(t.end);
    }
    for (int32_t lsn = -2; lsn < r.info.leadout_sector + 2; lsn++) {
        uint8_t data[2048];
        r.sectors.push_back(
            source->read(lsn, data, &why) ? std::string(reinterpret_cast<const char*>(data), sizeof data) : "!" + why);
    }
    return r;
}

// Every hunk read from the file, by offset, while counting is on.
std::map<int64_t, int>* hunk_reads = nullptr;

ssize_t counting_pread(int fd, void* buffer, size_t size, int64_t offset)
{
    if (hunk_reads != nullptr) {
        (*hunk_reads)[offset]++;
    }
    return pread(fd, buffer, size, static_cast<off_t>(offset));
}

struct ShapeCase {
    const char* name;
    std::vector<std::string> disc;    // maker options
    std::vector<std::string> chdman;  // createcd options
    const char* sheet = nullptr;      // a cue sheet of its own for the maker's BIN
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChdSectors : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ChdSectors, ReadAsTheirCueSheet)
{
    const ShapeCase& c = GetParam();
    TempFolder folder;
    std::vector<std::string> options = c.disc;
    options.push_back("--movie=frames=30");
    run_maker(folder, "disc", options);
    if (c.sheet != nullptr) {
        const std::string text = c.sheet;
        write_file(folder / "disc.cue", std::vector<unsigned char>(text.begin(), text.end()));
    }
    make_chd(folder, "disc.cue", "disc.chd", c.chdman);
    Reading cue = read_everything(folder / "disc.cue");
    Reading chd = read_everything(folder / "disc.chd");
    EXPECT_EQ(chd.info.first_track, cue.info.first_track);
    EXPECT_EQ(chd.info.last_track, cue.info.last_track);
    EXPECT_EQ(chd.info.leadout_sector, cue.info.leadout_sector);
    EXPECT_EQ(chd.data_tracks, cue.data_tracks);
    ASSERT_EQ(chd.sectors.size(), cue.sectors.size());
    int data = 0;
    for (size_t i = 0; i < cue.sectors.size(); i++) {
        SCOPED_TRACE("sector " + std::to_string(static_cast<int>(i) - 2));
        const bool cue_read = cue.sectors[i][0] != '!', chd_read = chd.sectors[i][0] != '!';
        ASSERT_EQ(chd_read, cue_read) << chd.sectors[i] << " / " << cue.sectors[i];
        if (cue_read) {
            ASSERT_TRUE(chd.sectors[i] == cue.sectors[i]);
            data++;
        }
    }
    EXPECT_GT(data, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, ChdSectors,
    ::testing::Values(
        ShapeCase{"stored_pregap_default_codecs", {}, {}},
        ShapeCase{"pregap_line_and_tail_cdzl", {"--pregap=line", "--tail-audio=100"}, {"-c", "cdzl"}},
        ShapeCase{"no_pregap_cdlz", {"--pregap=none", "--tail-audio=9"}, {"-c", "cdlz"}},
        ShapeCase{"data_track_first_cdfl", {"--lead-audio=0"}, {"-c", "cdfl,cdzl"}},
        ShapeCase{"odd_tracks_mode2", {"--mode=mode2", "--lead-audio=301", "--tail-audio=33"}, {}},
        ShapeCase{"mode1_2048_uncompressed", {"--mode=mode1-2048", "--tail-audio=10"}, {"-c", "none"}},
        ShapeCase{"zero_fill_uncompressed", {"--fill=zero", "--tail-audio=150"}, {"-c", "none"}},
        ShapeCase{"split_bins", {"--format=split", "--tail-audio=50"}, {}},
        ShapeCase{"six_frame_hunks", {"--lead-audio=301"}, {"-hs", "14688"}},
        ShapeCase{"thirty_two_frame_hunks", {"--tail-audio=20"}, {"-hs", "78336", "-c", "cdlz,cdzl"}},
        ShapeCase{"track_one_with_a_stored_pregap",
                  {"--lead-audio=0"},
                  {},
                  "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 00 00:00:00\n    INDEX 01 00:00:10\n"},
        ShapeCase{"track_one_with_a_pregap_line",
                  {"--lead-audio=0"},
                  {},
                  "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Reading the data tracks in order decodes each stored hunk once: a few
// decoded hunks are kept, silence and fill repeated by reference included.
TEST(ChdHunks, ReadInOrderEachHunkIsReadOnce)
{
    TempFolder folder;
    run_maker(folder, "disc", {"--mode=mode1-2048", "--fill=zero", "--data-sectors=1500", "--movie=frames=200,stereo"});
    make_chd(folder, "disc.cue", "disc.chd", {});
    std::string why;
    std::unique_ptr<DiscSource> source = open_disc_source((folder / "disc.chd").c_str(), &why);
    ASSERT_NE(source, nullptr) << why;
    std::map<int64_t, int> reads;
    hunk_reads = &reads;
    ssize_t (*saved)(int, void*, size_t, int64_t) = chd_hunk_pread;
    chd_hunk_pread = counting_pread;
    int sectors = 0;
    const std::vector<TrackRange> tracks = source->data_tracks();
    ASSERT_EQ(tracks.size(), 1u);
    for (int32_t lsn = tracks[0].first; lsn < tracks[0].end; lsn++, sectors++) {
        uint8_t data[2048];
        std::string why;
        ASSERT_TRUE(source->read(lsn, data, &why)) << lsn << ": " << why;
    }
    chd_hunk_pread = saved;
    hunk_reads = nullptr;
    EXPECT_GT(sectors, 1000);
    EXPECT_GT(reads.size(), 10u);
    for (const auto& r : reads) {
        EXPECT_EQ(r.second, 1) << "the hunk at " << r.first << " was read " << r.second << " times";
    }
}

}  // namespace
