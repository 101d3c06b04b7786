// SPDX-License-Identifier: GPL-3.0-or-later
// mixput as a translator runs it: a disc from the test-disc maker, a new
// movie of the same frame count converted by the real tammix from a second
// disc, put into a copy of the first; tammix on the copy gives the new MIX
// file byte for byte, every other sector is the source's, and every
// changed sector's EDC and parity are right by ECMA-130 and by the CHD
// reader's parity code. Sources: CUE/BIN in Mode 1 and Mode 2 Form 1, with
// a stored pregap and a PREGAP line, one BIN per track, CHD (chdman), ISO,
// cdrdao TOC, CloneCD and a Nero NRG image of the CUE/BIN disc.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cd_info.h"
#include "disc_copy_check.h"
#include "ecma130_sector.h"
#include "nrg_image.h"
#include "programs.h"

namespace {

struct Sizes {
    int video;
    int audio;
};

struct MovieSpec {
    bool stereo;
    std::vector<Sizes> sizes;
};

std::vector<Sizes> ramp(int frames, int first_video, int step, int audio)
{
    std::vector<Sizes> sizes;
    for (int i = 0; i < frames; i++) {
        sizes.push_back({first_video + step * i, audio});
    }
    return sizes;
}

// A mono movie and a stereo one; the new ones have the same frame counts,
// other bytes and as many or fewer.
const MovieSpec OLD_MONO = {false, ramp(12, 2000, 300, 526)};
const MovieSpec OLD_STEREO = {true, ramp(10, 2500, 200, 1052)};
const MovieSpec NEW_MONO = {false, ramp(12, 1850, 300, 526)};
const MovieSpec NEW_STEREO = {true, ramp(10, 2400, 200, 1052)};
const MovieSpec LONG_MONO = {false, ramp(12, 5000, 300, 526)};

std::string movie_option(const MovieSpec& m, int seed)
{
    std::string list;
    for (const Sizes& s : m.sizes) {
        list += (list.empty() ? "" : "/") + std::to_string(s.video) + ":" + std::to_string(s.audio);
    }
    return "--movie=sizes=" + list + ",seed=" + std::to_string(seed) + (m.stereo ? ",stereo" : "");
}

int64_t stream_bytes(const MovieSpec& m)
{
    int64_t bytes = 0;
    for (const Sizes& s : m.sizes) {
        bytes += 4 + s.video + s.audio;
    }
    return bytes;
}

int32_t place_sectors(const MovieSpec& m)
{
    return static_cast<int32_t>((stream_bytes(m) + 2047) / 2048);
}

// How the source is kept: as the maker writes it (split: a cue sheet and
// one BIN per track), or (chd) a CHD that chdman makes from the maker's
// cue sheet, or (nrg) a Nero image written here from the maker's CUE/BIN.
enum class Kind { cue, split, chd, iso, toc, ccd, nrg };

struct DiscCase {
    const char* name;
    Kind kind;
    std::vector<std::string> options;  // the maker's, besides the format and the movies
    int sector_size;
    int32_t file_shift;  // sectors of the data track's pregap that no file holds
};

std::ostream& operator<<(std::ostream& os, const DiscCase& c)
{
    return os << c.name;
}

// The source's own file name, the one given to --cdrom.
std::string source_name(const DiscCase& c, const std::string& stem)
{
    switch (c.kind) {
    case Kind::cue:
    case Kind::split: return stem + ".cue";
    case Kind::chd: return stem + ".chd";
    case Kind::iso: return stem + ".iso";
    case Kind::toc: return stem + ".toc";
    case Kind::ccd: return stem + ".ccd";
    case Kind::nrg: return stem + ".nrg";
    }
    return stem;
}

// The sectors the source's files hold, back to back, as a plain image.
std::vector<unsigned char> source_data(const TempFolder& folder, const DiscCase& c, const std::string& stem)
{
    if (c.kind != Kind::split) {
        return read_file(folder / (stem + (c.kind == Kind::iso ? ".iso" : c.kind == Kind::ccd ? ".img" : ".bin")));
    }
    std::vector<unsigned char> bytes;
    for (int track = 1;; track++) {
        char name[32];
        snprintf(name, sizeof name, " (Track %02d).bin", track);
        if (access((folder / (stem + name)).c_str(), F_OK) != 0) {
            break;
        }
        const std::vector<unsigned char> file = read_file(folder / (stem + name));
        bytes.insert(bytes.end(), file.begin(), file.end());
    }
    return bytes;
}

// The maker's option for the kind's files.
std::vector<std::string> format_options(Kind kind)
{
    switch (kind) {
    case Kind::split: return {"--format=split"};
    case Kind::iso: return {"--format=iso"};
    case Kind::toc: return {"--format=toc"};
    case Kind::ccd: return {"--format=ccd"};
    default: return {};
    }
}

struct MadeDisc {
    std::string source;
    std::vector<int32_t> blocks;
};

MadeDisc make(const TempFolder& folder, const DiscCase& c, const std::string& stem,
              const std::vector<const MovieSpec*>& movies, int seed)
{
    std::vector<std::string> options = format_options(c.kind);
    options.insert(options.end(), c.options.begin(), c.options.end());
    for (size_t i = 0; i < movies.size(); i++) {
        options.push_back(movie_option(*movies[i], seed + static_cast<int>(i)));
    }
    options.push_back("--seed=" + std::to_string(seed));
    MakerOutput made = run_maker(folder, stem, options);
    MadeDisc disc;
    for (const MakerLine& line : made.movies) {
        disc.blocks.push_back(line.block);
    }
    disc.source = source_name(c, stem);
    if (c.kind == Kind::chd) {
        ProcessResult chd = run_process({"chdman", "createcd", "-i", stem + ".cue", "-o", disc.source}, folder.path());
        EXPECT_EQ(chd.status, 0) << chd.err;
    }
    if (c.kind == Kind::nrg) {
        const std::vector<unsigned char> image =
            nrg_of_cue(read_text(folder / (stem + ".cue")), read_file(folder / (stem + ".bin")));
        EXPECT_FALSE(image.empty());
        write_file(folder / disc.source, image);
    }
    return disc;
}

// tammix's MIX file of the movie at block, named `name`, in folder.
void convert(const std::string& folder, const std::string& source, const std::string& name, int32_t block,
             const MovieSpec& m)
{
    ProcessResult r = run_tammix(folder, {"--cdrom=" + source, name, std::to_string(block),
                                          std::to_string(m.sizes.size()), "15", m.stereo ? "11" : "3"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

ProcessResult mixput(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), MIXPUT_BIN);
    return run_process(args, folder.path());
}

bool leaves_drafts(const TempFolder& folder)
{
    for (const std::string& name : list_folder(folder.path())) {
        if (name.compare(0, 8, ".mixput-") == 0) {
            return true;
        }
    }
    return false;
}

class PutBack : public testing::TestWithParam<DiscCase> {};

TEST_P(PutBack, TwoMoviesReadBackAsTheNewMixFilesAndNothingElseChanges)
{
    const DiscCase& c = GetParam();
    TempFolder folder;
    const MadeDisc disc = make(folder, c, "disc", {&OLD_MONO, &OLD_STEREO}, 1);
    const MadeDisc fresh = make(folder, c, "new", {&NEW_MONO, &NEW_STEREO}, 7);
    ASSERT_EQ(disc.blocks.size(), 2u);
    ASSERT_EQ(fresh.blocks.size(), 2u);
    convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], NEW_MONO);
    convert(folder.path(), fresh.source, "STEREO.MIX", fresh.blocks[1], NEW_STEREO);

