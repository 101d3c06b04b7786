// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of tammix that fail: the line, the status and the files left.
#include <gtest/gtest.h>
#include <unistd.h>

#include "disc_fixture.h"
#include "usage_text.h"

namespace {

std::string last_line(const std::string& out)
{
    size_t end = out.size() - (out.empty() || out.back() != '\n' ? 0 : 1);
    size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
    return out.substr(start == std::string::npos ? 0 : start + 1);
}

size_t total_bytes(const MadeMovie& movie, bool video)
{
    size_t sum = 0;
    for (const Frame& f : movie.content) {
        sum += video ? f.video.size() : f.audio.size();
    }
    return sum;
}

class Failures : public ::testing::Test {
protected:
    void SetUp() override
    {
        movie = make_disc(folder, "disc", {"--format=cue", "--tail-audio=100", "--movie=frames=12,audio=526"})[0];
        image_files = list_folder(folder.path());
    }

    ProcessResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "--cdrom=disc.cue");
        return run_tammix(folder.path(), args);
    }

    // The files in the folder besides the disc image.
    std::vector<std::string> left()
    {
        std::vector<std::string> names;
        for (const std::string& name : list_folder(folder.path())) {
            if (std::find(image_files.begin(), image_files.end(), name) == image_files.end()) {
                names.push_back(name);
            }
        }
        return names;
    }

    TempFolder folder;
    MadeMovie movie;
    std::vector<std::string> image_files;
};

const std::vector<std::string> TEMP_FILES = {"ADPCMDAT.TMP", "DCT_DATA.TMP"};

TEST_F(Failures, UsageCreatesNothing)
{
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"A.MIX"}, {"A.MIX", "10"}}) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, USAGE);
        EXPECT_TRUE(left().empty());
    }
}

