// SPDX-License-Identifier: GPL-3.0-or-later
// TOC files laid out by the host's reader and by cdrdao itself: every track
// start, INDEX 01, index and end must be what `cdrdao show-toc` prints, and
// what cdrdao refuses is refused here too.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "disc/disc_layout.h"
#include "disc/toc/toc_sheet.h"
#include "disc/toc/toc_source.h"
#include "ecma130_sector.h"
#include "process.h"
#include "show_toc.h"

namespace {

enum { USER = 2048, RAW = 2352, SECTORS = 20 };

// The user data of sector k of the test file tagged `tag`.
std::vector<uint8_t> user_data(char tag, int k)
{
    std::vector<uint8_t> data(USER, static_cast<uint8_t>(tag + k));
    data[0] = static_cast<uint8_t>(tag);
    data[1] = static_cast<uint8_t>(k);
    return data;
}

// SECTORS sectors as a file of this layout stores them: `head` bytes
// before the user data (sync and header of a raw sector, or the
// subheader), `size` bytes in all; mode 0 writes no sync and header. The
// raw formats (Mode 1 and Mode 2 at 2352 bytes, Mode 2 at 2336 with its
// subheader) are whole sectors with their EDC and parity.
std::vector<uint8_t> sectors(char tag, int head, int size, int mode)
{
    std::vector<uint8_t> bytes;
    for (int k = 0; k < SECTORS; k++) {
        std::vector<uint8_t> sector(size, 0);
        if (head >= 0) {
            std::vector<uint8_t> data = user_data(tag, k);
            if (mode != 0 || head == 8) {
                const std::vector<uint8_t> raw = plain_sector(mode != 0 ? mode : 2, k, data.data());
                sector.assign(raw.end() - size, raw.end());
            } else {
                memcpy(&sector[head], data.data(), USER);
            }
        } else if (mode != 0) {
            memset(&sector[1], 0xFF, 10);
            sector[15] = static_cast<uint8_t>(mode);
        }
        bytes.insert(bytes.end(), sector.begin(), sector.end());
    }
    return bytes;
}

std::vector<uint8_t> wave(int samples)
{
    std::vector<uint8_t> bytes(44 + samples * 4, 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) {
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    memcpy(&bytes[0], "RIFF", 4);
    put32(4, static_cast<uint32_t>(bytes.size()) - 8);
    memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(16, 16);
    put32(20, 1 | 2 << 16);  // PCM, 2 channels
    put32(24, 44100);
    put32(28, 44100 * 4);
    put32(32, 4 | 16 << 16);  // 4 bytes a frame, 16 bits
    memcpy(&bytes[36], "data", 4);
    put32(40, static_cast<uint32_t>(samples) * 4);
    return bytes;
}

void make_files(const TempFolder& dir)
{
    const std::vector<uint8_t> cooked = sectors('d', 0, USER, 0);
    for (const char* name : {"d.bin", "q\"x.bin", "A.bin", "sp ace.bin"}) {
        write_file(dir / name, cooked);
    }
    write_file(dir / "r1.bin", sectors('r', 16, RAW, 1));
    write_file(dir / "r2.bin", sectors('x', 24, RAW, 2));
    write_file(dir / "mix.bin", sectors('m', 8, 2336, 0));
    write_file(dir / "m2.bin", sectors('n', -1, 2336, 0));
    write_file(dir / "f2.bin", sectors('f', -1, 2324, 0));
    write_file(dir / "a.bin", sectors('a', -1, RAW, 0));
    write_file(dir / "w.wav", wave(588 * 10 + 100));
    write_file(dir / "raw.wav", sectors('a', -1, RAW, 0));
}

enum Verdict {
    READ,         // both read it, to the same layout
    BOTH_REFUSE,  // cdrdao refuses it; so does the reader, with `reason`
    WE_REFUSE,    // cdrdao takes it, but its sectors cannot be read as asked
};

struct TocCase {
    const char* name;
    const char* text;
    Verdict verdict;
    const char* reason;  // part of the reader's message, for refusals
    const char* probe;   // "LSN:TAG:K": sector LSN reads as sector K of file TAG; "" for none
};

void PrintTo(const TocCase& c, std::ostream* os)
{
    *os << c.name;
}

const TocCase CASES[] = {
    {"mode1_whole_file", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\"\n", READ, "", "7:d:7"},
    {"datafile_msf_is_a_length", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" 00:00:10\n", READ, "", "9:d:9"},
    {"datafile_offset", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" #4096 00:00:05\n", READ, "", "0:d:2"},
    {"datafile_bytes", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" 8192\n", READ, "", "3:d:3"},
    {"datafile_zero_length_is_all", "TRACK MODE1\nDATAFILE \"d.bin\" 0\n", READ, "", "19:d:19"},
    {"datafile_part_sector", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" 5000\n", READ, "", "1:d:1"},
    {"mode1_raw", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"r1.bin\"\n", READ, "", "4:r:4"},
    {"mode2_raw", "CD_ROM_XA\nTRACK MODE2_RAW\nDATAFILE \"r2.bin\"\n", READ, "", "5:x:5"},
    {"mode2_form1", "CD_ROM_XA\nTRACK MODE2_FORM1\nDATAFILE \"d.bin\"\n", READ, "", "6:d:6"},
    {"mode2_form_mix", "CD_ROM_XA\nTRACK MODE2_FORM_MIX\nDATAFILE \"mix.bin\"\n", READ, "", "8:m:8"},
    {"mode2_form2", "CD_ROM_XA\nTRACK MODE2_FORM2\nDATAFILE \"f2.bin\"\n", READ, "", ""},
    {"mode2_formless", "CD_ROM_XA\nTRACK MODE2\nDATAFILE \"m2.bin\"\n", READ, "", ""},
    {"audio_file", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\n", READ, "", ""},
    {"audio_samples", "CD_DA\nTRACK AUDIO\nAUDIOFILE \"a.bin\" 588 1176\nTRACK AUDIO\nFILE \"a.bin\" 100\n", READ, "",
     ""},
    {"audio_offset_swap_msf", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" SWAP #2352 00:00:02 00:00:05\n", READ, "", ""},
    {"wave_file", "CD_DA\nTRACK AUDIO\nFILE \"w.wav\" 0\n", READ, "", ""},
    {"datafile_in_audio_track", "CD_DA\nTRACK AUDIO\nDATAFILE \"a.bin\" #2352 2352\n", READ, "", ""},
    // The manual's mixed-mode disc: the data track's post-gap, then the
    // audio track's silent pregap ended by START.
    {"mixed_mode",
     "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\"\nZERO 00:02:00 // post-gap\n\n"
     "TRACK AUDIO\nSILENCE 00:02:00 // pre-gap\nSTART\nFILE \"a.bin\" 0\n\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
     READ, "", "19:d:19"},
    {"start_inside_the_data",
     "CD_ROM\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE1_RAW\nZERO 00:00:05\nDATAFILE \"r1.bin\"\nSTART 00:00:08\n",
     READ, "", "28:r:3"},
    {"start_in_track_one", "CD_ROM\nTRACK MODE1\nZERO 00:00:04\nDATAFILE \"d.bin\"\nSTART 00:00:04\n", READ, "",
     "4:d:0"},
    {"pregap", "CD_ROM\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE1\nPREGAP 00:02:00\nDATAFILE \"d.bin\"\n", READ, "",
     "170:d:0"},
    {"start_rounds_up", "CD_DA\nTRACK AUDIO\nSILENCE 1\nSTART\nFILE \"a.bin\" 0\n", READ, "", ""},
    {"zero_in_bytes_and_of_a_mode",
     "CD_ROM\nTRACK MODE1_RAW\nZERO MODE1 4096\nZERO 2352\nDATAFILE \"r1.bin\" #2352 00:00:03\n", READ, "", "3:r:1"},
    {"chdman_style",
     "CD_ROM\n\n// Track 1\nTRACK MODE1_RAW\nNO COPY\nZERO MODE1_RAW 00:00:03\n"
     "DATAFILE \"r1.bin\" 00:00:06 // length in bytes: 14112\nSTART 00:00:03\n",
     READ, "", "3:r:0"},
    {"two_datafiles", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" 00:00:03\nDATAFILE \"d.bin\" #10240 00:00:02\n", READ,
     "", "3:d:5"},
    {"indexes", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nSTART 00:00:02\nINDEX 00:00:03\nINDEX 00:00:05\n", READ, "", ""},
    {"flags_catalog_cd_text",
     "CATALOG \"1234567890123\"\nCD_DA\nCD_TEXT {\n  LANGUAGE_MAP { 0 : EN }\n  LANGUAGE 0 { TITLE \"a } \" "
     "TOC_INFO1 { 1, 2 } }\n}\nTRACK AUDIO\nCOPY\nPRE_EMPHASIS\nFOUR_CHANNEL_AUDIO\nISRC \"DEXXX9800001\"\n"
     "CD_TEXT { LANGUAGE 0 { TITLE \"t\" } }\nFILE \"a.bin\" 0\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\n"
     "TWO_CHANNEL_AUDIO\nFILE \"a.bin\" 0\n",
     READ, "", ""},
    {"as_cdrdao_read_cd_writes",
     "CD_ROM\n\n\n// Track 1\nTRACK MODE1\nNO COPY\nDATAFILE \"d.bin\" 00:00:10 // length in bytes: 20480\n\n\n"
     "// Track 2\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\nSILENCE 00:00:02\n"
     "FILE \"d.bin\" #20480 0 00:00:05\nSTART 00:00:02\n",
     READ, "", "9:d:9"},
    {"first_track_no", "CD_DA\nFIRST_TRACK_NO 5\nTRACK AUDIO\nFILE \"a.bin\" 0\n", READ, "", ""},
    {"no_header_one_line", "TRACK MODE1 DATAFILE \"d.bin\" 00:00:04 TRACK AUDIO FILE \"a.bin\" 0", READ, "", "2:d:2"},
    {"escaped_names",
     "CD_ROM\nTRACK MODE1\nDATAFILE \"q\\\"x.bin\" 00:00:02\nTRACK MODE1\nDATAFILE \"\\101.bin\" 00:00:02\n"
     "TRACK MODE1\nDATAFILE \"sp ace.bin\" 00:00:02\n",
     READ, "", "3:d:1"},

    {"lower_case", "cd_rom\ntrack mode1\ndatafile \"d.bin\"\n", BOTH_REFUSE, "line 1: expected TRACK, found 'cd_rom'",
     ""},
    {"block_comment", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" /* no */\n", BOTH_REFUSE,
     "line 3: unexpected character '/'", ""},
    {"no_track", "CD_ROM\n", BOTH_REFUSE, "line 2: expected TRACK, found the end of the file", ""},
    {"track_without_data", "CD_DA\nTRACK AUDIO\nTRACK AUDIO\nFILE \"a.bin\" 0\n", BOTH_REFUSE,
     "line 3: expected FILE, DATAFILE, SILENCE or ZERO", ""},
    {"file_in_data_track", "CD_ROM\nTRACK MODE1\nFILE \"d.bin\" 0\n", BOTH_REFUSE, "line 3: FILE is for audio", ""},
    {"silence_in_data_track", "CD_ROM\nTRACK MODE1\nSILENCE 00:00:01\nDATAFILE \"d.bin\"\n", BOTH_REFUSE,
     "line 3: SILENCE is for audio", ""},
    {"zero_and_file", "CD_DA\nTRACK AUDIO\nZERO 00:00:01\nFILE \"a.bin\" 0\n", BOTH_REFUSE, "line 4: FILE, AUDIOFILE",
     ""},
    {"file_without_start", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\"\n", BOTH_REFUSE, "line 4: expected the start", ""},
    {"start_twice", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nSTART 00:00:01\nSTART 00:00:02\n", BOTH_REFUSE,
     "line 5: the track's START", ""},
    {"pregap_and_start", "CD_DA\nTRACK AUDIO\nPREGAP 00:00:01\nFILE \"a.bin\" 0\nSTART 00:00:02\n", BOTH_REFUSE,
     "line 5: the track's START", ""},
    {"start_at_the_end", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nSTART\n", BOTH_REFUSE,
     "line 4: START 00:00:20 lies at or past the end of track 1", ""},
    {"index_at_start", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nINDEX 00:00:00\n", BOTH_REFUSE,
     "line 4: INDEX 00:00:00 is the START", ""},
    {"index_past_the_end", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nSTART 00:00:05\nINDEX 00:00:15\n", BOTH_REFUSE,
     "line 5: INDEX 00:00:15 lies at or past the end", ""},
    {"frames_75", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0 00:00:75\n", BOTH_REFUSE, "line 3: the frames", ""},
    {"seconds_60", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0 00:60:00\n", BOTH_REFUSE, "line 3: the seconds", ""},
    {"bad_escape", "CD_DA\nTRACK AUDIO\nFILE \"\\1.bin\" 0\n", BOTH_REFUSE, "line 3: a backslash", ""},
    {"missing_file", "CD_ROM\nTRACK MODE1\nDATAFILE \"none.bin\"\n", BOTH_REFUSE, "none.bin', named on line 3 of '",
     ""},
    {"longer_than_the_file", "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" #4096 00:00:19\n", BOTH_REFUSE, "line 3: '", ""},
    {"wave_that_is_none", "CD_DA\nTRACK AUDIO\nFILE \"raw.wav\" 0\n", BOTH_REFUSE, "raw.wav', named on line 3 of '",
     ""},
    {"too_long_audio", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0 00:00:21\n", BOTH_REFUSE, "fewer than the", ""},

    {"sub_channel", "CD_ROM\nTRACK MODE1 RW\nDATAFILE \"d.bin\"\n", WE_REFUSE,
     "line 2: tracks with sub-channel data (RW) are not read", ""},
    {"fifo", "CD_DA\nTRACK AUDIO\nFIFO \"a.bin\" 2352\n", WE_REFUSE, "line 3: FIFO data", ""},
    {"data_inside_a_sector", "CD_ROM\nTRACK MODE1\nZERO 1000\nDATAFILE \"d.bin\"\n", WE_REFUSE,
     "line 4: this data begins 1000 bytes into a sector of track 1", ""},
};

class TocLayout : public ::testing::TestWithParam<TocCase> {};

TEST_P(TocLayout, AsCdrdaoShowTocLaysItOut)
{
    if (access(CDRDAO_PROGRAM, X_OK) != 0) {
        GTEST_SKIP() << "cdrdao is not installed";
    }
    const TocCase& c = GetParam();
    TempFolder dir;
    make_files(dir);
    const std::string toc = std::string(c.name) + ".toc";
    write_file(dir / toc, std::vector<uint8_t>(c.text, c.text + strlen(c.text)));

    std::vector<ShownTrack> shown;
    std::string said;
    const bool cdrdao_reads = show_toc(dir.path(), toc, &shown, &said);
    EXPECT_EQ(cdrdao_reads, c.verdict != BOTH_REFUSE) << said;

    testing::internal::CaptureStderr();
    std::string errors;
    std::unique_ptr<DiscSource> source = open_toc_source((dir / toc).c_str(), &errors);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");  // the library returns its reasons; the program prints them
    if (c.verdict != READ) {
        EXPECT_EQ(source, nullptr);
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_EQ(errors.find("cannot open '"), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 0) << errors;
        return;
    }
    ASSERT_NE(source, nullptr) << errors;
    EXPECT_EQ(errors, "");
    const DiscLayout& disc = *source->layout();
    TocSheet sheet;
    std::string why;
    ASSERT_TRUE(parse_toc_sheet(c.text, &sheet, &why)) << why;
    ASSERT_EQ(disc.tracks.size(), shown.size());
    for (size_t t = 0; t < shown.size(); t++) {
        SCOPED_TRACE("track " + std::to_string(t + 1));
        EXPECT_EQ(disc.tracks[t].number, static_cast<int>(t) + 1);
        EXPECT_EQ(disc.tracks[t].start, shown[t].start - shown[t].pregap);
        EXPECT_EQ(disc.tracks[t].index1, shown[t].start);
        EXPECT_EQ(disc.tracks[t].end, shown[t].end);
        std::vector<int> indexes;
        for (const TocMark& index : sheet.tracks[t].indexes) {
            indexes.push_back(disc.tracks[t].index1 + static_cast<int>(index.frames));
        }
        EXPECT_EQ(indexes, shown[t].indexes);
    }
    EXPECT_EQ(disc.leadout, shown.back().end);
    // The TOC and every file it names are the image's.
    EXPECT_EQ(disc.held.front(), dir / toc);
    EXPECT_EQ(disc.held.size(), disc.files.size() + 1);

    int lsn = 0, k = 0;
    char tag = 0;
    if (sscanf(c.probe, "%d:%c:%d", &lsn, &tag, &k) == 3) {
        uint8_t out[USER];
        ASSERT_TRUE(source->read(lsn, out, &why)) << why;
        EXPECT_EQ(std::vector<uint8_t>(out, out + USER), user_data(tag, k));
    }
}

INSTANTIATE_TEST_SUITE_P(Toc, TocLayout, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<TocCase>& info) { return std::string(info.param.name); });

}  // namespace
