// SPDX-License-Identifier: GPL-3.0-or-later
// Nero (NRG) images of the maker's CUE/BIN discs are the same discs: tammix
// lists the same tracks, finds the same movies and writes the same MIX
// files from either; libcdio's cd-info places the tracks alike. Damaged
// chunks are refused with their reason on one line.
#include <gtest/gtest.h>
#include <stdint.h>
#include <unistd.h>

#include <functional>

#include "ccd_fixture.h"
#include "cd_info.h"
#include "nrg_image.h"

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The maker's CUE/BIN disc in cue/, its NRG image alone in nrg/.
int32_t make_pair(const TempFolder& cue, const TempFolder& nrg, const std::vector<std::string>& options)
{
    const int32_t block = make_disc(cue, "disc", options);
    const std::vector<unsigned char> image = nrg_of_cue(read_text(cue / "disc.cue"), read_file(cue / "disc.bin"));
    EXPECT_FALSE(image.empty());
    write_file(nrg / "disc.nrg", image);
    return block;
}

class NrgDisc : public ::testing::TestWithParam<SameDisc> {};

TEST_P(NrgDisc, IsTheCueDiscInTracksScanAndMix)
{
    const SameDisc& c = GetParam();
    TempFolder cue, nrg;
    const int32_t block = make_pair(cue, nrg, c.disc);

    ProcessResult cue_tracks = run_tammix(cue.path(), {"--cdrom=disc.cue", "--tracks"});
    ProcessResult nrg_tracks = run_tammix(nrg.path(), {"--cdrom=disc.nrg", "--tracks"});
    ASSERT_EQ(cue_tracks.status, 0) << cue_tracks.err;
    EXPECT_EQ(nrg_tracks.status, 0) << nrg_tracks.err;
    EXPECT_EQ(nrg_tracks.out, replaced(cue_tracks.out, "disc.bin", "disc.nrg"));

    ProcessResult cue_scan = run_tammix(cue.path(), {"--cdrom=disc.cue", "--scan"});
    ProcessResult nrg_scan = run_tammix(nrg.path(), {"--cdrom=disc.nrg", "--scan"});
    EXPECT_EQ(nrg_scan.status, cue_scan.status) << nrg_scan.err;
    EXPECT_NE(cue_scan.out.find(std::to_string(block)), std::string::npos) << cue_scan.out;
    EXPECT_EQ(nrg_scan.out, replaced(cue_scan.out, "disc.cue", "disc.nrg"));

    const std::vector<std::string> args = {"OUT.MIX", std::to_string(block), std::to_string(c.frames), "15", "3"};
    std::vector<std::string> cue_args = args, nrg_args = args;
    cue_args.insert(cue_args.begin(), "--cdrom=disc.cue");
    nrg_args.insert(nrg_args.begin(), "--cdrom=disc.nrg");
    ProcessResult expected = run_tammix(cue.path(), cue_args);
    ASSERT_EQ(expected.status, 0) << expected.out << expected.err;
    ProcessResult run = run_tammix(nrg.path(), nrg_args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    EXPECT_TRUE(read_file(nrg / "OUT.MIX") == read_file(cue / "OUT.MIX"));
}

// cd-info (libcdio 2.1) places every track of the image where it places
// the cue sheet's. Its types are not checked: it gives each track the
// type its reading of track 1's mode code gives, so an audio track 1 makes
// the data track audio too, and it takes Nero's code of raw Mode 1 sectors
// (5) for audio. Only a disc that begins with its data track, stored with
// code 0, comes out as data; tammix reads that image as the cue sheet too.
TEST_P(NrgDisc, CdInfoPlacesTheTracksOfTheCueSheet)
{
    if (access("/usr/bin/cd-info", X_OK) != 0) {
        GTEST_SKIP() << "cd-info is not installed";
    }
    TempFolder cue, nrg;
    make_pair(cue, nrg, GetParam().disc);
    auto info = [](const TempFolder& folder, const char* image) {
        ProcessResult r = run_process({"cd-info", "--no-header", "--no-device-info", "-A", "-q", image}, folder.path());
        return parse_cd_info(r.out);
    };
    const CdInfoDisc from_cue = info(cue, "disc.cue");
    const CdInfoDisc from_nrg = info(nrg, "disc.nrg");
    ASSERT_FALSE(from_cue.tracks.empty());
    ASSERT_EQ(from_nrg.tracks.size(), from_cue.tracks.size());
    for (size_t i = 0; i < from_cue.tracks.size(); i++) {
        EXPECT_EQ(from_nrg.tracks[i].lsn, from_cue.tracks[i].lsn) << "track " << i + 1;
    }
    EXPECT_EQ(from_nrg.leadout, from_cue.leadout);
    if (from_cue.tracks.size() == 1) {
        write_file(nrg / "disc.nrg", nrg_of_cue(read_text(cue / "disc.cue"), read_file(cue / "disc.bin"), true));
        const CdInfoDisc code_zero = info(nrg, "disc.nrg");
        ASSERT_EQ(code_zero.tracks.size(), 1u);
        EXPECT_EQ(code_zero.tracks[0].lsn, 0);
        EXPECT_EQ(code_zero.tracks[0].type, "data");
        ProcessResult cue_tracks = run_tammix(cue.path(), {"--cdrom=disc.cue", "--tracks"});
        ProcessResult nrg_tracks = run_tammix(nrg.path(), {"--cdrom=disc.nrg", "--tracks"});
        EXPECT_EQ(nrg_tracks.status, 0) << nrg_tracks.err;
        EXPECT_EQ(nrg_tracks.out, replaced(cue_tracks.out, "disc.bin", "disc.nrg"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, NrgDisc,
    ::testing::Values(
        SameDisc{"audio_then_mode1", {"--movie=frames=20,audio=526"}, 20},
        SameDisc{"audio_then_mode2_then_audio", {"--mode=mode2", "--tail-audio=30", "--movie=frames=12,audio=526"}, 12},
        SameDisc{"data_first", {"--lead-audio=0", "--movie=at=0,frames=10,audio=526"}, 10}),
    [](const ::testing::TestParamInfo<SameDisc>& info) { return std::string(info.param.name); });

void put_be(std::vector<unsigned char>* image, size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        (*image)[at + i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
    }
}

void rename_chunk(std::vector<unsigned char>* image, const char* from, const char* to)
{
    const size_t body = nrg_chunk_body(*image, from);
    ASSERT_NE(body, 0u) << from;
    std::copy(to, to + 4, image->begin() + static_cast<long>(body - 8));
}

struct Damage {
    const char* name;
    std::function<void(std::vector<unsigned char>*)> damage;
    std::string reason;  // after "cannot open 'disc.nrg': "; {size} and {footer} filled in
};

TEST(NrgDamage, RefusedWithTheReason)
{
    TempFolder cue, nrg;
    make_pair(cue, nrg, {"--movie=frames=4"});
    const std::vector<unsigned char> good = read_file(nrg / "disc.nrg");
    const size_t dao = nrg_chunk_body(good, "DAOX");
    const size_t track2 = dao + NRG_DAOX_FIRST_TRACK + NRG_DAOX_TRACK;
    const size_t footer = good.size() - 12;
    const size_t chain = read_file(cue / "disc.bin").size() + 150 * 2352;
    const Damage cases[] = {
        {"truncated_footer", [](std::vector<unsigned char>* i) { i->resize(i->size() - 4); },
         "it does not end with an NRG footer (NER5 or NERO and the offset of its chunks)"},
        {"footer_past_the_file", [&](std::vector<unsigned char>* i) { put_be(i, footer + 4, i->size(), 8); },
         "its footer puts the chunks at byte {size}, past the {footer} bytes before the footer"},
        {"footer_beyond_64_bits", [&](std::vector<unsigned char>* i) { put_be(i, footer + 4, UINT64_MAX, 8); },
         "its footer puts the chunks at byte 9223372036854775807, past the {footer} bytes before the footer"},
        {"chunk_past_the_chain",
         [&](std::vector<unsigned char>* i) { put_be(i, nrg_chunk_body(*i, "CUEX") - 4, 0xFFFFFFF0u, 4); },
         "its CUEX chunk is 4294967280 bytes long, past the end of the chain"},
        {"index1_past_the_sectors",
         [&](std::vector<unsigned char>* i) { put_be(i, track2 + NRG_DAOX_INDEX1, chain + 2352, 8); },
         "its DAOX chunk puts track 2 at bytes"},
        {"offset_beyond_64_bits",
         [&](std::vector<unsigned char>* i) { put_be(i, track2 + NRG_DAOX_INDEX1, UINT64_MAX, 8); },
         "its DAOX chunk gives track 2 a file offset beyond any file"},
        {"lead_out_far_past_the_sectors",
         [&](std::vector<unsigned char>* i) { put_be(i, nrg_chunk_body(*i, "DAOX") - 12, 0x7FFFFFFF, 4); },
         "its DAOX chunk stores track 2 in"},
        {"sector_size", [&](std::vector<unsigned char>* i) { put_be(i, track2 + 12, 2048, 2); },
         "track 2 is a data track of 2048-byte sectors with Nero's mode code 5, which tammix does not read"},
        {"unknown_chunk", [](std::vector<unsigned char>* i) { rename_chunk(i, "SINF", "XYZW"); },
         "it holds a chunk 'XYZW' tammix does not know"},
        {"track_at_once", [](std::vector<unsigned char>* i) { rename_chunk(i, "SINF", "ETN2"); },
         "it is a track-at-once image (ETN2 chunk); only disc-at-once images are read"},
        {"two_sessions", [](std::vector<unsigned char>* i) { rename_chunk(i, "END!", "SINF"); },
         "it holds more than one session (SINF chunks); only single-session discs are read"},
        {"second_dao", [](std::vector<unsigned char>* i) { rename_chunk(i, "SINF", "DAOX"); },
         "it holds a second DAOX chunk: only single-session discs are read"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> image = good;
        c.damage(&image);
        write_file(nrg / "disc.nrg", image);
        std::string reason = replaced(c.reason, "{size}", std::to_string(good.size()));
        reason = replaced(reason, "{footer}", std::to_string(footer));
        ProcessResult run = run_tammix(nrg.path(), {"--cdrom=disc.nrg", "--tracks"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // The reason first, on a line of its own.
        const std::string line = "tammix: cannot open 'disc.nrg': " + reason;
        EXPECT_EQ(run.err.compare(0, line.size(), line), 0) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.find("\ntammix: ")) << run.err;
    }
}

}  // namespace