    ProcessResult put =
        mixput(folder, {"--cdrom=" + disc.source, "out.cue", std::to_string(disc.blocks[1]) + "=STEREO.MIX",
                        std::to_string(disc.blocks[0]) + "=MONO.MIX"});
    ASSERT_EQ(put.status, 0) << put.out << put.err;
    EXPECT_FALSE(leaves_drafts(folder));
    // Each movie's line gives its place's sectors and the budget a later
    // edit takes, as the copy's place reads as the new stream's.
    for (const MovieSpec* old : {&OLD_MONO, &OLD_STEREO}) {
        const int32_t sectors = place_sectors(*old);
        const std::string said = " in a place of " + std::to_string(sectors) + " sectors (the original took " +
                                 std::to_string(stream_bytes(*old)) +
                                 " bytes); a later edit starts from the original MIX, or gives mixencode --size=" +
                                 std::to_string(2048 * static_cast<int64_t>(sectors)) + "\n";
        EXPECT_NE(put.out.find(said), std::string::npos) << put.out;
    }
    // A CloneCD set's subchannel file has no place in a cue sheet's copy,
    // and the run says so.
    EXPECT_EQ(put.err.find("disc.sub: its subchannel data is not in the copy") != std::string::npos,
              c.kind == Kind::ccd)
        << put.err;

    // The same names typed in another folder: the same MIX files.
    ASSERT_EQ(mkdir((folder / "check").c_str(), 0777), 0);
    convert(folder / "check", "../out.cue", "MONO.MIX", disc.blocks[0], NEW_MONO);
    convert(folder / "check", "../out.cue", "STEREO.MIX", disc.blocks[1], NEW_STEREO);
    EXPECT_EQ(read_file(folder / "check/MONO.MIX"), read_file(folder / "MONO.MIX"));
    EXPECT_EQ(read_file(folder / "check/STEREO.MIX"), read_file(folder / "STEREO.MIX"));

    const std::string copy = c.sector_size == 2048 ? "out.iso" : "out.bin";
    expect_only_places_changed(
        source_data(folder, c, "disc"), read_file(folder / copy), c.sector_size, c.file_shift,
        {{disc.blocks[0], place_sectors(OLD_MONO)}, {disc.blocks[1], place_sectors(OLD_STEREO)}});

