// SPDX-License-Identifier: GPL-3.0-or-later
// Large CloneCD control files: tens of thousands of sections or keys (well
// within the size a sheet may have) are read in time that grows with the
// file, and a name given twice is still found at the end.
#include <gtest/gtest.h>

#include <chrono>

#include "disc/ccd/ccd_sheet.h"

namespace {

const char* const HEAD = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=1\nSessions=1\n";
const char* const ENTRY = "[Entry 0]\nSession=1\nPoint=0xa2\nADR=1\nControl=0\nPMin=0\nPSec=2\nPFrame=0\n";
enum { MANY = 90000 };

TEST(CcdSheet, ManySectionsOrKeysAreReadQuickly)
{
    std::string sections = std::string(HEAD) + ENTRY, keys;
    for (int n = 0; n < MANY; n++) {
        sections += "[X " + std::to_string(n) + "]\n";
        keys += "K" + std::to_string(n) + "=0\n";
    }
    const struct {
        const char* name;
        std::string text;
        const char* reason;  // "" when it is read
    } cases[] = {
        {"sections", sections, ""},
        {"keys", HEAD + keys + ENTRY, ""},
        {"sections_and_one_twice", sections + "[X 89999]\n", "line 90014: [X 89999] appears twice"},
        {"keys_and_one_twice", HEAD + keys + "K89999=1\n" + ENTRY, "line 90006: [Disc] gives K89999 twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.text.size(), 1u << 20);  // a sheet tammix reads
        const auto start = std::chrono::steady_clock::now();
        CcdSheet sheet;
        std::string why;
        const bool read = parse_ccd_sheet(c.text, &sheet, &why);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Generous for sanitizer builds; comparing every name with all before it took 12 s and more.
        EXPECT_LT(seconds, 5.0);
        EXPECT_EQ(read, c.reason[0] == '\0') << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
