// SPDX-License-Identifier: GPL-3.0-or-later
// Failures on the output side: standard output keeps the run's own line
// ("File open error.", "Write error."), and standard error names the file
// and what the system answered. A run whose standard output cannot be
// written ends at once with status 1 and says so.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <regex>

#include "host_run.h"

namespace {

// The superuser runs without its capabilities, so that permission bits
// stop it as they stop anyone.
const std::vector<std::string> WITHOUT_CAPABILITIES = {"/usr/bin/setpriv", "--inh-caps=-all", "--bounding-set=-all"};

TEST(OutputReasons, TheFileAndTheSystemsAnswerOnStandardError)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=6,audio=526"})[0];
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder / "locked").c_str(), 0555), 0);
    ASSERT_EQ(mkdir((folder / "readonly").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../disc.iso", (folder / "readonly/disc.iso").c_str()), 0);
    ASSERT_EQ(chmod((folder / "readonly").c_str(), 0555), 0);
    write_text(folder / "afile", "not a folder");
    const std::vector<std::string> image = list_folder(folder.path());
    size_t chunks = 0;
    for (const Frame& f : movie.content) {
        chunks += f.video.size() + f.audio.size();
    }
    const std::string block = std::to_string(movie.block);
    const std::string frames = std::to_string(movie.frames);
    // After a failed write, what the run made is deleted.
    const std::string NOT_STORED = ": not all of the run's output could be stored";
    const std::string DELETED_TEMPS = "tammix: deleted DCT_DATA.TMP, ADPCMDAT.TMP" + NOT_STORED;
    struct Case {
        const char* name;
        const char* where;  // the run's folder under the test's
        std::string output;
        bool as_anyone;                     // the superuser without its capabilities, through setpriv
        std::vector<std::string> launcher;  // else the fault launcher's options
        const char* line;                   // the run's last line
        std::string err;                    // a pattern of what standard error holds
        bool older_output = false;          // an older MIX file there: the run takes its working files
    } cases[] = {
        {"a missing folder",
         "",
         "nofolder/OUT.MIX",
         false,
         {},
         "File open error.",
         "tammix: cannot create 'nofolder/OUT.MIX': " + std::string(strerror(ENOENT))},
        {"a path through a file",
         "",
         "afile/OUT.MIX",
         false,
         {},
         "File open error.",
         "tammix: cannot create 'afile/OUT.MIX': " + std::string(strerror(ENOTDIR))},
        {"a folder",
         "",
         "sub",
         false,
         {},
         "File open error.",
         "tammix: cannot create 'sub': " + std::string(strerror(EISDIR))},
        {"a read-only folder",
         "",
         "locked/OUT.MIX",
         true,
         {},
         "File open error.",
         "tammix: cannot create 'locked/OUT.MIX': " + std::string(strerror(EACCES))},
        {"working files in a read-only folder",
         "readonly",
         "OUT.MIX",
         true,
         {},
         "File open error.",
         "tammix: cannot create 'DCT_DATA.TMP': " + std::string(strerror(EACCES))},
        {"a full device",
         "",
         "/dev/full",
         false,
         {},
         "Write error.",
         "tammix: cannot write '/dev/full': " + std::string(strerror(ENOSPC)) + "\n" + DELETED_TEMPS},
        {"the file size limit, MIX file",
         "",
         "OUT.MIX",
         false,
         {"--fsize=" + std::to_string(chunks)},
         "Write error.",
         "tammix: cannot write 'OUT.MIX': " + std::string(strerror(EFBIG)) +
             "\ntammix: deleted DCT_DATA.TMP, ADPCMDAT.TMP, OUT.MIX \\(unfinished\\)" + NOT_STORED,
         true},
        {"the file size limit, working files",
         "",
         "OUT.MIX",
         false,
         {"--fsize=100"},
         "Write error.",
         "tammix: cannot write '(ADPCMDAT|DCT_DATA).TMP': " + std::string(strerror(EFBIG)) + "\n" + DELETED_TEMPS,
         true},
        {"the file size limit, a new MIX file that takes the chunks",
         "",
         "OUT.MIX",
         false,
         {"--fsize=100"},
         "Write error.",
         "tammix: cannot write 'OUT.MIX': " + std::string(strerror(EFBIG)) +
             "\ntammix: deleted OUT.MIX \\(unfinished\\)" + NOT_STORED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cwd = folder / c.where;
        const std::vector<std::string> args = {"--cdrom=disc.iso", c.output, block, frames, "15"};
        std::vector<std::string> argv = {FAULT_LAUNCHER_BIN, "--timeout=" + std::to_string(RUN_TIME_LIMIT_SECONDS)};
        argv.insert(argv.end(), c.launcher.begin(), c.launcher.end());
        argv.push_back("--");
        if (c.as_anyone && geteuid() == 0) {
            argv = WITHOUT_CAPABILITIES;
        }
        argv.push_back(TAMMIX_BIN);
        argv.insert(argv.end(), args.begin(), args.end());
        if (c.older_output) {
            write_text(cwd + "/" + c.output, "older");
        }
        ProcessResult r = run_process(argv, cwd);
        if (r.err.rfind("setpriv:", 0) == 0) {
            std::cout << c.name << ": not run, the capabilities cannot be dropped here: " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), std::string(c.line) + "\n") << r.out;
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err + "\n"))) << r.err;
        remove_besides(folder, image);
    }
}

// The conversion as --scan, --tracks and --convert-all: its first line
// cannot be written, so it ends there, before any file is made.
TEST(OutputReasons, AStandardOutputThatCannotBeWrittenEndsTheRun)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=6"})[0];
    const std::vector<std::string> image = list_folder(folder.path());
    ProcessResult r = run_process({TAMMIX_BIN, "--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block), "6", "15"},
                                  folder.path(), "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tammix: cannot write to standard output: " + std::string(strerror(ENOSPC)) + "\n");
    EXPECT_EQ(list_folder(folder.path()), image);
}

}  // namespace