    // A peer reads the copy's tracks where it reads the source's; a TOC
    // or CloneCD source's as the same disc's cue sheet gives them.
    if (c.kind != Kind::iso && access("/usr/bin/cd-info", X_OK) == 0) {
        std::string reference = "disc.cue";
        if (c.kind == Kind::split || c.kind == Kind::toc || c.kind == Kind::ccd) {
            DiscCase twin = c;
            twin.kind = Kind::cue;
            make(folder, twin, "twin", {&OLD_MONO, &OLD_STEREO}, 1);
            reference = "twin.cue";
        }
        auto tracks = [&](const std::string& cue) {
            ProcessResult r =
                run_process({"cd-info", "--no-header", "--no-device-info", "-A", "-q", "-c", cue}, folder.path());
            std::vector<int64_t> lsns;
            for (const CdInfoTrack& t : parse_cd_info(r.out).tracks) {
                lsns.push_back(t.lsn);
            }
            return lsns;
        };
        EXPECT_EQ(tracks("out.cue"), tracks(reference));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, PutBack,
                         testing::Values(DiscCase{"cue_mode1", Kind::cue, {}, 2352, 0},
                                         DiscCase{"cue_mode2", Kind::cue, {"--mode=mode2"}, 2352, 0},
                                         DiscCase{"cue_pregap_line", Kind::cue, {"--pregap=line"}, 2352, 150},
                                         DiscCase{"cue_split", Kind::split, {}, 2352, 0},
                                         DiscCase{"chd", Kind::chd, {}, 2352, 0},
                                         DiscCase{"iso", Kind::iso, {}, 2048, 0},
                                         DiscCase{"toc_mode1", Kind::toc, {}, 2352, 0},
                                         DiscCase{"toc_mode2", Kind::toc, {"--mode=mode2"}, 2352, 0},
                                         DiscCase{"toc_pregap_line", Kind::toc, {"--pregap=line"}, 2352, 150},
                                         DiscCase{"ccd_mode1", Kind::ccd, {}, 2352, 0},
                                         DiscCase{"ccd_mode2", Kind::ccd, {"--mode=mode2"}, 2352, 0},
                                         DiscCase{"nrg_mode1", Kind::nrg, {}, 2352, 0},
                                         DiscCase{"nrg_mode2", Kind::nrg, {"--mode=mode2"}, 2352, 0}),
                         [](const testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

// The bytes after the original stream's end in its last sector are none
// of the movie's: the copy keeps them byte for byte, on ISO and raw images
// alike, and zero-fills only the rest of the place after the new stream.
class TrailingBytes : public testing::TestWithParam<DiscCase> {};

TEST_P(TrailingBytes, AfterTheOriginalStreamKeepTheirs)
{
    const DiscCase& c = GetParam();
    TempFolder folder;
    // The new stream ends 120 bytes before the original, in its last sector.
    const MovieSpec shorter = {false, ramp(12, 1990, 300, 526)};
    const MadeDisc disc = make(folder, c, "disc", {&OLD_MONO}, 1);
    const MadeDisc fresh = make(folder, c, "new", {&shorter}, 7);
    convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], shorter);

    // Bytes of something else after the stream in its last sector: four
    // zero bytes end its records, then a pattern.
    const std::string image = c.sector_size == 2048 ? "disc.iso" : "disc.bin";
    std::vector<unsigned char> source = read_file(folder / image);
    const int32_t last = disc.blocks[0] + place_sectors(OLD_MONO) - 1;
    const size_t user = c.sector_size == 2048 ? 0 : 16;
    const size_t end = static_cast<size_t>(stream_bytes(OLD_MONO) % 2048);
    ASSERT_GT(end, 0u);
    unsigned char* sector = source.data() + static_cast<size_t>(last) * c.sector_size;
    for (size_t i = end + 4; i < 2048; i++) {
        sector[user + i] = static_cast<unsigned char>(0x5A ^ i);
    }
    if (c.sector_size != 2048) {
        const std::vector<uint8_t> sealed = plain_sector(1, last, sector + user);
        std::copy(sealed.begin(), sealed.end(), sector);
    }
    write_file(folder / image, source);

    ProcessResult put =
        mixput(folder, {"--cdrom=" + disc.source, "out.cue", std::to_string(disc.blocks[0]) + "=MONO.MIX"});
    ASSERT_EQ(put.status, 0) << put.err;
    const std::vector<unsigned char> copy = read_file(folder / (c.sector_size == 2048 ? "out.iso" : "out.bin"));
    ASSERT_EQ(copy.size(), source.size());
    expect_only_places_changed(source, copy, c.sector_size, c.file_shift, {{disc.blocks[0], place_sectors(OLD_MONO)}});
    const unsigned char* copied = copy.data() + static_cast<size_t>(last) * c.sector_size + user;
    EXPECT_TRUE(std::equal(copied + end, copied + 2048, sector + user + end));
    const size_t new_end = static_cast<size_t>(stream_bytes(shorter) - 2048 * (place_sectors(OLD_MONO) - 1));
    ASSERT_LT(new_end, end);
    EXPECT_TRUE(std::all_of(copied + new_end, copied + end, [](unsigned char b) { return b == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Sources, TrailingBytes,
                         testing::Values(DiscCase{"iso", Kind::iso, {}, 2048, 0},
                                         DiscCase{"cue_mode1", Kind::cue, {}, 2352, 0}),
                         [](const testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

// The sectors left untouched are copied inside the kernel; where it
// refuses (another file system, an older kernel) or a call fails, even
// half-way through a sector, the rest goes the plain way and the copy is
// the same byte for byte.
TEST(KernelCopy, RefusedOrFailingHalfWayGivesTheSameCopy)
{
    TempFolder folder;
    const DiscCase c = {"cue_mode1", Kind::cue, {"--tail-audio=300"}, 2352, 0};
    const MadeDisc disc = make(folder, c, "disc", {&OLD_MONO}, 1);
    const MadeDisc fresh = make(folder, c, "new", {&NEW_MONO}, 7);
    convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], NEW_MONO);
    const std::string movie = std::to_string(disc.blocks[0]) + "=MONO.MIX";
    ProcessResult plain = mixput(folder, {"--cdrom=disc.cue", "plain.cue", movie});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<unsigned char> expected = read_file(folder / "plain.bin");
    const struct {
        const char* name;
        int error;
        long long after;  // bytes the kernel copies first
    } cases[] = {
        {"refused at once", ENOSYS, 0},
        {"across file systems", EXDEV, 0},
        {"failing inside the first sector", EIO, 1000},
        {"failing inside the tail's sectors", ENOSPC, 300 * 2352 + 5000},
    };
    // A sanitized program would object to a library loaded before its
    // runtime.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(sanitizer != nullptr ? sanitizer : "") +
                                     (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") +
                                     "verify_asan_link_order=0";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ProcessResult put =
            run_process({"/usr/bin/env", std::string("LD_PRELOAD=") + REFUSE_COPY_SHIM, "ASAN_OPTIONS=" + asan_options,
                         "REFUSE_COPY_ERRNO=" + std::to_string(k.error), "REFUSE_COPY_AFTER=" + std::to_string(k.after),
                         MIXPUT_BIN, "--force", "--cdrom=disc.cue", "out.cue", movie},
                        folder.path());
        ASSERT_EQ(put.status, 0) << put.err;
        EXPECT_TRUE(read_file(folder / "out.bin") == expected);
    }
}

// Two movies back to back, the second's first record at a sector's first
// byte with the same audio size, read as one chain: the first of them
// takes the sectors up to the second's, and the second is left as it was.
TEST(BackToBack, TheFirstMovieTakesTheSectorsUpToTheSecond)
{
    TempFolder folder;
    const DiscCase c = {"cue_mode1", Kind::cue, {}, 2352, 0};
    // Nine frames in exactly nine sectors, then ten more.
    MovieSpec first = {false, ramp(8, 2030 - 4 - 526, 0, 526)};
    first.sizes.push_back({9 * 2048 - 8 * 2030 - 4 - 526, 526});
    const MovieSpec second = {false, ramp(10, 1500, 0, 526)};
    const MovieSpec fresh_first = {false, ramp(9, 1200, 20, 526)};
    const MadeDisc disc = make(folder, c, "disc", {&first, &second}, 1);
    ASSERT_EQ(disc.blocks.size(), 2u);
    ASSERT_EQ(disc.blocks[1], disc.blocks[0] + 9);
    const MadeDisc fresh = make(folder, c, "new", {&fresh_first}, 7);
    convert(folder.path(), fresh.source, "FIRST.MIX", fresh.blocks[0], fresh_first);

    ProcessResult put = mixput(folder, {"--cdrom=disc.cue", "out.cue", std::to_string(disc.blocks[0]) + "=FIRST.MIX"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_NE(put.out.find("in a place of 9 sectors (the original took 18432 bytes)"), std::string::npos) << put.out;
    expect_only_places_changed(read_file(folder / "disc.bin"), read_file(folder / "out.bin"), c.sector_size,
                               c.file_shift, {{disc.blocks[0], 9}});
    ASSERT_EQ(mkdir((folder / "check").c_str(), 0777), 0);
    convert(folder / "check", "../out.cue", "FIRST.MIX", disc.blocks[0], fresh_first);
    EXPECT_EQ(read_file(folder / "check/FIRST.MIX"), read_file(folder / "FIRST.MIX"));
}

// The movie at the block is found by the whole chain, the next movie's
// records too: a sector of those that cannot be read refuses it, as when
// it stands in the place.
TEST(BackToBack, ASectorOfTheNextMovieThatCannotBeReadRefusesTheFirst)
{
    TempFolder folder;
    const DiscCase c = {"cue_mode1", Kind::cue, {}, 2352, 0};
    MovieSpec first = {false, ramp(8, 2030 - 4 - 526, 0, 526)};
    first.sizes.push_back({9 * 2048 - 8 * 2030 - 4 - 526, 526});
    // Records of 5,530 bytes: the second movie's sector 3 holds no header.
    const MovieSpec second = {false, ramp(10, 5000, 0, 526)};
    const MovieSpec fresh_first = {false, ramp(9, 1200, 20, 526)};
    const MadeDisc disc = make(folder, c, "disc", {&first, &second}, 1);
    ASSERT_EQ(disc.blocks.size(), 2u);
    const MadeDisc fresh = make(folder, c, "new", {&fresh_first}, 7);
    convert(folder.path(), fresh.source, "FIRST.MIX", fresh.blocks[0], fresh_first);
    std::vector<unsigned char> image = read_file(folder / "disc.bin");
    const int32_t spoilt = disc.blocks[1] + 3;
    for (int i = 0; i < 300; i++) {
        image[static_cast<size_t>(int64_t{spoilt} * c.sector_size + 16 + 100 + i)] ^= 0x5A;
    }
    write_file(folder / "disc.bin", image);
    ProcessResult put = mixput(folder, {"--cdrom=disc.cue", "out.cue", std::to_string(disc.blocks[0]) + "=FIRST.MIX"});
    EXPECT_EQ(put.status, 1);
    EXPECT_NE(put.err.find("FIRST.MIX: sector " + std::to_string(spoilt) + " cannot be read, so the movie at block " +
                           std::to_string(disc.blocks[0]) + " cannot be found"),
              std::string::npos)
        << put.err;
    EXPECT_EQ(access((folder / "out.bin").c_str(), F_OK), -1);
}

// What lands in the copy is read back before it takes its name: place
// sectors written otherwise than meant, whose EDC then fails and whose
// parity cannot mend them, or (an ISO image keeps no EDC) whose bytes
// differ from those written, refuse the copy and leave nothing behind.
TEST(ReadBack, ACopyThatDidNotLandAsWrittenIsRefused)
{
    const struct {
        DiscCase disc;
        const char* says;
    } cases[] = {
        {{"cue_mode1", Kind::cue, {}, 2352, 0},
         "cannot be read: its EDC does not match its bytes, and its P/Q parity cannot mend it; nothing written"},
        {{"iso", Kind::iso, {}, 2048, 0}, "holds other bytes than were written there; nothing written"},
    };
    const char* sanitizer = getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(sanitizer != nullptr ? sanitizer : "") +
                                     (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") +
                                     "verify_asan_link_order=0";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.disc.name);
        TempFolder folder;
        const MadeDisc disc = make(folder, k.disc, "disc", {&OLD_MONO}, 1);
        const MadeDisc fresh = make(folder, k.disc, "new", {&NEW_MONO}, 7);
        convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], NEW_MONO);
        // 300 bytes of the place's second sector's user data.
        const int32_t spoilt = disc.blocks[0] + 1;
        const int64_t at = int64_t{spoilt} * k.disc.sector_size + (k.disc.sector_size == 2048 ? 0 : 16) + 100;
        ProcessResult put =
            run_process({"/usr/bin/env", std::string("LD_PRELOAD=") + SPOIL_WRITE_SHIM, "ASAN_OPTIONS=" + asan_options,
                         "SPOIL_AT=" + std::to_string(at), "SPOIL_LENGTH=300", MIXPUT_BIN, "--cdrom=" + disc.source,
                         "out.cue", std::to_string(disc.blocks[0]) + "=MONO.MIX"},
                        folder.path());
        EXPECT_EQ(put.status, 1);
        EXPECT_NE(put.err.find("the copy does not read back at block " + std::to_string(disc.blocks[0]) + ": sector " +
                               std::to_string(spoilt) + " " + k.says),
                  std::string::npos)
            << put.err;
        for (const char* name : {"out.cue", "out.bin", "out.iso"}) {
            EXPECT_EQ(access((folder / name).c_str(), F_OK), -1) << name;
        }
        EXPECT_FALSE(leaves_drafts(folder));
    }
}

// Every sector of the original's place must read as the converter reads
// it, whether the find of the movie took bytes of it (a frame's header) or
// not (the middle of a picture): one that cannot be mended refuses the
// place before anything takes its name; one that is mended is told once.
TEST(Original, EverySectorOfThePlaceReadsAsTheConverterReadsIt)
{
    const DiscCase c = {"cue_mode1", Kind::cue, {}, 2352, 0};
    // OLD_MONO's last record (5,830 bytes from byte 44,330) begins in its
    // place's sector 21 and holds all of sectors 22 and 23.
    const struct {
        int32_t sector;  // of the place
        int bytes;       // of its user data spoilt
        bool refused;
    } cases[] = {
        {21, 300, true},
        {23, 300, true},
        {21, 1, false},
        {23, 1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.sector) + ", " + std::to_string(k.bytes) + " bytes");
        TempFolder folder;
        const MadeDisc disc = make(folder, c, "disc", {&OLD_MONO}, 1);
        const MadeDisc fresh = make(folder, c, "new", {&NEW_MONO}, 7);
        convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], NEW_MONO);
        std::vector<unsigned char> image = read_file(folder / "disc.bin");
        const int32_t spoilt = disc.blocks[0] + k.sector;
        for (int i = 0; i < k.bytes; i++) {
            image[static_cast<size_t>(int64_t{spoilt} * c.sector_size + 16 + 100 + i)] ^= 0x5A;
        }
        write_file(folder / "disc.bin", image);
        ProcessResult put =
            mixput(folder, {"--cdrom=disc.cue", "out.cue", std::to_string(disc.blocks[0]) + "=MONO.MIX"});
        const std::string s = std::to_string(spoilt);
        if (k.refused) {
            EXPECT_EQ(put.status, 1);
            EXPECT_NE(put.err.find("mixput: cannot read sector " + s +
                                   " of 'disc.cue': its EDC does not match its bytes, and its P/Q parity cannot "
                                   "mend it\nmixput: MONO.MIX: sector " +
                                   s + " cannot be read, so the movie at block " + std::to_string(disc.blocks[0]) +
                                   " cannot be found\n"),
                      std::string::npos)
                << put.err;
            for (const char* name : {"out.cue", "out.bin"}) {
                EXPECT_EQ(access((folder / name).c_str(), F_OK), -1) << name;
            }
            EXPECT_FALSE(leaves_drafts(folder));
        } else {
            EXPECT_EQ(put.status, 0) << put.err;
            const std::string note = "sector " + s + " of 'disc.cue' corrected";
            const size_t first = put.err.find(note);
            EXPECT_NE(first, std::string::npos) << put.err;
            EXPECT_EQ(put.err.find(note, first + 1), std::string::npos) << put.err;
        }
    }
}

