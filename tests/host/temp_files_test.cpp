// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files have fixed names in the current folder, which others
// may be able to write to. Whatever is planted under those names (a link,
// a second name of another file, a pipe, a folder) is refused with "File
// open error." and left as it was, with what it leads to; the run neither
// writes nor creates any file through it, and does not wait on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_run.h"

namespace {

const std::vector<unsigned char> KEEP = {'k', 'e', 'e', 'p'};

struct Plant {
    const char* name;
    const char* temp;  // the name it is planted under
    bool (*plant)(const std::string& at, const TempFolder& folder);
};

bool link_to_precious(const std::string& at, const TempFolder&)
{
    return symlink("precious", at.c_str()) == 0;
}

bool link_to_nothing(const std::string& at, const TempFolder&)
{
    return symlink("created-through-the-link", at.c_str()) == 0;
}

bool absolute_link(const std::string& at, const TempFolder& folder)
{
    return symlink((folder / "precious").c_str(), at.c_str()) == 0;
}

bool hard_link(const std::string& at, const TempFolder& folder)
{
    return link((folder / "precious").c_str(), at.c_str()) == 0;
}

bool pipe_without_reader(const std::string& at, const TempFolder&)
{
    return mkfifo(at.c_str(), 0666) == 0;
}

bool folder_in_place(const std::string& at, const TempFolder&)
{
    return mkdir(at.c_str(), 0755) == 0;
}

TEST(TemporaryFiles, WhatIsPlantedUnderTheirNamesIsRefused)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3"})[0];
    std::vector<std::string> disc = list_folder(folder.path());
    const Plant plants[] = {
        {"a link to a file", "DCT_DATA.TMP", link_to_precious},
        {"a link to a file", "ADPCMDAT.TMP", link_to_precious},
        {"a link to no file", "DCT_DATA.TMP", link_to_nothing},
        {"a link to no file", "ADPCMDAT.TMP", link_to_nothing},
        {"an absolute link", "ADPCMDAT.TMP", absolute_link},
        {"a hard link", "DCT_DATA.TMP", hard_link},
        {"a hard link", "ADPCMDAT.TMP", hard_link},
        {"a pipe", "DCT_DATA.TMP", pipe_without_reader},
        {"a pipe", "ADPCMDAT.TMP", pipe_without_reader},
        {"a folder", "ADPCMDAT.TMP", folder_in_place},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(std::string(p.name) + " as " + p.temp);
        write_file(folder / "precious", KEEP);
        // Over an older MIX file, the run takes its working files (a new
        // one would take the chunks itself, and leave the names alone).
        write_file(folder / "OUT.MIX", KEEP);
        std::vector<std::string> image = list_folder(folder.path());
        ASSERT_TRUE(p.plant(folder / p.temp, folder));
        struct stat planted;
        ASSERT_EQ(lstat((folder / p.temp).c_str(), &planted), 0);

        ProcessResult r = run_launched(
            folder, {},
            {"--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block), std::to_string(movie.frames), "15"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(after_disc_line(r.out), std::to_string(movie.block) + "\nFile open error.\n");
        EXPECT_EQ(read_file(folder / "precious"), KEEP);
        EXPECT_EQ(read_file(folder / "OUT.MIX"), KEEP);
        struct stat after;
        ASSERT_EQ(lstat((folder / p.temp).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        // DCT_DATA.TMP is created first: refusing it leaves nothing, refusing
        // ADPCMDAT.TMP leaves the other one, empty.
        std::vector<std::string> made = files_besides(folder, image);
        std::vector<std::string> expected = {p.temp};
        if (std::string(p.temp) == "ADPCMDAT.TMP") {
            expected.push_back("DCT_DATA.TMP");
            EXPECT_TRUE(read_file(folder / "DCT_DATA.TMP").empty());
        }
        EXPECT_EQ(made, expected);
        remove_besides(folder, disc);
    }
}

TEST(TemporaryFiles, LeftoversOfAnEarlierRunAreEmptiedNotAppended)
{
    // A run that keeps its working files (its output is there already)
    // empties them, and deletes them when it completes; one whose output
    // is new takes the chunks itself, and deletes them when it completes.
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3"})[0];
    const std::vector<unsigned char> LEFT(70000, 0xEE);
    uint8_t segments = count_segments(movie.content[0].video);
    for (bool older_output : {true, false}) {
        SCOPED_TRACE(older_output ? "over an older MIX file" : "a new MIX file");
        write_file(folder / "DCT_DATA.TMP", LEFT);
        write_file(folder / "ADPCMDAT.TMP", LEFT);
        if (older_output) {
            write_file(folder / "OUT.MIX", KEEP);
        }
        ProcessResult r = run_launched(
            folder, {},
            {"--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block), std::to_string(movie.frames), "15"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(read_file(folder / "OUT.MIX") == expected_mix(movie.content, "OUT.MIX", segments, 15, 3));
        EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"OUT.MIX", "disc.iso"}));
        remove((folder / "OUT.MIX").c_str());
    }
}

TEST(TemporaryFiles, ClosedStandardStreamsDoNotReachThem)
{
    // Started with descriptors 0, 1 and 2 closed, a program's next files
    // take those numbers, and what it prints would land in them.
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3"})[0];
    ProcessResult r =
        run_launched(folder, {"--close-std"},
                     {"--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block), std::to_string(movie.frames), "15"});
    EXPECT_EQ(r.status, 0);
    uint8_t segments = count_segments(movie.content[0].video);
    EXPECT_TRUE(read_file(folder / "OUT.MIX") == expected_mix(movie.content, "OUT.MIX", segments, 15, 3));
    EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"OUT.MIX", "disc.iso"}));
}

}  // namespace
