// SPDX-License-Identifier: GPL-3.0-or-later
// tammix over a CD-ROM drive, through libcdio's own Linux driver, with the
// drive double holding a disc from the test-disc maker: the track list,
// a conversion, --scan and --convert-all give what the same disc's image
// gives, on mixed-mode discs (audio, then Mode 1 data, as PC-FX discs are,
// and audio after it), a Mode 2 disc and a disc of data alone.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <sstream>

#include "cd_info.h"
#include "disc_fixture.h"
#include "drive_run.h"

namespace {

struct DiscCase {
    const char* name;
    std::vector<std::string> options;  // the maker's
};

const DiscCase DISCS[] = {
    {"audio, Mode 1, audio", {"--tail-audio=100", "--movie=frames=20", "--movie=frames=12,stereo"}},
    {"audio, Mode 2", {"--mode=mode2", "--movie=frames=20", "--movie=frames=12,stereo"}},
    {"Mode 1 alone", {"--lead-audio=0", "--movie=frames=20"}},
};

struct Made {
    TempFolder folder;
    std::vector<MadeMovie> movies;
    DoubleDrive drive;
};

void make(const DiscCase& c, Made* made)
{
    made->movies = make_disc(made->folder, "disc", c.options);
    made->drive.cue = made->folder / "disc.cue";
}

std::string made_folder(const TempFolder& folder, const std::string& name)
{
    const std::string path = folder / name;
    EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
    return path;
}

struct Row {
    int number;
    std::string type;  // "AUDIO", "MODE1" or "MODE2"
    long index1;
    long last;
    bool operator==(const Row& o) const
    {
        return number == o.number && type == o.type && index1 == o.index1 && last == o.last;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << r.number << " " << r.type << " " << r.index1 << "-" << r.last;
}

// Our track table's rows, and the lead-out as a last row numbered 0.
std::vector<Row> table_rows(const std::string& out)
{
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int number;
        char type[32];
        long start, index1, last, length, leadout;
        if (sscanf(line.c_str(), " %d %31s %ld %ld %ld %ld", &number, type, &start, &index1, &last, &length) == 6) {
            rows.push_back({number, std::string(type).substr(0, 5), index1, last});
        } else if (sscanf(line.c_str(), "Lead-out %ld", &leadout) == 1) {
            rows.push_back({0, "", leadout, 0});
        }
    }
    return rows;
}

// A drive tells no pregap: each track runs to the INDEX 01 of the next.
std::vector<Row> without_pregaps(std::vector<Row> rows)
{
    for (size_t i = 0; i + 2 < rows.size(); i++) {
        rows[i].last = rows[i + 1].index1 - 1;
    }
    return rows;
}

TEST(Drive, ListsTheTracksOfTheTableOfContents)
{
    for (const DiscCase& c : DISCS) {
        SCOPED_TRACE(c.name);
        Made made;
        make(c, &made);
        ProcessResult image = run_tammix(made.folder.path(), {"--cdrom=disc.cue", "--tracks"});
        ProcessResult drive = tammix_over_drive(made.drive, {"--tracks"}, made.folder.path());
        ASSERT_EQ(image.status, 0) << image.err;
        ASSERT_EQ(drive.status, 0) << drive.err;
        EXPECT_EQ(drive.err, "");
        EXPECT_EQ(table_rows(drive.out), without_pregaps(table_rows(image.out))) << drive.out;

        // cd-info, reading the double through the same driver, sees the
        // disc its image shows it.
        const std::vector<std::string> on_image = {"cd-info", "--no-header", "--no-device-info", "-A",
                                                   "-q",      "-c",          "disc.cue"};
        const std::vector<std::string> on_drive = {"cd-info", "--no-header", "--no-device-info",
                                                   "-A",      "-q",          "--cdrom-device=" + made.drive.device};
        const CdInfoDisc seen_image = parse_cd_info(run_process(on_image, made.folder.path()).out);
        const CdInfoDisc seen_drive = parse_cd_info(run_over_drive(made.drive, on_drive, made.folder.path()).out);
        ASSERT_EQ(seen_drive.tracks.size(), seen_image.tracks.size());
        for (size_t i = 0; i < seen_image.tracks.size(); i++) {
            EXPECT_EQ(seen_drive.tracks[i].number, seen_image.tracks[i].number);
            EXPECT_EQ(seen_drive.tracks[i].lsn, seen_image.tracks[i].lsn);
            // Linux's table of contents tells data from audio, not Mode 1
            // from Mode 2.
            EXPECT_EQ(seen_drive.tracks[i].type,
                      seen_image.tracks[i].type == "XA" ? "data" : seen_image.tracks[i].type);
        }
        EXPECT_EQ(seen_drive.leadout, seen_image.leadout);
    }
}

// Each movie converted from the first drive libcdio finds, and from the
// drive named by --cdrom, is the image's, byte for byte, with the same
// lines.
TEST(Drive, ConvertsEveryMovieAsTheImage)
{
    for (const DiscCase& c : DISCS) {
        SCOPED_TRACE(c.name);
        Made made;
        make(c, &made);
        DoubleDrive named = made.drive;
        named.device = made.folder / "sr7";
        for (const MadeMovie& movie : made.movies) {
            const std::vector<std::string> args = {"OUT.MIX", std::to_string(movie.block),
                                                   std::to_string(movie.frames)};
            const std::string tag = std::to_string(movie.block);
            const std::string image_dir = made_folder(made.folder, "image" + tag);
            std::vector<std::string> image_args = args;
            image_args.insert(image_args.begin(), "--cdrom=../disc.cue");
            ProcessResult image = run_tammix(image_dir, image_args);
            ASSERT_EQ(image.status, 0) << image.out << image.err;
            const std::vector<unsigned char> expected = read_file(image_dir + "/OUT.MIX");
            ASSERT_FALSE(expected.empty());

            const std::string first_dir = made_folder(made.folder, "first" + tag);
            ProcessResult first = tammix_over_drive(made.drive, args, first_dir);
            EXPECT_EQ(first.status, 0) << first.out << first.err;
            EXPECT_EQ(first.out, image.out);
            EXPECT_EQ(first.err, image.err);
            EXPECT_TRUE(read_file(first_dir + "/OUT.MIX") == expected);
            EXPECT_EQ(list_folder(first_dir), std::vector<std::string>{"OUT.MIX"});

            const std::string named_dir = made_folder(made.folder, "named" + tag);
            std::vector<std::string> named_args = args;
            named_args.insert(named_args.begin(), "--cdrom=" + named.device);
            ProcessResult by_name = tammix_over_drive(named, named_args, named_dir);
            EXPECT_EQ(by_name.status, 0) << by_name.out << by_name.err;
            EXPECT_EQ(by_name.out, image.out);
            EXPECT_TRUE(read_file(named_dir + "/OUT.MIX") == expected);
        }
    }
}

// The scan's table with the --cdrom option taken out of its commands.
std::string without_source(std::string text, const std::string& option)
{
    for (size_t at = text.find(option); at != std::string::npos; at = text.find(option)) {
        text.erase(at, option.size());
    }
    return text;
}

TEST(Drive, ScansAndConvertsAllAsTheImage)
{
    for (const DiscCase& c : DISCS) {
        SCOPED_TRACE(c.name);
        Made made;
        make(c, &made);
        ProcessResult image_scan = run_tammix(made.folder.path(), {"--cdrom=disc.cue", "--scan"});
        ProcessResult drive_scan = tammix_over_drive(made.drive, {"--scan"}, made.folder.path());
        ASSERT_EQ(image_scan.status, 0) << image_scan.err;
        EXPECT_EQ(drive_scan.status, 0) << drive_scan.err;
        EXPECT_EQ(drive_scan.out, without_source(image_scan.out, "--cdrom=disc.cue "));
        EXPECT_EQ(drive_scan.err, image_scan.err);

        const std::string image_dir = made_folder(made.folder, "image");
        const std::string drive_dir = made_folder(made.folder, "drive");
        ProcessResult image_all = run_tammix(image_dir, {"--cdrom=../disc.cue", "--convert-all"});
        ProcessResult drive_all = tammix_over_drive(made.drive, {"--convert-all"}, drive_dir);
        ASSERT_EQ(image_all.status, 0) << image_all.out << image_all.err;
        EXPECT_EQ(drive_all.status, 0) << drive_all.out << drive_all.err;
        EXPECT_EQ(drive_all.out, without_source(image_all.out, "--cdrom=../disc.cue "));
        // The image's folder also keeps its record and SHA1SUMS; a drive's
        // disc has no file to record, so its folder holds the MIX files alone.
        std::vector<std::string> written;
        for (const std::string& name : list_folder(image_dir)) {
            if (name != "SHA1SUMS" && name != "tammix-record.json") {
                written.push_back(name);
            }
        }
        EXPECT_EQ(written.size(), made.movies.size());
        ASSERT_EQ(list_folder(drive_dir), written);
        for (const std::string& name : written) {
            EXPECT_TRUE(read_file(drive_dir + "/" + name) == read_file(image_dir + "/" + name)) << name;
        }
    }
}

}  // namespace
