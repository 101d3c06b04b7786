// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in sheets: every field of a cue sheet, a TOC file, a CloneCD
// control file and a CHD's track metadata reads digits only, within its
// range; a word that wraps, has a sign, a blank or a letter in it is
// refused with its line.
#include <gtest/gtest.h>

#include "disc/ccd/ccd_sheet.h"
#include "disc/chd/chd_tracks.h"
#include "disc/cue/cue_sheet.h"
#include "disc/sheet_number.h"
#include "disc/toc/toc_sheet.h"

namespace {

enum Sheet { CUE, TOC, CCD, CHD };

struct NumberCase {
    Sheet sheet;
    const char* text;  // the sheet, "@" where the word goes
    const char* word;
    bool accepted;
    const char* reason;  // part of the refusal: the line it names
};

const char* const CUE_TRACK = "FILE \"d.bin\" BINARY\nTRACK @ MODE1/2352\nINDEX 01 00:00:00\n";
const char* const CUE_INDEX = "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX @ 00:00:00\n";
const char* const CUE_TIME = "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 @\n";
const char* const CUE_PREGAP = "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nPREGAP @\nINDEX 01 00:00:00\n";
const char* const TOC_LENGTH = "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" @\n";
const char* const TOC_OFFSET = "CD_ROM\nTRACK MODE1\nDATAFILE \"d.bin\" #@ 0\n";
const char* const TOC_FIRST = "CD_DA\nFIRST_TRACK_NO @\nTRACK AUDIO\nFILE \"a.bin\" 0\n";
const char* const CCD_INDEX = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=1\nSessions=1\n[Entry 0]\nSession=1\n"
                              "Point=0xa2\nADR=1\nControl=0\nPMin=0\nPSec=2\nPFrame=0\n[TRACK 1]\nMODE=1\nINDEX 1=@\n";
const char* const CCD_POINT = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=1\nSessions=1\n[Entry 0]\nSession=1\n"
                              "Point=@\nADR=1\nControl=0\nPMin=0\nPSec=2\nPFrame=0\n";
const char* const CCD_SECTION = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=1\nSessions=1\n[Entry @]\nSession=1\n"
                                "Point=0xa2\nADR=1\nControl=0\nPMin=0\nPSec=2\nPFrame=0\n";
const char* const CHD_FRAMES =
    "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:@ PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";
const char* const CHD_TRACK = "TRACK:@ TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:10";

const NumberCase CASES[] = {
    {CUE, CUE_TRACK, "01", true, ""},
    {CUE, CUE_TRACK, "99", true, ""},
    {CUE, CUE_TRACK, "4294967298", false, "line 2: TRACK needs a number from 1 to 99"},
    {CUE, CUE_TRACK, "18446744073709551617", false, "line 2: TRACK needs"},
    {CUE, CUE_TRACK, "+2", false, "line 2: TRACK needs"},
    {CUE, CUE_TRACK, "-1", false, "line 2: TRACK needs"},
    {CUE, CUE_TRACK, "0x2", false, "line 2: TRACK needs"},
    {CUE, CUE_TRACK, "100", false, "line 2: TRACK needs"},
    {CUE, CUE_INDEX, "1", true, ""},
    {CUE, CUE_INDEX, "4294967297", false, "line 3: INDEX needs a number from 0 to 99"},
    {CUE, CUE_INDEX, "1a", false, "line 3: INDEX needs a number from 0 to 99"},
    {CUE, CUE_TIME, "00:00:00", true, ""},
    {CUE, CUE_TIME, "0:0:0", true, ""},
    {CUE, CUE_TIME, "+0:+6:+0", false, "line 3: INDEX needs a number and mm:ss:ff"},
    {CUE, CUE_TIME, "00:-1:00", false, "line 3: INDEX needs"},
    {CUE, CUE_TIME, "4294967296:00:00", false, "line 3: INDEX needs"},
    {CUE, CUE_TIME, "00:00:4294967296", false, "line 3: INDEX needs"},
    {CUE, CUE_TIME, "100:00:00", false, "line 3: INDEX needs"},
    {CUE, CUE_TIME, "00:00:00:00", false, "line 3: INDEX needs"},
    {CUE, CUE_TIME, "00:00", false, "line 3: INDEX needs"},
    {CUE, CUE_PREGAP, "00:02:00", true, ""},
    {CUE, CUE_PREGAP, "00:0x2:00", false, "line 3: PREGAP needs mm:ss:ff"},
    {TOC, TOC_LENGTH, "99:59:74", true, ""},
    {TOC, TOC_LENGTH, "1099511627776", true, ""},
    {TOC, TOC_LENGTH, "1099511627777", false, "line 3: the number 1099511627777 is too large"},
    {TOC, TOC_LENGTH, "18446744073709551617", false, "line 3: the number"},
    {TOC, TOC_LENGTH, "100:00:00", false, "line 3: the minutes of mm:ss:ff must be below 100"},
    {TOC, TOC_LENGTH, "+0:+6:+0", false, "line 3: unexpected character '+'"},
    {TOC, TOC_LENGTH, "12x", false, "line 3: a number runs into a word"},
    {TOC, TOC_OFFSET, "4294967298", true, ""},
    {TOC, TOC_OFFSET, "99999999999999999999", false, "line 3: the offset #99999999999999999999 is too large"},
    {TOC, TOC_FIRST, "5", true, ""},
    {TOC, TOC_FIRST, "4294967298", false, "line 2: FIRST_TRACK_NO 4294967298 is no track number"},
    {TOC, TOC_FIRST, "0", false, "line 2: FIRST_TRACK_NO 0 is no track number"},
    {CCD, CCD_INDEX, "0", true, ""},
    {CCD, CCD_INDEX, "0x10", true, ""},
    {CCD, CCD_INDEX, "4294967298", false, "line 16: [TRACK 1] INDEX 1=4294967298 lies outside 0 to 1000000"},
    {CCD, CCD_INDEX, "18446744073709551616", false, "line 16: [TRACK 1] INDEX 1='18446744073709551616' is not"},
    {CCD, CCD_INDEX, "+5", false, "line 16: [TRACK 1] INDEX 1='+5' is not a number"},
    {CCD, CCD_INDEX, "5 6", false, "line 16: [TRACK 1] INDEX 1='5 6' is not a number"},
    {CCD, CCD_INDEX, "1e3", false, "line 16: [TRACK 1] INDEX 1='1e3' is not a number"},
    {CCD, CCD_POINT, "0xA2", true, ""},
    {CCD, CCD_POINT, "0x100000000000000a2", false, "line 8: [Entry 0] Point='0x100000000000000a2' is not"},
    {CCD, CCD_POINT, "0x", false, "line 8: [Entry 0] Point='0x' is not a number"},
    {CCD, CCD_SECTION, "0", true, ""},
    {CCD, CCD_SECTION, "+0", false, "line 6: '[Entry +0]' is no section name"},
    {CCD, CCD_SECTION, "18446744073709551616", false, "line 6: '[Entry 18446744073709551616]' is no section"},
    {CHD, CHD_FRAMES, "10", true, ""},
    {CHD, CHD_FRAMES, "-2147483648", false, "gives FRAMES:-2147483648, not a number from 0 to 500000"},
    {CHD, CHD_FRAMES, "2147483647", false, "gives FRAMES:2147483647, not a number from 0 to 500000"},
    {CHD, CHD_FRAMES, "+10", false, "gives FRAMES:+10, not a number"},
    {CHD, CHD_FRAMES, "10 ", false, "not in the form chdman writes"},
    {CHD, CHD_TRACK, "4294967297", false, "gives TRACK:4294967297, not a number from 1 to 99"},
};

std::string with_word(const char* text, const char* word)
{
    std::string sheet = text;
    sheet.replace(sheet.find('@'), 1, word);
    return sheet;
}

TEST(SheetNumbers, EveryFieldReadsDigitsWithinItsRange)
{
    for (const NumberCase& c : CASES) {
        const std::string text = with_word(c.text, c.word);
        SCOPED_TRACE(text);
        std::string why;
        bool read = false;
        switch (c.sheet) {
        case CUE: {
            CueSheet sheet;
            read = parse_cue_sheet(text, &sheet, &why);
            break;
        }
        case TOC: {
            TocSheet sheet;
            read = parse_toc_sheet(text, &sheet, &why);
            break;
        }
        case CCD: {
            CcdSheet sheet;
            read = parse_ccd_sheet(text, &sheet, &why);
            break;
        }
        case CHD: {
            ChdTrack track;
            read = parse_chd_track(text, text.find("PREGAP") != std::string::npos, &track, &why);
            break;
        }
        }
        EXPECT_EQ(read, c.accepted) << why;
        if (!c.accepted) {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

TEST(SheetNumbers, TheReaderTakesWholeWordsOnly)
{
    const struct {
        std::string word;
        int64_t min, max;
        SheetNumberBase base;
        bool accepted;
        int64_t value;
    } cases[] = {
        {"0", 0, 99, SHEET_DECIMAL, true, 0},
        {"0099", 0, 99, SHEET_DECIMAL, true, 99},
        {"9223372036854775807", 0, INT64_MAX, SHEET_DECIMAL, true, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, SHEET_DECIMAL, false, 0},
        {"-150", -1000, 1000, SHEET_DECIMAL, true, -150},
        {"-150", 0, 1000, SHEET_DECIMAL, false, 0},
        {"-", -1000, 1000, SHEET_DECIMAL, false, 0},
        {"", 0, 99, SHEET_DECIMAL, false, 0},
        {" 1", 0, 99, SHEET_DECIMAL, false, 0},
        {"1 ", 0, 99, SHEET_DECIMAL, false, 0},
        {std::string("1\0", 2), 0, 99, SHEET_DECIMAL, false, 0},
        {"0xff", 0, 255, SHEET_DECIMAL_OR_HEX, true, 255},
        {"0XA0", 0, 255, SHEET_DECIMAL_OR_HEX, true, 160},
        {"0xff", 0, 255, SHEET_DECIMAL, false, 0},
        {"0x7fffffffffffffff", 0, INT64_MAX, SHEET_DECIMAL_OR_HEX, true, INT64_MAX},
        {"0x8000000000000000", 0, INT64_MAX, SHEET_DECIMAL_OR_HEX, false, 0},
        {"0xg", 0, 255, SHEET_DECIMAL_OR_HEX, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        int64_t value = -7;
        EXPECT_EQ(read_sheet_number(c.word, c.min, c.max, &value, c.base), c.accepted);
        EXPECT_EQ(value, c.accepted ? c.value : -7);
    }
}

}  // namespace