// OUTPUT.iso: the ISO image alone, the same bytes as beside OUTPUT.cue,
// for a disc of one 2048-byte data track; refused, with nothing written,
// for any other disc.
TEST(IsoOutput, WrittenAloneForOneDataTrackAndRefusedOtherwise)
{
    TempFolder folder;
    const DiscCase iso = {"iso", Kind::iso, {}, 2048, 0};
    const DiscCase cue = {"cue", Kind::cue, {}, 2352, 0};
    const MadeDisc disc = make(folder, iso, "disc", {&OLD_MONO}, 1);
    const MadeDisc fresh = make(folder, iso, "new", {&NEW_MONO}, 7);
    make(folder, cue, "raw", {&OLD_MONO}, 1);
    convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], NEW_MONO);
    const std::string movie = std::to_string(disc.blocks[0]) + "=MONO.MIX";

    ProcessResult put = mixput(folder, {"--cdrom=disc.iso", "sheet.cue", movie});
    ASSERT_EQ(put.status, 0) << put.err;
    put = mixput(folder, {"--cdrom=disc.iso", "alone.ISO", movie});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(put.out.find("alone.ISO written"), put.out.size() - 18) << put.out;
    EXPECT_EQ(read_file(folder / "alone.ISO"), read_file(folder / "sheet.iso"));
    EXPECT_EQ(access((folder / "alone.cue").c_str(), F_OK), -1);
    EXPECT_FALSE(leaves_drafts(folder));
    // The copy converts as the source does, with the new movie.
    ProcessResult r =
        run_tammix(folder.path(), {"--cdrom=alone.ISO", "BACK.MIX", std::to_string(disc.blocks[0]), "12"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(folder / "BACK.MIX").size(), read_file(folder / "MONO.MIX").size());

    put = mixput(folder, {"--cdrom=raw.cue", "out.iso", movie});
    EXPECT_EQ(put.status, 1);
    EXPECT_NE(put.err.find("out.iso: an ISO image holds one 2048-byte data track, and raw.cue is no such disc: give "
                           "OUTPUT.cue"),
              std::string::npos)
        << put.err;
    EXPECT_EQ(access((folder / "out.iso").c_str(), F_OK), -1);
    EXPECT_FALSE(leaves_drafts(folder));
}

