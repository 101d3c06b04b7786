// SPDX-License-Identifier: GPL-3.0-or-later
// ccd2iso, a converter nobody here wrote, takes the 2048 user-data bytes out
// of the raw sectors of a CloneCD image; they must be what the host reads
// from the data track of the same set. ccd2iso reads the .img alone, from
// its first sector to the first it cannot tell for Mode 1 or 2 by the mode
// byte; an audio sector whose noise happens to hold a 1 or 2 there passes
// for data. So it is given the data track's sectors of the image only.
#include <gtest/gtest.h>

#include "ccd_fixture.h"
#include "cdrom_calls.h"
#include "tammix/cdrom_service.h"

namespace {

struct PeerCase {
    const char* name;
    std::vector<std::string> disc;  // maker options after --format=ccd
};

void PrintTo(const PeerCase& c, std::ostream* out)
{
    *out << c.name;
}

class CcdPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(CcdPeer, Ccd2isoTakesTheDataTrackAsTheHostReadsIt)
{
    TempFolder folder;
    std::vector<std::string> options = GetParam().disc;
    options.insert(options.begin(), "--format=ccd");
    make_disc(folder, "disc", options);
    ASSERT_EQ(open_source((folder / "disc.ccd").c_str()).status, 3);
    const std::vector<TrackRange> tracks = host_cdrom_data_tracks();
    ASSERT_EQ(tracks.size(), 1u);
    const int32_t first = tracks[0].first, end = tracks[0].end;

    const std::vector<unsigned char> image = read_file(folder / "disc.img");
    write_file(folder / "track.img", std::vector<unsigned char>(image.begin() + static_cast<int64_t>(first) * 2352,
                                                                image.begin() + static_cast<int64_t>(end) * 2352));
    ProcessResult peer = run_process(
        {"/bin/sh", "-c", "command -v ccd2iso >/dev/null || exit 77; exec ccd2iso track.img track.iso"}, folder.path());
    if (peer.status == 77) {
        GTEST_SKIP() << "ccd2iso is not installed";
    }
    const std::vector<unsigned char> iso = read_file(folder / "track.iso");
    ASSERT_EQ(iso.size(), static_cast<size_t>(end - first) * 2048) << peer.out << peer.err;
    for (int32_t lsn = first; lsn < end; lsn++) {
        SCOPED_TRACE("sector " + std::to_string(lsn));
        ASSERT_EQ(read_sector(lsn).status, 0);
        const auto theirs = iso.begin() + static_cast<int64_t>(lsn - first) * 2048;
        ASSERT_TRUE(sector_bytes() == std::vector<uint8_t>(theirs, theirs + 2048));
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, CcdPeer,
                         ::testing::Values(PeerCase{"data_first_then_audio",
                                                    {"--lead-audio=0", "--tail-audio=50", "--movie=at=0,frames=8"}},
                                           PeerCase{"audio_data_audio", {"--tail-audio=50", "--movie=frames=8"}},
                                           PeerCase{"mode2", {"--mode=mode2", "--lead-audio=0", "--movie=frames=8"}}),
                         [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

}  // namespace
