// SPDX-License-Identifier: GPL-3.0-or-later
// Cue sheets as collections hold them: keywords in any case, names whose
// case differs from the files, backslashes, WAVE files; and images whose
// sectors are not what their sheet or their size says.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/cd_service.h"
#include "cdrom_calls.h"
#include "disc_builder.h"
#include "tammix/cdrom_service.h"

namespace {

// What the last cd_disk_info call filled in.
DiscInfo disc_info;

std::string le32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
                       static_cast<char>(v >> 24)};
}

std::string le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A RIFF WAVE file around `samples`, with an extra chunk before the data so
// that the data chunk does not sit at the usual byte 44.
std::string wave(const std::string& samples, uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16)
{
    std::string fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                      le16(static_cast<uint16_t>(channels * bits / 8)) + le16(bits);
    std::string body = "WAVE" + std::string("fmt ") + le32(static_cast<uint32_t>(fmt.size())) + fmt + "LIST" + le32(3) +
                       "abc" + std::string(1, '\0') + "data" + le32(static_cast<uint32_t>(samples.size())) + samples;
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

// The PC-FX layout: audio, data with a stored pregap, audio.
const std::vector<TrackSpec> TRACKS = {{"AUDIO", 0, 20}, {"MODE1/2352", 150, 30}, {"AUDIO", 150, 10}};

void expect_same_sectors(const Disc& disc, const std::string& cue)
{
    CallResult opened = open_source(cue.c_str());
    ASSERT_EQ(opened.status, 3) << opened.errors;
    ASSERT_EQ(cd_disk_info(&disc_info), 0);
    EXPECT_EQ(disc_info.leadout_sector, disc.leadout);
    for (int32_t lsn : {disc.track_lsn[1], disc.track_lsn[1] + 29}) {
        ASSERT_EQ(read_sector(lsn).status, 0) << lsn;
        EXPECT_EQ(sector_bytes(), user_data(lsn)) << lsn;
    }
    EXPECT_EQ(read_sector(disc.track_lsn[1] + 30).status, -1);
}

TEST(CueVariants, SheetsAsCollectionsWriteThem)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "Game", TRACKS, BIN_PER_TRACK);
    const std::string sheet = read_text(disc.cue);
    auto replace_all = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    std::string lower;
    for (char c : sheet) {
        lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(rename((dir / "Game (Track 2).bin").c_str(), (dir / "sub/Game (Track 2).bin").c_str()), 0);
    // Every keyword and every name in lower case: each name is found by
    // its one match that differs only in case. Then Windows line ends and
    // a backslash as the folder separator.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"lower.cue", replace_all(lower, "game (track 2)", "sub/game (track 2)")},
        {"crlf.cue", replace_all(replace_all(sheet, "\n", "\r\n"), "Game (Track 2)", "sub\\Game (Track 2)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir / c.name, c.text);
        expect_same_sectors(disc, dir / c.name);
    }
}

TEST(CueVariants, NameMatchingSeveralFilesIsRefusedNamingThem)
{
    TempFolder dir;
    write_text(dir / "DATA.ISO", std::string(2048 * 2, 'x'));
    write_text(dir / "Data.iso", std::string(2048 * 2, 'y'));
    write_text(dir / "disc.cue", "FILE \"data.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    CallResult opened = open_source((dir / "disc.cue").c_str());
    EXPECT_EQ(opened.status, -1);
    EXPECT_NE(opened.errors.find("no file has that name, and 2 differ from it only in case: '"), std::string::npos)
        << opened.errors;
    EXPECT_NE(opened.errors.find("DATA.ISO'"), std::string::npos) << opened.errors;
    EXPECT_NE(opened.errors.find("Data.iso'"), std::string::npos) << opened.errors;
}

TEST(CueVariants, FoldersAreFoundRegardlessOfCaseTooButOneMatchOnly)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "Game", TRACKS, BIN_PER_TRACK);
    std::string sheet = read_text(disc.cue);
    sheet.replace(sheet.find("Game (Track 2).bin"), strlen("Game (Track 2).bin"), "SUB\\Disc\\game (track 2).bin");
    write_text(dir / "deep.cue", sheet);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "sub/DISC").c_str(), 0700), 0);
    const std::string bin = dir / "sub/DISC/GAME (Track 2).BIN";
    ASSERT_EQ(rename((dir / "Game (Track 2).bin").c_str(), bin.c_str()), 0);
    expect_same_sectors(disc, dir / "deep.cue");

    // A second file, then a second folder, that differs only in case.
    const std::string named = dir / "SUB/Disc/game (track 2).bin";
    const struct {
        const char* make;
        bool folder;
        std::string reason;
    } cases[] = {
        {"sub/DISC/game (track 2).BIN", false,
         "no file has that name, and 2 differ from it only in case: '" + (dir / "sub/DISC/") + "G"},
        {"Sub", true, "no folder is named 'SUB', and 2 differ from it only in case: '" + dir.path() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        const std::string made = dir / c.make;
        ASSERT_EQ(c.folder ? mkdir(made.c_str(), 0700) : link(bin.c_str(), made.c_str()), 0);
        CallResult opened = open_source((dir / "deep.cue").c_str());
        EXPECT_EQ(opened.status, -1);
        EXPECT_EQ(opened.errors.find("tammix: cannot open '" + named + "', named in '" + (dir / "deep.cue") +
                                     "': " + c.reason),
                  0u)
            << opened.errors;
        ASSERT_EQ(c.folder ? rmdir(made.c_str()) : unlink(made.c_str()), 0);
    }
}

