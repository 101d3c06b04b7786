// SPDX-License-Identifier: GPL-3.0-or-later
// What every program's command line does alike: -h and --help, -V and
// --version, --opt value as --opt=value, "--" ending the options, and the
// one line after an unknown option, a missing value or a value given to an
// option that takes none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "temp_folder.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* help_start;    // the help's first characters
    const char* version_line;  // without the version and the newline
    // An option with a value that the program refuses, given with and
    // without "=", and its message (the value taken is '0'-like text).
    std::vector<std::string> bad_value;
    std::vector<std::string> bad_value_spaced;
    const char* bad_value_message;
    const char* value_option;  // one that needs a value, and its value's name
    const char* value_name;
    // A positional argument that begins with '-' after "--", and what shows
    // that it was taken as one: a file made, or a text on standard error.
    std::vector<std::string> after_double_dash;
    const char* made_file;
    const char* said;
};

const Program PROGRAMS[] = {
    {"tammix",
     TAMMIX_BIN,
     "PC-FX CDROM Tamsel -> MIX file converter",
     "tammix ",
     {"--min-frames=0", "--scan"},
     {"--min-frames", "0", "--scan"},
     "--min-frames needs a whole number from 1 to 32766, not '0'",
     "cdrom",
     "SOURCE",
     {"--cdrom=none.cue", "--", "-h", "466", "20"},
     nullptr,
     "tammix: cannot open 'none.cue'"},
    {"mixinfo",
     MIXINFO_BIN,
     "usage: mixinfo ",
     "mixinfo (tammix) ",
     {},
     {},
     nullptr,
     nullptr,
     nullptr,
     {"--", "-odd.MIX"},
     nullptr,
     "mixinfo: -odd.MIX: cannot open"},
    {"mixdecode",
     MIXDECODE_BIN,
     "usage: mixdecode ",
     "mixdecode (tammix) ",
     {"--fps=0", "a.mix"},
     {"--fps", "0", "a.mix"},
     "--fps needs a whole number of frames a second from 1 to 255, not '0'",
     "sheet",
     "FILE",
     {"--", "-odd.MIX"},
     nullptr,
     "mixdecode: -odd.MIX: cannot open"},
    {"mixencode",
     MIXENCODE_BIN,
     "usage: mixencode ",
     "mixencode (tammix) ",
     {"--scale=16", "in.y4m", "NEW.MIX"},
     {"--scale", "16", "in.y4m", "NEW.MIX"},
     "--scale needs a scale from 0 to 15, not '16'",
     "like",
     "ORIG.MIX",
     {"--", "-in.y4m", "NEW.MIX"},
     nullptr,
     "mixencode: -in.y4m: cannot open"},
    {"mixput",
     MIXPUT_BIN,
     "usage: mixput ",
     "mixput (tammix) ",
     {"--cdrom=none.cue", "out.bin", "1=A.MIX"},
     {"--cdrom", "none.cue", "out.bin", "1=A.MIX"},
     "OUTPUT must be a cue sheet's name, ending in .cue, or an ISO image's, ending in .iso: 'out.bin'",
     "cdrom",
     "SOURCE",
     {"--cdrom=none.cue", "--", "-out.cue", "1=A.MIX"},
     nullptr,
     "mixput: cannot open 'none.cue'"},
    {"tammix-mkdisc",
     MKDISC_BIN,
     "Usage: tammix-mkdisc ",
     "tammix-mkdisc (tammix) ",
     {"--format=dvd", "d"},
     {"--format", "dvd", "d"},
     "bad --format 'dvd': expected cue, split, iso, ccd or toc",
     "movie",
     "LIST",
     {"--", "-d"},
     "-d.cue",
     nullptr},
    {"tammix-mixenc",
     MIXENC_BIN,
     "usage: tammix-mixenc ",
     "tammix-mixenc (tammix) ",
     {"--scale=x", "m.iso"},
     {"--scale", "x", "m.iso"},
     "--scale needs a number, not 'x'",
     "frames",
     "N",
     {"--", "-m.iso"},
     "-m.iso",
     nullptr},
};

// Named in the test list by the program, not by the bytes of the record.
void PrintTo(const Program& program, std::ostream* os)
{
    *os << program.name;
}

class EveryProgram : public ::testing::TestWithParam<Program> {
protected:
    ProcessResult run(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {GetParam().path};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_process(argv, folder_.path());
    }

    // The one line of a usage error.
    std::string usage_line(const std::string& why) const
    {
        const std::string name = GetParam().name;
        return name + ": " + why + " (try '" + name + " --help')\n";
    }

    TempFolder folder_;
};

TEST_P(EveryProgram, HelpAndVersionInTheirShortAndLongForms)
{
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(GetParam().help_start, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("-h, --help"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-V, --version"), std::string::npos) << help.out;
    const ProcessResult short_help = run({"-h"});
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.out, help.out);

    const ProcessResult version = run({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, std::string(GetParam().version_line) + EXPECTED_VERSION + "\n");
    const ProcessResult short_version = run({"-V"});
    EXPECT_EQ(short_version.status, 0);
    EXPECT_EQ(short_version.out, version.out);
    EXPECT_TRUE(list_folder(folder_.path()).empty());
}

TEST_P(EveryProgram, WrongOptionsAreOneLineWithTheHint)
{
    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"--bogus", "X"}, "unknown option '--bogus'"},
        {{"--bogus=1", "X"}, "unknown option '--bogus=1'"},
        {{"-x", "X"}, "unknown option '-x'"},
        {{"-\x1b", "X"}, "unknown option '-\\x1B'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--version=2"}, "option '--version' takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage_line(c.why));
    }
    if (GetParam().value_option != nullptr) {
        const std::string option = std::string("--") + GetParam().value_option;
        const ProcessResult missing = run({option});
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err,
                  usage_line("option '" + option + "' needs a value: " + option + "=" + GetParam().value_name));
    }
    EXPECT_TRUE(list_folder(folder_.path()).empty());
}

TEST_P(EveryProgram, AValueIsTakenAfterTheOptionAsAfterItsEqualsSign)
{
    if (GetParam().bad_value.empty()) {
        GTEST_SKIP() << GetParam().name << " has no option with a value";
    }
    const ProcessResult joined = run(GetParam().bad_value);
    const ProcessResult spaced = run(GetParam().bad_value_spaced);
    EXPECT_EQ(joined.status, 1);
    EXPECT_EQ(joined.err, usage_line(GetParam().bad_value_message));
    EXPECT_EQ(spaced.status, joined.status);
    EXPECT_EQ(spaced.out, joined.out);
    EXPECT_EQ(spaced.err, joined.err);
}

TEST_P(EveryProgram, DoubleDashEndsTheOptions)
{
    const ProcessResult r = run(GetParam().after_double_dash);
    EXPECT_EQ(r.err.find("(try '"), std::string::npos) << r.err;
    if (GetParam().made_file != nullptr) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(access((folder_ / GetParam().made_file).c_str(), F_OK), 0);
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(GetParam().said, 0), 0u) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
