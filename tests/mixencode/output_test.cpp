// SPDX-License-Identifier: GPL-3.0-or-later
// Where mixencode writes: never over one of its inputs, a plain file or a
// new name by a rename, a FIFO or a device by writing into it; and inputs
// that can be read once only (standard input, a FIFO) read once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "process.h"

namespace {

// A second of pictures, a second of sound, and a small MIX file of them.
void make_inputs(const TempFolder& folder)
{
    ProcessResult made = run_process({FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=256x240:r=30:d=1",
                                      "-pix_fmt", "yuv420p", "in.y4m"},
                                     folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    made = run_process({FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=1", "dub.wav"},
                       folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    made = run_process({MIXENCODE_BIN, "--scale=8", "--audio=dub.wav", "in.y4m", "ORIG.MIX"}, folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
}

// A shell command line in the folder, with the built programs named.
ProcessResult shell(const TempFolder& folder, const std::string& script)
{
    return run_process({"sh", "-c", "MIXENCODE=" + std::string(MIXENCODE_BIN) + "; " + script}, folder.path());
}

// The bytes after the header's name field, which holds the name as typed.
std::vector<unsigned char> after_name(const std::vector<unsigned char>& mix)
{
    return mix.size() < 36 ? mix : std::vector<unsigned char>(mix.begin() + 36, mix.end());
}

struct ClashCase {
    const char* what;
    std::string command;  // run by sh in the folder
    const char* named;    // how the refusal names the input
};

TEST(Output, ThatIsAnInputIsRefusedAndNothingChanges)
{
    TempFolder folder;
    make_inputs(folder);
    ASSERT_EQ(link((folder / "in.y4m").c_str(), (folder / "hard.y4m").c_str()), 0);
    ASSERT_EQ(symlink("in.y4m", (folder / "soft.y4m").c_str()), 0);
    const std::vector<std::string> before = list_folder(folder.path());
    const std::vector<unsigned char> y4m = read_file(folder / "in.y4m"), wav = read_file(folder / "dub.wav"),
                                     mix = read_file(folder / "ORIG.MIX");
    const ClashCase cases[] = {
        {"INPUT by another name", "$MIXENCODE --sound=none in.y4m ./in.y4m", "is INPUT in.y4m"},
        {"INPUT by a hard link", "$MIXENCODE --sound=none in.y4m hard.y4m", "is INPUT in.y4m"},
        {"INPUT by a symbolic link", "$MIXENCODE --sound=none in.y4m soft.y4m", "is INPUT in.y4m"},
        {"standard input", "$MIXENCODE --sound=none - in.y4m < in.y4m", "is INPUT - (standard input)"},
        {"--audio", "$MIXENCODE --audio=dub.wav in.y4m dub.wav", "is --audio=dub.wav"},
        {"--like", "$MIXENCODE --like=ORIG.MIX in.y4m ORIG.MIX", "is --like=ORIG.MIX"},
        {"--sound-from", "$MIXENCODE --like=ORIG.MIX --sound-from=ORIG.MIX in.y4m $PWD/ORIG.MIX", "is --like=ORIG.MIX"},
        {"--sound-from alone", "$MIXENCODE --sound-from=ORIG.MIX in.y4m ORIG.MIX", "is --sound-from=ORIG.MIX"},
        {"--pace", "$MIXENCODE --sound=none --pace=ORIG.MIX in.y4m ORIG.MIX", "is --pace=ORIG.MIX"},
        {"a name not there yet", "$MIXENCODE --audio=new.wav in.y4m ./new.wav", "is --audio=new.wav"},
    };
    for (const ClashCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = shell(folder, c.command);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.named + std::string(": NEW.MIX must not overwrite an input")), std::string::npos)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(list_folder(folder.path()), before);
        EXPECT_EQ(read_file(folder / "in.y4m"), y4m);
        EXPECT_EQ(read_file(folder / "dub.wav"), wav);
        EXPECT_EQ(read_file(folder / "ORIG.MIX"), mix);
    }
}

TEST(Output, AFifoOrADeviceIsWrittenIntoAndStays)
{
    TempFolder folder;
    make_inputs(folder);
    ProcessResult plain = shell(folder, "$MIXENCODE --sound=none in.y4m PLAIN.MIX");
    ASSERT_EQ(plain.status, 0) << plain.err;

    // /dev/null takes the file and stays the device, for root too.
    ProcessResult null = shell(folder, "$MIXENCODE --sound=none in.y4m /dev/null");
    EXPECT_EQ(null.status, 0) << null.err;
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    ASSERT_EQ(mkfifo((folder / "out.fifo").c_str(), 0600), 0);
    ProcessResult fifo = shell(folder, "cat out.fifo > got.mix & timeout 60 $MIXENCODE --sound=none in.y4m out.fifo; "
                                       "status=$?; wait; exit $status");
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    ASSERT_EQ(lstat((folder / "out.fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(after_name(read_file(folder / "got.mix")), after_name(read_file(folder / "PLAIN.MIX")));
    ProcessResult info_run = run_process({MIXINFO_BIN, "got.mix"}, folder.path());
    EXPECT_EQ(info_run.status, 0) << info_run.err;

    // A symbolic link leads to the file written; the link stays a link.
    ASSERT_EQ(symlink("TARGET.MIX", (folder / "link.MIX").c_str()), 0);
    ProcessResult linked = shell(folder, "$MIXENCODE --sound=none in.y4m link.MIX");
    EXPECT_EQ(linked.status, 0) << linked.err;
    ASSERT_EQ(lstat((folder / "link.MIX").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(after_name(read_file(folder / "TARGET.MIX")), after_name(read_file(folder / "PLAIN.MIX")));

    // No working file is left anywhere, and a folder is no output.
    ProcessResult into_folder = shell(folder, "mkdir sub && $MIXENCODE --sound=none in.y4m sub");
    EXPECT_EQ(into_folder.status, 1);
    EXPECT_NE(into_folder.err.find("sub: is a folder"), std::string::npos) << into_folder.err;
    EXPECT_EQ(list_folder(folder.path()),
              (std::vector<std::string>{"ORIG.MIX", "PLAIN.MIX", "TARGET.MIX", "dub.wav", "got.mix", "in.y4m",
                                        "link.MIX", "out.fifo", "sub"}));
}

TEST(Input, AFifoIsReadOnce)
{
    TempFolder folder;
    make_inputs(folder);
    ProcessResult plain = shell(folder, "$MIXENCODE --audio=dub.wav in.y4m PLAIN.MIX");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(mkfifo((folder / "in.fifo").c_str(), 0600), 0);
    ProcessResult fifo = shell(folder, "cat in.y4m > in.fifo & timeout 60 $MIXENCODE --audio=dub.wav in.fifo FIFO.MIX; "
                                       "status=$?; wait; exit $status");
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(after_name(read_file(folder / "FIFO.MIX")), after_name(read_file(folder / "PLAIN.MIX")));
    EXPECT_EQ(list_folder(folder.path()),
              (std::vector<std::string>{"FIFO.MIX", "ORIG.MIX", "PLAIN.MIX", "dub.wav", "in.fifo", "in.y4m"}));
}

}  // namespace