// The refusals: each leaves nothing behind under the output's names.
class Refusals : public testing::Test {
protected:
    TempFolder folder;
    MadeDisc disc;
    const DiscCase cue = {"cue", Kind::cue, {}, 2352, 0};

    void SetUp() override
    {
        disc = make(folder, cue, "disc", {&OLD_MONO, &OLD_STEREO}, 1);
        const MadeDisc fresh = make(folder, cue, "new", {&NEW_MONO, &LONG_MONO}, 7);
        convert(folder.path(), fresh.source, "MONO.MIX", fresh.blocks[0], NEW_MONO);
        convert(folder.path(), fresh.source, "LONG.MIX", fresh.blocks[1], LONG_MONO);
    }

    std::string at(int movie, const char* mix) const { return std::to_string(disc.blocks[movie]) + "=" + mix; }
};

TEST_F(Refusals, TooLongANewStreamWritesNothingAndSaysTheSizeThatFits)
{
    ProcessResult put = mixput(folder, {"--cdrom=disc.cue", "out.cue", at(0, "LONG.MIX")});
    EXPECT_EQ(put.status, 1);
    const int64_t room = 2048 * place_sectors(OLD_MONO);
    EXPECT_NE(put.err.find(std::to_string(stream_bytes(LONG_MONO)) + " bytes"), std::string::npos) << put.err;
    EXPECT_NE(put.err.find(std::to_string(stream_bytes(OLD_MONO)) + " bytes in " +
                           std::to_string(place_sectors(OLD_MONO)) + " sectors"),
              std::string::npos)
        << put.err;
    EXPECT_NE(put.err.find("--size=" + std::to_string(room)), std::string::npos) << put.err;
    EXPECT_EQ(access((folder / "out.cue").c_str(), F_OK), -1);
    EXPECT_EQ(access((folder / "out.bin").c_str(), F_OK), -1);
    EXPECT_FALSE(leaves_drafts(folder));
}

