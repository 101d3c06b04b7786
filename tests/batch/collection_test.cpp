// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --cdrom=FOLDER over a folder of images from the test-disc maker in
// every format (CHD by chdman), names with spaces, parentheses, full-width
// and accented letters, and two that would share a folder: each disc into
// a folder of its own, with the MIX files its own --convert-all writes,
// checked there by sha1sum -c; the reruns (nothing to do, a damaged MIX
// file, a source touched, a source changed, --force) and their times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "batch_fixture.h"

namespace {

struct Image {
    std::string name;  // beneath the collection, without extension
    std::vector<std::string> options;
    std::string file;    // the image tammix is given
    std::string folder;  // its output folder
};

const std::vector<Image> IMAGES = {
    {"Game (Japan) (Disc 1)",
     {"--movie=frames=20", "--movie=frames=12,stereo"},
     "Game (Japan) (Disc 1).cue",
     "Game (Japan) (Disc 1).cue"},
    {"Game (Japan) (Disc 2)",
     {"--format=iso", "--movie=frames=14"},
     "Game (Japan) (Disc 2).iso",
     "Game (Japan) (Disc 2)"},
    {"Ｆｕｌｌ Été", {"--format=ccd", "--movie=frames=9"}, "Ｆｕｌｌ Été.ccd", "Ｆｕｌｌ Été"},
    {"more/toc", {"--format=toc", "--movie=frames=10,audio=0"}, "more/toc.toc", "toc"},
    // The same name as the first, in another folder: both are named after
    // their whole path.
    {"more/Game (Japan) (Disc 1)",
     {"--format=split", "--mode=mode2", "--movie=frames=11"},
     "more/Game (Japan) (Disc 1).cue",
     "more - Game (Japan) (Disc 1).cue"},
};

const char* const CHD_DISC = "Game (Japan) (Disc 3)";

std::string collection_of(const TempFolder& folder)
{
    const std::string games = folder / "games";
    EXPECT_EQ(mkdir(games.c_str(), 0755), 0);
    EXPECT_EQ(mkdir((games + "/more").c_str(), 0755), 0);
    for (const Image& image : IMAGES) {
        run_maker(folder, "games/" + image.name, image.options);
    }
    // A CHD from chdman, and a file that is no disc.
    run_maker(folder, "chd-source", {"--movie=frames=16"});
    ProcessResult chd = run_process(
        {"chdman", "createcd", "-i", "chd-source.cue", "-o", "games/" + std::string(CHD_DISC) + ".chd"}, folder.path());
    EXPECT_EQ(chd.status, 0) << chd.err;
    write_text(games + "/notes.txt", "not a disc\n");
    return games;
}

std::vector<Image> every_disc()
{
    std::vector<Image> all = IMAGES;
    all.push_back({CHD_DISC, {}, std::string(CHD_DISC) + ".chd", CHD_DISC});
    return all;
}

void expect_sums_check(const std::string& folder)
{
    ProcessResult check = run_process({"sha1sum", "-c", "SHA1SUMS"}, folder);
    EXPECT_EQ(check.status, 0) << folder << "\n" << check.out << check.err;
    EXPECT_NE(check.out.find(": OK"), std::string::npos) << check.out;
}

double seconds_of(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(Collection, EveryDiscIntoAFolderOfItsOwnAndRerunsVerify)
{
    TempFolder folder;
    const std::string games = collection_of(folder);
    const std::string out = folder / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);

    ProcessResult first;
    const double first_time = seconds_of([&] { first = run_tammix(out, {"--cdrom=../games", "--convert-all"}); });
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("6 discs, all of them done."), std::string::npos) << first.out;

    std::vector<std::string> folders;
    for (const Image& image : every_disc()) {
        folders.push_back(image.folder);
    }
    folders.push_back("index.html");
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(list_folder(out), folders);
    for (const Image& image : every_disc()) {
        SCOPED_TRACE(image.file);
        const std::string mine = out + "/" + image.folder;
        expect_sums_check(mine);
        // The files of the disc's own --convert-all, byte for byte.
        const std::string alone = folder / "alone";
        mkdir(alone.c_str(), 0755);
        ProcessResult single = run_tammix(alone, {"--cdrom=../games/" + image.file, "--convert-all", "--force"});
        EXPECT_EQ(single.status, 0) << single.out << single.err;
        for (const std::string& name : list_folder(alone)) {
            if (name.find(".MIX") != std::string::npos) {
                EXPECT_TRUE(read_file(alone + "/" + name) == read_file(mine + "/" + name)) << name;
                ASSERT_EQ(unlink((alone + "/" + name).c_str()), 0);
            }
        }
        unlink((alone + "/SHA1SUMS").c_str());
        unlink((alone + "/tammix-record.json").c_str());
    }

    // Nothing to do: no scan, every movie verified.
    ProcessResult rerun;
    const double rerun_time = seconds_of([&] { rerun = run_tammix(out, {"--cdrom=../games", "--convert-all"}); });
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    EXPECT_EQ(rerun.out.find("block  frames"), std::string::npos) << rerun.out;
    EXPECT_EQ(rerun.out.find("Completed."), std::string::npos) << rerun.out;
    std::cout << "[ times    ] first run " << first_time << " s, rerun " << rerun_time << " s\n";
    RecordProperty("first_run_seconds", std::to_string(first_time));
    RecordProperty("rerun_seconds", std::to_string(rerun_time));

