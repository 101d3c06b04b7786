// SPDX-License-Identifier: GPL-3.0-or-later
// Bad command lines and failed writes: one line on standard error, exit
// status 1, and no file left behind.
#include <gtest/gtest.h>

#include "support.h"

namespace {

TEST(CommandLine, BadInvocationsFailWithOneLineAndNoFiles)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a", "b"},
        {"--bogus=1", "d"},
        {"-x", "d"},
        {"--format", "d"},
        {"--format=dvd", "d"},
        {"--mode=mode3", "d"},
        {"--pregap=maybe", "d"},
        {"--fill=ones", "d"},
        {"--lead-audio=-1", "d"},
        {"--tail-audio=12x", "d"},
        {"--seed=18446744073709551616", "d"},
        {"--data-sectors=449851", "d"},
        {"--movie=frames=abc", "d"},
        {"--movie=video=9-3", "d"},
        {"--movie=video=0-65536", "d"},
        {"--movie=audio=70000", "d"},
        {"--movie=sizes=1:2/3", "d"},
        {"--movie=sizes=1:2,frames=1", "d"},
        {"--movie=frames=1,frames=2", "d"},
        {"--movie=color=red", "d"},
        {"--movie=content=film", "d"},
        {"--movie=content=testcard,video=100-200", "d"},
        {"--movie=content=testcard,sizes=1:2", "d"},
        {"--movie=content=testcard,stereo,audio=526", "d"},
        {"--movie=content=testcard,content=random", "d"},
        {"--stream-out=", "d"},
        {"--movie=at=16,frames=5", "--movie=at=17", "d"},  // overlap
        {"--movie=at=449000,frames=2000", "d"},            // past the end of a CD
        {"--format=split", "bad\"name"},
        {"--format=cue", "two\nlines"},
        {"--movie=", "no/such/folder/d"},
        {"--movie=", "--stream-out=no/such/folder/s", "d"},  // after the image was written
        {"--format=iso", "--movie=", "--stream-out=no/such/folder/s", "d"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) {
            shown += " " + a;
        }
        SCOPED_TRACE("args:" + shown);
        TempFolder dir;
        ProcessResult r = run_mkdisc(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(split_lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("tammix-mkdisc: ", 0), 0u) << r.err;
        EXPECT_TRUE(list_folder(dir.path()).empty()) << "left " << list_folder(dir.path()).front();
    }
}

TEST(CommandLine, HelpAndOptionForms)
{
    TempFolder dir;
    ProcessResult help = run_mkdisc({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tammix-mkdisc [options] OUT\n", 0), 0u);
    EXPECT_TRUE(list_folder(dir.path()).empty());

    // Options may follow OUT; "--" lets OUT begin with a dash.
    ProcessResult r = run_mkdisc({"--format=iso", "--", "-d"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "no movie, no line";
    ProcessResult after = run_mkdisc({"x", "--format=iso", "--movie=frames=1"}, dir.path());
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "block=16 frames=1\n");
    std::vector<std::string> expected{"-d.iso", "x.iso"};
    EXPECT_EQ(list_folder(dir.path()), expected);
}

}  // namespace