TEST(CueVariants, WaveTrackHoldsTheSamplesOfItsDataChunk)
{
    // Audio track 1 as a WAVE file of 20 sectors: the data track that
    // follows starts at sector 20, not 21 as the file's size would put it.
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", TRACKS, BIN_PER_TRACK);
    write_text(dir / "track1.wav", wave(std::string(20 * 2352, '\x11')));
    std::string sheet = read_text(disc.cue);
    const size_t end_of_track1 = sheet.find("FILE", 4);
    sheet.replace(0, end_of_track1, "FILE \"track1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    write_text(dir / "wave.cue", sheet);
    expect_same_sectors(disc, dir / "wave.cue");
}

TEST(CueVariants, FilesThatHoldNoSectorsTheSheetCanUse)
{
    TempFolder dir;
    write_text(dir / "mono.wav", wave(std::string(2352, '\0'), 1));
    write_text(dir / "rate.wav", wave(std::string(2352, '\0'), 2, 48000));
    write_text(dir / "plain.wav", std::string(2352, '\0'));
    write_text(dir / "data.wav", wave(std::string(2352, '\0')));
    // Empty chunks before the data, 8 bytes each: a large file of them
    // would otherwise be read 8 bytes at a time.
    std::string chunks = wave(std::string(2352, '\0'));
    std::string empty_chunks;
    for (int i = 0; i < 300; i++) {
        empty_chunks += "JUNK" + le32(0);
    }
    write_text(dir / "chunks.wav", chunks.insert(12, empty_chunks));
    const struct {
        const char* file;
        const char* mode;
        const char* reason;
    } cases[] = {
        {"mono.wav", "AUDIO",
         "it holds 16-bit, 1-channel PCM sound at 44100 Hz; a CD track is 16-bit stereo PCM at 44100 Hz"},
        {"rate.wav", "AUDIO",
         "it holds 16-bit, 2-channel PCM sound at 48000 Hz; a CD track is 16-bit stereo PCM at 44100 Hz"},
        {"plain.wav", "AUDIO", "it is not a RIFF WAVE file"},
        {"data.wav", "MODE1/2352", "track 1 is MODE1/2352, but a WAVE file holds only audio"},
        {"chunks.wav", "AUDIO", "its data chunk does not come within its first 256 chunks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string cue = dir / "disc.cue";
        write_text(cue,
                   std::string("FILE \"") + c.file + "\" WAVE\n  TRACK 01 " + c.mode + "\n    INDEX 01 00:00:00\n");
        CallResult opened = open_source(cue.c_str());
        EXPECT_EQ(opened.status, -1);
        EXPECT_EQ(opened.errors,
                  "tammix: cannot open '" + (dir / c.file) + "', named in '" + cue + "': " + c.reason + "\n");
    }
}

TEST(CueVariants, SectorsThatAreNotWhatTheyAreSaidToBeAreRefused)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", {{"MODE1/2352", 0, 40}}, ONE_BIN);
    const std::string bin = dir / "disc.bin";  // 40 × 2352 bytes: also a multiple of 2048
    write_text(dir / "cooked.iso", user_bytes(0, 40));
    write_text(dir / "as2048.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    write_text(dir / "as2352.cue", "FILE \"cooked.iso\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    write_text(dir / "asmode2.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    const std::string raw_iso = dir / "raw.iso";
    write_text(raw_iso, read_text(bin));
    write_text(dir / "raw", read_text(bin));
    const std::string needs_sheet = "it holds raw 2352-byte sectors and no sheet says where its tracks lie: give its "
                                    "cue sheet (or TOC or CCD file) instead";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir / "as2048.cue",
         "track 1 is said to hold 2048-byte sectors, but '" + bin + "' holds raw 2352-byte sectors there"},
        {dir / "as2352.cue", "track 1 is said to be MODE1/2352, but its sector 0 is not (it does not begin with the "
                             "sync pattern of a MODE1/2352 sector)"},
        {dir / "asmode2.cue", "track 1 is said to be MODE2/2352, but its sector 0 is not (its header says mode 1, not "
                              "the mode of MODE2/2352)"},
        {raw_iso, needs_sheet},
        {dir / "raw", needs_sheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CallResult opened = open_source(c.path.c_str());
        EXPECT_EQ(opened.status, -1);
        EXPECT_EQ(opened.errors, "tammix: cannot open '" + c.path + "': " + c.reason + "\n");
    }
    // A raw image after an audio track: sync patterns further in.
    Disc mixed = write_disc(dir, "mixed", {{"AUDIO", 0, 20}, {"MODE1/2352", 0, 12}}, ONE_BIN);
    (void)mixed;
    write_text(dir / "mixed.img", read_text(dir / "mixed.bin"));
    CallResult opened = open_source((dir / "mixed.img").c_str());
    EXPECT_EQ(opened.errors, "tammix: cannot open '" + (dir / "mixed.img") + "': " + needs_sheet + "\n");
}

TEST(CueVariants, KindIsToldByContentFirst)
{
    TempFolder dir;
    write_disc(dir, "disc", {{"MODE1/2352", 0, 4}}, ONE_BIN);
    write_text(dir / "sheet.txt", read_text(dir / "disc.cue"));
    write_text(dir / "data.cue", user_bytes(0, 4));  // an ISO image under a sheet's name
    write_text(dir / "x.mds", "MEDIA DESCRIPTOR" + std::string(100, '\0'));
    const struct {
        std::string path;
        int status;
        std::string errors;
    } cases[] = {
        {dir / "sheet.txt", 3, ""},
        {dir / "data.cue", 3, ""},
        {dir / "x.mds", -1,
         "tammix: cannot open '" + (dir / "x.mds") +
             "': it is an Alcohol 120% MDS descriptor; tammix does not read MDS/MDF images: convert the MDF to "
             "CUE/BIN first (for instance: mdf2iso --cue IMAGE.mdf)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CallResult opened = open_source(c.path.c_str());
        EXPECT_EQ(opened.status, c.status);
        EXPECT_EQ(opened.errors, c.errors);
    }
}

}  // namespace