TEST_F(Refusals, AnExistingOutputOnlyWithForce)
{
    write_text(folder / "out.cue", "keep");
    ProcessResult put = mixput(folder, {"--cdrom=disc.cue", "out.cue", at(0, "MONO.MIX")});
    EXPECT_EQ(put.status, 1);
    EXPECT_NE(put.err.find("--force"), std::string::npos) << put.err;
    EXPECT_EQ(read_text(folder / "out.cue"), "keep");
    EXPECT_EQ(access((folder / "out.bin").c_str(), F_OK), -1);

    put = mixput(folder, {"--force", "--cdrom=disc.cue", "out.cue", at(0, "MONO.MIX")});
    EXPECT_EQ(put.status, 0) << put.err;
    EXPECT_NE(read_text(folder / "out.cue"), "keep");
    EXPECT_FALSE(leaves_drafts(folder));
}

TEST_F(Refusals, NeverOverAFileOfTheSourceEvenWithForce)
{
    const std::vector<unsigned char> bin = read_file(folder / "disc.bin");
    const std::string sheet = read_text(folder / "disc.cue");
    for (const char* output : {"disc.cue", "./disc.cue"}) {
        ProcessResult put = mixput(folder, {"--force", "--cdrom=disc.cue", output, at(0, "MONO.MIX")});
        EXPECT_EQ(put.status, 1);
        EXPECT_NE(put.err.find("The output file must not be a file of the disc image."), std::string::npos) << put.err;
    }
    EXPECT_EQ(read_file(folder / "disc.bin"), bin);
    EXPECT_EQ(read_text(folder / "disc.cue"), sheet);
    EXPECT_FALSE(leaves_drafts(folder));
}