TEST_F(Failures, SourceThatCannotBeOpened)
{
    ProcessResult r = run_tammix(folder.path(), {"--cdrom=missing.cue", "OUT.MIX", "1", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "MSCDEX is not installed.\n");
    EXPECT_NE(r.err.find("missing.cue"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    EXPECT_TRUE(left().empty());
}

TEST_F(Failures, LinesAndLeftoverFiles)
{
    std::string block = std::to_string(movie.block);
    std::string frames = std::to_string(movie.frames);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string last;
        std::vector<std::string> files;
        bool complete_temps;
        bool older_mix = false;  // OUT.MIX there before the run
    } cases[] = {
        {"no number",
         {"OUT.MIX", "12x", "x"},
         "Bad total_frames: give a whole number from 0 to 2147483647.",
         {},
         false},
        {"overflowing block",
         {"OUT.MIX", "4294967296", frames},
         "Bad CDROM_block_address: give a whole number from 0 to 2147483647.",
         {},
         false},
        {"start past the lead-out", {"OUT.MIX", "999999", frames}, "Read error.", {}, false},
        {"start in an audio track", {"OUT.MIX", "10", frames}, "Read error.", {}, false},
        // A new MIX file holds the chunks read as they come, and is deleted
        // unfinished; over an older one, the run keeps its working files,
        // and they stay, with the older file untouched.
        {"stream past the data track",
         {"OUT.MIX", block, std::to_string(movie.frames + 600)},
         "Read error.",
         {},
         false},
        {"stream past the data track, over an older MIX file",
         {"OUT.MIX", block, std::to_string(movie.frames + 600)},
         "Read error.",
         {"ADPCMDAT.TMP", "DCT_DATA.TMP", "OUT.MIX"},
         false,
         true},
        {"output in a missing folder", {"nofolder/OUT.MIX", block, frames}, "File open error.", TEMP_FILES, true},
        {"output is a folder", {".", block, frames}, "File open error.", TEMP_FILES, true},
        {"too many frames", {"OUT.MIX", block, "32767"}, "Out of memory.", TEMP_FILES, false},
        {"output names a temporary file",
         {"./ADPCMDAT.TMP", block, frames},
         "The output file must not be ADPCMDAT.TMP.",
         {},
         false},
    };
    for (const Case& c : cases) {
        for (const std::string& name : left()) {
            remove((folder / name).c_str());
        }
        if (c.older_mix) {
            write_text(folder / "OUT.MIX", "older");
        }
        ProcessResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.name;
        if (c.older_mix) {
            EXPECT_EQ(read_text(folder / "OUT.MIX"), "older") << c.name;
        }
        EXPECT_EQ(last_line(r.out), c.last + "\n") << c.name << "\n" << r.out;
        EXPECT_EQ(left(), c.files) << c.name;
        if (c.complete_temps) {
            EXPECT_EQ(read_file(folder / "DCT_DATA.TMP").size(), total_bytes(movie, true)) << c.name;
            EXPECT_EQ(read_file(folder / "ADPCMDAT.TMP").size(), total_bytes(movie, false)) << c.name;
        }
    }
}

TEST_F(Failures, OutputThroughALinkToATemporaryFileIsRefused)
{
    ASSERT_EQ(symlink("DCT_DATA.TMP", (folder / "LINK.MIX").c_str()), 0);
    ProcessResult r = run({(folder / "LINK.MIX"), std::to_string(movie.block), "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(last_line(r.out), "The output file must not be DCT_DATA.TMP.\n");
}

TEST_F(Failures, PlantedLinkUnderATemporaryNameIsNotFollowed)
{
    write_file(folder / "precious", {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink("precious", (folder / "ADPCMDAT.TMP").c_str()), 0);
    // Over an older MIX file the run needs its working files, and refuses
    // the link; a new one takes the chunks itself, and the link is left
    // alone.
    write_text(folder / "OUT.MIX", "older");
    ProcessResult r = run({"OUT.MIX", std::to_string(movie.block), "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(last_line(r.out), "File open error.\n");
    EXPECT_EQ(read_file(folder / "precious"), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
    ASSERT_EQ(remove((folder / "OUT.MIX").c_str()), 0);
    r = run({"OUT.MIX", std::to_string(movie.block), "3"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(folder / "precious"), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
    char target[16] = {};
    EXPECT_EQ(readlink((folder / "ADPCMDAT.TMP").c_str(), target, sizeof target - 1), 8);
    EXPECT_STREQ(target, "precious");
}

// Every file of every kind of image, given as the output, is refused right
// after the arguments are checked: nothing is created or changed.
TEST(OutputOverTheImage, IsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* format;
        const char* source;
        std::vector<std::string> outputs;
    } kinds[] = {
        {"--format=cue", "disc.cue", {"disc.bin", "disc.cue", "./DISC.BIN/../disc.bin"}},
        {"--format=split", "disc.cue", {"disc (Track 01).bin", "disc (Track 02).bin"}},
        {"--format=iso", "disc.iso", {"disc.iso"}},
        {"--format=ccd", "disc.ccd", {"disc.ccd", "disc.img", "disc.sub"}},
        {"--format=toc", "disc.toc", {"disc.toc", "disc.bin"}},
        {"chd", "disc.chd", {"disc.chd"}},
    };
    for (const auto& kind : kinds) {
        TempFolder folder;
        const bool chd = std::string(kind.format) == "chd";
        MadeMovie movie = make_disc(folder, "disc",
                                    {chd ? "--format=cue" : kind.format, "--data-sectors=1000", "--movie=frames=5"})[0];
        if (chd) {
            ProcessResult made = run_process({"chdman", "createcd", "-i", "disc.cue", "-o", "disc.chd"}, folder.path());
            ASSERT_EQ(made.status, 0) << made.err;
            remove((folder / "disc.cue").c_str());
            remove((folder / "disc.bin").c_str());
        }
        std::vector<std::string> files = list_folder(folder.path());
        std::vector<std::vector<unsigned char>> bytes;
        for (const std::string& name : files) {
            bytes.push_back(read_file(folder / name));
        }
        for (const std::string& output : kind.outputs) {
            SCOPED_TRACE(std::string(kind.format) + " " + output);
            const std::string path = output.find("DISC.BIN") != std::string::npos ? folder / "disc.bin" : output;
            ProcessResult r = run_tammix(folder.path(), {std::string("--cdrom=") + kind.source, path,
                                                         std::to_string(movie.block), std::to_string(movie.frames)});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(last_line(r.out), "The output file must not be a file of the disc image.\n") << r.out;
            EXPECT_EQ(list_folder(folder.path()), files);
            for (size_t i = 0; i < files.size(); i++) {
                EXPECT_TRUE(read_file(folder / files[i]) == bytes[i]) << files[i];
            }
        }
    }
}

TEST(HostOptions, HelpVersionAndUnknownOptions)
{
    TempFolder folder;
    ProcessResult help = run_tammix(folder.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, strlen(USAGE)), USAGE);
    EXPECT_NE(help.out.find("--cdrom=SOURCE"), std::string::npos);
    ProcessResult version = run_tammix(folder.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, 7), "tammix ");
    ProcessResult unknown = run_tammix(folder.path(), {"--frobnicate", "A.MIX", "1", "2"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos);
    EXPECT_TRUE(list_folder(folder.path()).empty());
}

}  // namespace
