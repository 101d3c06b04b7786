// SPDX-License-Identifier: GPL-3.0-or-later
// The table of formats holds what the opener relies on: one way to open a
// device, a content test for every file format, each extension named once,
// and words for every image it refuses.
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "disc/disc_formats.h"

namespace {

TEST(DiscFormats, EveryRowIsComplete)
{
    int devices = 0;
    for (size_t i = 0; i < DISC_FORMAT_COUNT; i++) {
        const DiscFormat& format = DISC_FORMATS[i];
        SCOPED_TRACE(i);
        if (format.evidence == BY_DEVICE) {
            devices++;
            EXPECT_NE(format.open, nullptr);
            EXPECT_EQ(format.holds, nullptr);
            continue;
        }
        EXPECT_NE(format.holds, nullptr);
        if (format.open == nullptr) {
            EXPECT_NE(format.refusal, nullptr);
            EXPECT_EQ(format.extensions == nullptr, format.refusal_by_name == nullptr);
        } else {
            EXPECT_NE(format.extensions, nullptr);
            EXPECT_EQ(format.refusal, nullptr);
        }
        EXPECT_TRUE(!format.name_decides || format.open != nullptr);
    }
    EXPECT_EQ(devices, 1);
}

TEST(DiscFormats, EachExtensionNamesOneFormat)
{
    std::set<std::string> seen;
    for (size_t i = 0; i < DISC_FORMAT_COUNT; i++) {
        std::istringstream words(DISC_FORMATS[i].extensions ? DISC_FORMATS[i].extensions : "");
        for (std::string extension; words >> extension;) {
            EXPECT_TRUE(seen.insert(extension).second) << extension;
            EXPECT_EQ(extension.find('.'), std::string::npos) << extension;
        }
    }
    for (const char* extension : {"cue", "toc", "ccd", "chd", "nrg", "iso"}) {
        EXPECT_EQ(seen.count(extension), 1u) << extension;
    }
}

}  // namespace
