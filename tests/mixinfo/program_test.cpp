// SPDX-License-Identifier: GPL-3.0-or-later
// The mixinfo program as a user runs it: streams, exit statuses, failures.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "json_check.h"
#include "process.h"
#include "test_mix_writer.h"
#include "text_lines.h"

namespace {

class MixinfoProgram : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = folder_ / name;
        write_file(path, bytes);
        return path;
    }

    // Runs mixinfo in the test's folder; standard output goes to stdout_path
    // when one is given.
    ProcessResult run(const std::vector<std::string>& args, const char* stdout_path = nullptr)
    {
        std::vector<std::string> argv = {MIXINFO_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_process(argv, dir_, stdout_path ? stdout_path : "");
    }

    TempFolder folder_;
    const std::string& dir_ = folder_.path();
};

TEST_F(MixinfoProgram, SoundFileReportsAndExitsZero)
{
    const ProcessResult r = run({file("GOOD.MIX", write_test_mix(stereo_example()))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("sound mode:     0x83 (code 11: 15780 Hz stereo)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("status:         valid\n"), std::string::npos);
}

TEST_F(MixinfoProgram, DamagedFileListsEachBrokenRuleOnStandardError)
{
    std::vector<std::uint8_t> bytes = write_test_mix(stereo_example());
    bytes[0] = 'm';
    bytes.push_back(0);
    const ProcessResult r = run({file("BAD.MIX", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("status:         damaged, 2 broken rules\n"), std::string::npos) << r.out;
    const std::vector<std::string> lines = split_lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0].rfind("mixinfo: bad magic: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("mixinfo: file is 14337 bytes, 1 more than", 0), 0u);
}

TEST_F(MixinfoProgram, JsonFormKeepsStandardErrorQuiet)
{
    std::vector<std::uint8_t> bytes = write_test_mix(stereo_example());
    bytes.pop_back();
    const ProcessResult r = run({"--json", file("SHORT.MIX", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    JsonValue json;
    std::string error;
    ASSERT_TRUE(parse_json(r.out, json, error)) << error;
    EXPECT_FALSE(json.members.at("valid").boolean);
    EXPECT_EQ(json.members.at("errors").items.size(), 1u);
}

TEST_F(MixinfoProgram, FailuresAreOneLine)
{
    const std::string missing = dir_ + "/NONE.MIX";
    const struct {
        std::vector<std::string> args;
        std::string first_line;
    } cases[] = {
        {{missing}, "mixinfo: " + missing + ": cannot open: No such file or directory"},
        {{"--json", missing}, "mixinfo: " + missing + ": cannot open: No such file or directory"},
        {{dir_}, "mixinfo: " + dir_ + ": cannot read: Is a directory"},
        {{}, "mixinfo: no file given (try 'mixinfo --help')"},
        {{"A.MIX", "B.MIX"}, "mixinfo: more than one file given (try 'mixinfo --help')"},
        {{"--jsn", "A.MIX"}, "mixinfo: unknown option '--jsn' (try 'mixinfo --help')"},
        {{"-\x1b", "A.MIX"}, "mixinfo: unknown option '-\\x1B' (try 'mixinfo --help')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = split_lines(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.first_line);
        EXPECT_EQ(lines.size(), 1u) << r.err;
    }
}

TEST_F(MixinfoProgram, DoubleDashEndsOptions)
{
    file("-odd.MIX", write_test_mix(stereo_example()));
    const ProcessResult r = run({"--", "-odd.MIX"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(MixinfoProgram, HelpAndVersionExitZero)
{
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: mixinfo [--json] FILE.MIX\n", 0), 0u);
    const ProcessResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("mixinfo (tammix) ") + MIXINFO_EXPECTED_VERSION + "\n");
}

// Sources that are not files on disk. timeout(1) ends a run that hangs, so a
// hang fails the test (status 124) instead of holding up the suite.
TEST_F(MixinfoProgram, SourcesWithoutAnEndAreReadOnlyAsFarAsTheHeaderSays)
{
    const std::string good = file("GOOD.MIX", write_test_mix(stereo_example()));
    const std::string fifo = dir_ + "/FIFO.MIX";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string program = MIXINFO_PROGRAM;
    const struct {
        const char* what;
        std::string line;
        int status;
        const char* first_error;  // the first line on standard error
    } cases[] = {
        {"a character device", program + " /dev/zero", 1,
         "mixinfo: /dev/zero: cannot read: a character device, not a file"},
        {"a FIFO nobody writes", program + " FIFO.MIX", 1,
         "mixinfo: file is truncated: 0 bytes, shorter than its 52-byte header"},
        {"a FIFO fed zero bytes",
         "exec 3<>FIFO.MIX; cat /dev/zero >&3 & exec 3>&-; " + program + " FIFO.MIX; s=$?; kill $!; exit $s", 1,
         "mixinfo: bad magic: "},
        {"a pipe fed zero bytes", "cat /dev/zero | " + program + " /dev/stdin", 1, "mixinfo: bad magic: "},
        {"a pipe of a good file", "cat GOOD.MIX | " + program + " /dev/stdin", 0, nullptr},
        {"a good file and then zero bytes", "cat GOOD.MIX /dev/zero | " + program + " /dev/stdin", 1,
         "mixinfo: file goes on past its first 14336 bytes, where reading stopped; its header gives 14336 (2048 * (1 "
         "+ 6))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = run_process({"timeout", "20", "/bin/sh", "-c", c.line}, dir_);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.first_error != nullptr) {
            EXPECT_EQ(r.err.rfind(c.first_error, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, run({good}).out);
        }
    }
}

TEST_F(MixinfoProgram, AReportThatCannotBeWrittenIsAFailure)
{
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const ProcessResult r = run({file("GOOD.MIX", write_test_mix(stereo_example()))}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mixinfo: cannot write the report: No space left on device\n");
}

}  // namespace