    // A MIX file cut short and one with a byte more are converted again; a
    // source touched without a change is still the same source.
    const std::string disc1 = out + "/Game (Japan) (Disc 1).cue";
    const std::vector<unsigned char> movie2 = read_file(disc1 + "/MOVIE2.MIX");
    ASSERT_EQ(truncate((disc1 + "/MOVIE2.MIX").c_str(), 1000), 0);
    std::vector<unsigned char> longer = read_file(out + "/toc/MOVIE1.MIX");
    const std::vector<unsigned char> toc_movie = longer;
    longer.push_back(0);
    write_file(out + "/toc/MOVIE1.MIX", longer);
    ASSERT_EQ(utimensat(AT_FDCWD, (games + "/Ｆｕｌｌ Été.img").c_str(), nullptr, 0), 0);
    rerun = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    EXPECT_NE(rerun.out.find("MOVIE2.MIX (block"), std::string::npos);
    EXPECT_TRUE(read_file(disc1 + "/MOVIE2.MIX") == movie2);
    EXPECT_TRUE(read_file(out + "/toc/MOVIE1.MIX") == toc_movie);
    expect_sums_check(disc1);
    expect_sums_check(out + "/toc");

    // A source made anew with other content: reported, its movie left as
    // it was, until --force.
    const std::string disc2 = out + "/Game (Japan) (Disc 2)";
    const std::vector<unsigned char> old_movie = read_file(disc2 + "/MOVIE1.MIX");
    run_maker(folder, "games/Game (Japan) (Disc 2)", {"--format=iso", "--movie=frames=14,seed=9"});
    rerun = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(rerun.status, 1) << rerun.out << rerun.err;
    EXPECT_NE(rerun.err.find("has changed since its movies here were converted"), std::string::npos) << rerun.err;
    EXPECT_NE(rerun.out.find("6 discs, 1 not done: Game (Japan) (Disc 2).iso."), std::string::npos) << rerun.out;
    EXPECT_TRUE(read_file(disc2 + "/MOVIE1.MIX") == old_movie);
    rerun = run_tammix(out, {"--cdrom=../games", "--convert-all", "--force"});
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    EXPECT_FALSE(read_file(disc2 + "/MOVIE1.MIX") == old_movie);
    expect_sums_check(disc2);
    rerun = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
}

TEST(Collection, ScanAndTracksListEveryDiscAndABrokenOneFailsAlone)
{
    TempFolder folder;
    const std::string games = collection_of(folder);
    for (const char* job : {"--scan", "--tracks"}) {
        SCOPED_TRACE(job);
        ProcessResult listed = run_tammix(folder.path(), {"--cdrom=games", job});
        EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
        for (const Image& image : every_disc()) {
            EXPECT_NE(listed.out.find("== " + image.file + " ==\n"), std::string::npos) << listed.out;
        }
    }
    // --json: a line of JSON for each disc, read by Python's parser.
    ProcessResult json = run_tammix(folder.path(), {"--cdrom=games", "--scan", "--json-file=scan.json"});
    EXPECT_EQ(json.status, 0) << json.err;
    ProcessResult lines = run_process({PYTHON3_BIN, "-c",
                                       "import json, sys\n"
                                       "print(len([json.loads(line)['source'] for line in open(sys.argv[1])]))",
                                       folder / "scan.json"},
                                      folder.path());
    EXPECT_EQ(lines.out, std::to_string(every_disc().size()) + "\n") << lines.err;

    // A BIN whose cue sheet is gone is a disc tammix cannot read: one line
    // says so, the others are converted.
    run_maker(folder, "games/lost", {"--movie=frames=9"});
    ASSERT_EQ(unlink((games + "/lost.cue").c_str()), 0);
    const std::string out = folder / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ProcessResult batch = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.err.find("lost.bin"), std::string::npos) << batch.err;
    EXPECT_NE(batch.out.find("7 discs, 1 not done: lost.bin."), std::string::npos) << batch.out;
    for (const Image& image : every_disc()) {
        expect_sums_check(out + "/" + image.folder);
    }
}

// Another run holds one disc's folder: that disc is not done, with the
// reason, and the others are converted; once it is free, the rerun does it.
TEST(Collection, AFolderHeldByAnotherRunEndsThatDiscAlone)
{
    TempFolder folder;
    const std::string games = folder / "games";
    ASSERT_EQ(mkdir(games.c_str(), 0755), 0);
    run_maker(folder, "games/one", {"--movie=frames=10"});
    run_maker(folder, "games/two", {"--format=iso", "--movie=frames=9"});
    const std::string out = folder / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((out + "/one").c_str(), 0755), 0);
    const int held = open((out + "/one").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    ProcessResult r = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("/games/one.cue: not done: another run holds its folder"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("== one.cue -> one/ ==\nNot done: DCT_DATA.TMP is in use by another run.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 discs, 1 not done: one.cue."), std::string::npos) << r.out;
    EXPECT_EQ(list_folder(out + "/one"), std::vector<std::string>{});
    expect_sums_check(out + "/two");
    EXPECT_NE(read_text(out + "/index.html").find("<li>not done: another run held its folder</li>"), std::string::npos);

    close(held);
    r = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    expect_sums_check(out + "/one");
}
