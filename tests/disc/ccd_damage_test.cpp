// SPDX-License-Identifier: GPL-3.0-or-later
// CloneCD sets whose pieces disagree: each is refused with its reason on
// one line, tammix ends with status 1, and no sector of it is read.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "ccd_fixture.h"

namespace {

// Replaces the first `from` after `anchor` in the control file.
struct Edit {
    const char* anchor;
    const char* from;
    const char* to;
};

enum ImageKind { IMAGE_SAME, IMAGE_SHORT, IMAGE_LONG, IMAGE_MISSING };

struct Damage {
    const char* name;  // of the set's files
    std::vector<Edit> edits;
    ImageKind image;
    std::string reason;  // after "cannot open 'NAME.ccd': "; {short}, {long} and {line} (the last edit's) filled in
};

std::string fill_in(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at; (at = text.find(key)) != std::string::npos;) {
        text.replace(at, key.size(), value);
    }
    return text;
}

TEST(CcdDamage, RefusedWithTheReasonAndNothingRead)
{
    TempFolder folder;
    // Track 1 audio, track 2 Mode 1 from sector 450 (pregap from 300),
    // track 3 audio; entries 0 to 2 are points A0, A1, A2, then 3 to 5 the tracks.
    const int32_t block = make_disc(folder, "disc", {"--format=ccd", "--tail-audio=20", "--movie=frames=4"});
    const std::string control = read_text(folder / "disc.ccd");
    const std::vector<unsigned char> image = read_file(folder / "disc.img");
    const std::string size = std::to_string(image.size());
    const std::string leadout = std::to_string(image.size() / 2352);
    const std::string image_says =
        " bytes, not the " + size + " (" + leadout + " sectors of 2352 bytes) the lead-out says";
    const Damage cases[] = {
        {"no_leadout",
         {{"[Entry 2]", "Point=0xa2\r\nADR=0x01", "Point=0xb0\r\nADR=0x05"}},
         IMAGE_SAME,
         "the TOC has no lead-out (no entry with Point 0xA2)"},
        {"short", {}, IMAGE_SHORT, "'short.img' holds {short}" + image_says},
        {"long", {}, IMAGE_LONG, "'long.img' holds {long}" + image_says},
        {"no_image", {}, IMAGE_MISSING, ""},
        {"second",
         {{"[Entry 4]", "PSec=8", "PSec=60"}},
         IMAGE_SAME,
         "[Entry 4] gives PMin:PSec:PFrame 00:60:00, which is no place on a disc"},
        {"plba",
         {{"[Entry 4]", "PLBA=450", "PLBA=451"}},
         IMAGE_SAME,
         "[Entry 4] gives PLBA=451, but its PMin:PSec:PFrame 00:08:00 is sector 450"},
        {"point",
         {{"[Entry 3]", "Point=0x01", "Point=0xzz"}},
         IMAGE_SAME,
         "line {line}: [Entry 3] Point='0xzz' is not a number"},
        {"control",
         {{"[Entry 3]", "Control=0x00", "Control=0x10"}},
         IMAGE_SAME,
         "line {line}: [Entry 3] Control=0x10 lies outside 0 to 15"},
        {"audio_mode",
         {{"[TRACK 2]", "MODE=1", "MODE=0"}},
         IMAGE_SAME,
         "[TRACK 2] gives MODE=0, but the TOC's Control 0x04 marks track 2 a data track"},
        {"data_control",
         {{"[Entry 3]", "Control=0x00", "Control=0x04"}},
         IMAGE_SAME,
         "[TRACK 1] gives MODE=0, but the TOC's Control 0x04 marks track 1 a data track"},
        {"mode2",
         {{"[TRACK 2]", "MODE=1", "MODE=2"}},
         IMAGE_SAME,
         "track 2 is said to be MODE2/2352, but its sector 450 is not (its header says mode 1, not the mode of "
         "MODE2/2352)"},
        {"order",
         {{"[Entry 3]", "Point=0x01", "Point=0x02"}, {"[Entry 4]", "Point=0x02", "Point=0x01"}},
         IMAGE_SAME,
         "the entries are out of order: [Entry 4] gives track 1 after track 2"},
        {"no_index1", {{"[TRACK 2]", "INDEX 1=450\r\n", ""}}, IMAGE_SAME, "[TRACK 2] has no INDEX 1"},
        {"index1",
         {{"[TRACK 2]", "INDEX 1=450", "INDEX 1=451"}},
         IMAGE_SAME,
         "[TRACK 2] puts INDEX 1 at sector 451, but the TOC starts track 2 at sector 450"},
        {"no_track", {{"[TRACK 3]", "[TRACK 3]", "[Notes]"}}, IMAGE_SAME, "track 3 has no [TRACK 3] section"},
        {"entries",
         {{"[Disc]", "TocEntries=6", "TocEntries=7"}},
         IMAGE_SAME,
         "[Disc] TocEntries gives 7 entries, but [Entry 6] is missing"},
        {"sessions",
         {{"[Disc]", "Sessions=1", "Sessions=2"}},
         IMAGE_SAME,
         "it holds 2 sessions; only single-session discs are read"},
        {"session",
         {{"[Entry 5]", "Session=1", "Session=2"}},
         IMAGE_SAME,
         "[Entry 5] lies in session 2; only single-session discs are read"},
        {"scrambled",
         {{"[Disc]", "DataTracksScrambled=0", "DataTracksScrambled=1"}},
         IMAGE_SAME,
         "its data tracks are stored scrambled (DataTracksScrambled=1)"},
        {"header", {{"[CloneCD]", "[CloneCD]", "[CloneDVD]"}}, IMAGE_SAME, "it does not begin with [CloneCD]"},
    };
    for (const Damage& c : cases) {
        const std::string name = c.name;
        SCOPED_TRACE(name);
        std::string text = control;
        long edit_line = 0;
        for (const Edit& e : c.edits) {
            const size_t at = text.find(e.from, text.find(e.anchor));
            ASSERT_NE(at, std::string::npos) << e.from;
            text.replace(at, strlen(e.from), e.to);
            edit_line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
        }
        write_text(folder / (name + ".ccd"), text);
        std::vector<unsigned char> bytes = image;
        if (c.image == IMAGE_SHORT) {
            bytes.resize(bytes.size() - 2352);
        }
        if (c.image == IMAGE_LONG) {
            bytes.resize(bytes.size() + 100, 0);
        }
        if (c.image == IMAGE_SHORT || c.image == IMAGE_LONG) {
            write_file(folder / (name + ".img"), bytes);
        }
        if (c.image == IMAGE_SAME) {
            ASSERT_EQ(symlink("disc.img", (folder / (name + ".img")).c_str()), 0);
        }
        std::string line = "cannot open '" + name + ".ccd': " + c.reason;
        line = fill_in(fill_in(line, "{short}", std::to_string(image.size() - 2352)), "{long}",
                       std::to_string(image.size() + 100));
        line = fill_in(line, "{line}", std::to_string(edit_line));
        if (c.image == IMAGE_MISSING) {
            line = "cannot open '" + name + ".img', the image of '" + name + ".ccd': No such file or directory";
        }

        ProcessResult run =
            run_tammix(folder.path(), {"--cdrom=" + name + ".ccd", "OUT.MIX", std::to_string(block), "4"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tammix: " + line + "\n");
        EXPECT_EQ(run.out.find("start="), std::string::npos) << run.out;  // no disc line: no TOC taken
        EXPECT_NE(access((folder / "OUT.MIX").c_str(), F_OK), 0);
    }
}

}  // namespace