TEST_F(Refusals, PlacesThatOverlap)
{
    ProcessResult put = mixput(folder, {"--cdrom=disc.cue", "out.cue", at(0, "MONO.MIX"), at(0, "MONO.MIX")});
    EXPECT_EQ(put.status, 1);
    EXPECT_NE(put.err.find("overlap"), std::string::npos) << put.err;
    EXPECT_EQ(access((folder / "out.cue").c_str(), F_OK), -1);
}

// NEW.MIX against the movie at BLOCK: a block off the movie's first
// sector, other frames, other sound. Each refusal names both sides and
// writes nothing; where the sound cannot tell mono from stereo the run
// says so and goes on.
TEST_F(Refusals, TheMovieAtTheBlockAndNewMixMustAgree)
{
    const MovieSpec more = {false, ramp(20, 1850, 100, 526)};
    const MovieSpec stereo = {true, ramp(12, 1850, 300, 1052)};
    const MovieSpec half_rate = {false, ramp(12, 1850, 300, 263)};
    const MovieSpec silent = {false, ramp(12, 1850, 300, 0)};
    const MadeDisc other = make(folder, cue, "other", {&more, &stereo, &half_rate, &silent, &NEW_STEREO}, 11);
    convert(folder.path(), other.source, "MORE.MIX", other.blocks[0], more);
    convert(folder.path(), other.source, "STEREO.MIX", other.blocks[1], stereo);
    convert(folder.path(), other.source, "HALF.MIX", other.blocks[2], half_rate);
    ProcessResult r = run_tammix(
        folder.path(), {"--cdrom=" + other.source, "SILENT.MIX", std::to_string(other.blocks[3]), "12", "15", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    convert(folder.path(), other.source, "NEWST.MIX", other.blocks[4], NEW_STEREO);
    // Test-card movies, whose tone tells mono from stereo.
    const MakerOutput cards =
        run_maker(folder, "cards", {"--movie=content=testcard,frames=12,stereo", "--movie=content=testcard,frames=12"});
    ASSERT_EQ(cards.movies.size(), 2u);
    const std::string card_at = std::to_string(cards.movies[0].block);
    r = run_tammix(folder.path(), {"--cdrom=cards.cue", "CARD.MIX", std::to_string(cards.movies[1].block), "12", "15"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string mono_at = std::to_string(disc.blocks[0]);
    const std::string stereo_at = std::to_string(disc.blocks[1]);
    struct Case {
        const char* source;
        std::string block;
        const char* mix;
        int status;
        std::string says;
    } cases[] = {
        {"disc.cue", std::to_string(disc.blocks[0] + 1), "MONO.MIX", 1,
         "MONO.MIX: no movie begins at block " + std::to_string(disc.blocks[0] + 1) +
             " (no frame records that chain for 8 frames from its first byte, the first picture RAINBOW strips); "
             "the nearest the scan lists is block " +
             mono_at},
        {"disc.cue", std::to_string(disc.blocks[0] + 3), "MONO.MIX", 1,
         "the nearest the scan lists is block " + mono_at},
        {"disc.cue", "0", "MONO.MIX", 1, "the nearest the scan lists is block " + mono_at},
        {"disc.cue", mono_at, "MORE.MIX", 1,
         "MORE.MIX has 20 frames, the movie at block " + mono_at +
             " 12; make it with mixencode --like= the original's MIX file (the movie at block " + mono_at +
             " as tammix converts it)"},
        {"disc.cue", mono_at, "STEREO.MIX", 1,
         "STEREO.MIX has stereo sound, the movie at block " + mono_at + " mono sound; make it"},
        {"disc.cue", mono_at, "HALF.MIX", 1,
         "HALF.MIX has 263 bytes of sound a frame, the movie at block " + mono_at + " 526 (another rate); make it"},
        {"disc.cue", mono_at, "SILENT.MIX", 1,
         "SILENT.MIX has no sound, the movie at block " + mono_at + " mono sound; make it"},
        {"disc.cue", stereo_at, "NEWST.MIX", 0,
         "NEWST.MIX: whether the movie at block " + stereo_at +
             " is mono or stereo cannot be told from its sound; NEWST.MIX is stereo"},
        {"cards.cue", card_at, "CARD.MIX", 1,
         "CARD.MIX has mono sound, the movie at block " + card_at + " stereo sound; make it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block + "=" + c.mix);
        ProcessResult put =
            mixput(folder, {"--force", std::string("--cdrom=") + c.source, "out.cue", c.block + "=" + c.mix});
        EXPECT_EQ(put.status, c.status) << put.err;
        EXPECT_NE(put.err.find(c.says), std::string::npos) << put.err;
        EXPECT_EQ(access((folder / "out.cue").c_str(), F_OK) == 0, c.status == 0);
        EXPECT_FALSE(leaves_drafts(folder));
        unlink((folder / "out.cue").c_str());
        unlink((folder / "out.bin").c_str());
    }
}

// A stereo movie whose audio chunks are 6 bytes: the converter gives each
// channel 3 bytes, which no chunk of whole 4-byte groups splits into.
TEST_F(Refusals, StereoSoundPiecesOfOddSize)
{
    const MovieSpec odd = {true, ramp(10, 2400, 200, 6)};
    const MadeDisc fresh = make(folder, cue, "odd", {&odd}, 9);
    convert(folder.path(), fresh.source, "ODD.MIX", fresh.blocks[0], odd);
    ProcessResult put = mixput(folder, {"--cdrom=disc.cue", "out.cue", at(1, "ODD.MIX")});
    EXPECT_EQ(put.status, 1);
    // The MIX file's own check refuses it before its pieces are joined.
    EXPECT_NE(
        put.err.find("ODD.MIX: not a valid MIX file: frame 0 (index entries 1 and 2): stereo channels of 3 bytes"),
        std::string::npos)
        << put.err;
    EXPECT_EQ(access((folder / "out.cue").c_str(), F_OK), -1);
    EXPECT_FALSE(leaves_drafts(folder));
}

TEST(Program, HelpVersionAndAWrongCommandLine)
{
    TempFolder folder;
    ProcessResult help = mixput(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.compare(0, 14, "usage: mixput "), 0) << help.out;
    ProcessResult version = mixput(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.compare(0, 16, "mixput (tammix) "), 0) << version.out;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{},
                                                                               {"out.cue", "1=A.MIX"},
                                                                               {"--cdrom=x.cue", "out.cue"},
                                                                               {"--cdrom=x.cue", "out.bin", "1=A.MIX"},
                                                                               {"--cdrom=x.cue", "out.cue", "A.MIX"},
                                                                               {"--cdrom=x.cue", "out.cue", "-1=A.MIX"},
                                                                               {"--bogus"}}) {
        ProcessResult r = mixput(folder, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("(try 'mixput --help')\n"), std::string::npos) << r.err;
    }
}

}  // namespace
