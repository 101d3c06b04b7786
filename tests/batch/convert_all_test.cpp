// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all on discs from the test-disc maker: the files it
// writes are exactly those the scan lists, each byte for byte what the
// command printed for it writes; a movie that fails or is skipped leaves
// the others alone; and nothing is written over without --force, a MIX
// file cut short named as such.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "batch_fixture.h"

namespace {

// The expected output: the scan's own, an empty line, a line per movie and
// the summary.
std::string expected_out(const std::string& scan_out, const std::vector<Listed>& rows,
                         const std::vector<std::string>& outcomes, const std::string& summary)
{
    std::string out = scan_out + "\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        out += movie_line(i + 1, rows[i], outcomes[i]) + "\n";
    }
    return out + summary + "\n";
}

// The first broken rule mixinfo reports for the file.
std::string mixinfo_first_reason(const std::string& file)
{
    ProcessResult r = run_process({MIXINFO_BIN, file}, "/");
    EXPECT_EQ(r.status, 1) << file << " is a valid MIX file";
    size_t end = r.err.find('\n');
    const std::string prefix = "mixinfo: ";
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    return end == std::string::npos || end < prefix.size() ? std::string()
                                                           : r.err.substr(prefix.size(), end - prefix.size());
}

struct DiscCase {
    const char* name;
    std::vector<std::string> disc;
    std::vector<std::string> batch;  // options besides --convert-all
    size_t listed;                   // movies of the disc the scan lists
    std::string err;                 // the runs' notes
};

const DiscCase DISCS[] = {
    {"random fill, mono, stereo, four audio sizes, no sound",
     {"--data-sectors=4000", "--decoys=20", "--movie=at=0,frames=40", "--movie=frames=30,stereo",
      "--movie=at=1500,frames=25,audio=263", "--movie=at=2500,frames=50,video=1300-30000,audio=4208",
      "--movie=at=3500,frames=12,audio=0"},
     {},
     5,
     ""},
    {"the same with a higher least frame count",
     {"--data-sectors=4000", "--decoys=20", "--movie=at=0,frames=40", "--movie=frames=30,stereo",
      "--movie=at=1500,frames=25,audio=263", "--movie=at=2500,frames=50,video=1300-30000,audio=4208"},
     {"--min-frames=40"},
     2,
     ""},
    {"zero-filled ISO image, the largest chunks",
     {"--format=iso", "--fill=zero", "--data-sectors=2000", "--movie=at=0,frames=10", "--movie=at=100,frames=20,stereo",
      "--movie=at=700,frames=15,audio=263", "--movie=at=1900,frames=8,video=20000-32767,audio=32767"},
     {},
     4,
     // 32,767 bytes a frame of mono sound last over 4 s: FPS 1 comes nearest.
     "tammix: at FPS 1 the pictures last 8.00 s and the mono sound (15734 Hz, code 3) 33.32 s: "
     "no FPS from 1 to 255 makes them agree for mono sound\n"},
    {"a file per track, Mode 2, audio after the data",
     {"--format=split", "--mode=mode2", "--data-sectors=1200", "--tail-audio=50", "--movie=at=30,frames=20",
      "--movie=at=600,frames=16,stereo,audio=2104"},
     {},
     2,
     ""},
};

TEST(ConvertAll, WritesExactlyTheListedFilesAsTheirPrintedCommandsDo)
{
    for (const DiscCase& d : DISCS) {
        SCOPED_TRACE(d.name);
        TempFolder folder;
        BatchDisc disc = make_batch_disc(folder, d.disc);
        std::vector<std::string> scan_args = {"--scan"};
        scan_args.insert(scan_args.end(), d.batch.begin(), d.batch.end());
        ProcessResult scan = run_in_batch(disc, scan_args);
        ASSERT_EQ(scan.status, 0) << scan.err;
        std::vector<Listed> rows = table_rows(scan.out);
        ASSERT_EQ(rows.size(), d.listed) << scan.out;

        std::vector<std::string> batch_args = {"--convert-all"};
        batch_args.insert(batch_args.end(), d.batch.begin(), d.batch.end());
        ProcessResult batch = run_in_batch(disc, batch_args);
        EXPECT_EQ(batch.status, 0) << batch.out << batch.err;
        EXPECT_EQ(batch.err, d.err);
        std::string n = std::to_string(rows.size());
        EXPECT_EQ(batch.out, expected_out(scan.out, rows, std::vector<std::string>(rows.size(), "Completed."),
                                          n + " of " + n + " movies converted, 0 failed, 0 skipped."));

        std::vector<std::string> names = run_printed_commands(disc, rows);
        for (const std::string& name : names) {
            expect_same_file(disc, name);
        }
        // Beside them, the disc's record and the sums sha1sum checks.
        names.push_back("SHA1SUMS");
        names.push_back("tammix-record.json");
        EXPECT_EQ(list_folder(disc.batch), names);
    }
}

// Three movies; the third one's sectors become unreadable once the scan
// has listed it, as on a disc that reads badly: MOVIE1.MIX is a named pipe,
// so the batch waits at it, after the scan, until the disc has been cut
// short inside the third movie and the pipe is read.
TEST(ConvertAll, AMovieWhoseSectorsCannotBeReadFailsAlone)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=1500", "--movie=at=10,frames=20",
                                              "--movie=frames=15,stereo", "--movie=at=900,frames=40,audio=263"});
    ASSERT_EQ(disc.made.movies.size(), 3u);
    ProcessResult scan = run_in_batch(disc, {"--scan"});
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(placed_of(rows), disc.made.movies) << scan.out;
    run_printed_commands(disc, rows);

    ASSERT_EQ(mkfifo((disc.batch + "/MOVIE1.MIX").c_str(), 0644), 0);
    // In a one-BIN image sector s starts at byte 2352 * s.
    long cut = (disc.made.movies[2].block + 5) * 2352L + 1000;
    ProcessResult script =
        run_process({"/bin/sh", "-c",
                     "\"$0\" --cdrom=../disc.cue --convert-all --force >../batch.out 2>../batch.err & "
                     "exec 3<MOVIE1.MIX && truncate -s " +
                         std::to_string(cut) +
                         " ../disc.bin && cat <&3 >../movie1.copy; "
                         "wait $!; echo $? >../batch.status",
                     TAMMIX_BIN},
                    disc.batch);
    ASSERT_EQ(script.status, 0) << script.err;
    std::string out = read_text(folder / "batch.out");
    EXPECT_EQ(read_text(folder / "batch.status"), "1\n") << out;
    EXPECT_EQ(out, expected_out(scan.out, rows, {"Completed.", "Completed.", "Read error."},
                                "2 of 3 movies converted, 1 failed, 0 skipped."));
    EXPECT_NE(read_text(folder / "batch.err").find("cannot read sector"), std::string::npos);

    EXPECT_TRUE(read_file(folder / "movie1.copy") == read_file(disc.ref + "/MOVIE1.MIX"));
    expect_same_file(disc, "MOVIE2.MIX");
    // The failed run was the last. Its MIX file was new, so it took the
    // chunks read in place of the working files, and it is deleted
    // unfinished: nothing of the run is left.
    EXPECT_EQ(list_folder(disc.batch),
              (std::vector<std::string>{"MOVIE1.MIX", "MOVIE2.MIX", "SHA1SUMS", "tammix-record.json"}));
}

// The middle movie cannot be written (its name is a folder); the run after
// it empties the working files it left and removes them when it completes.
TEST(ConvertAll, AFailureBeforeTheLastLeavesNoWorkingFiles)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=1500", "--movie=at=10,frames=20",
                                              "--movie=frames=15,stereo", "--movie=at=900,frames=40,audio=263"});
    ProcessResult scan = run_in_batch(disc, {"--scan"});
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(rows.size(), 3u) << scan.out;
    run_printed_commands(disc, rows);
    ASSERT_EQ(mkdir((disc.batch + "/MOVIE2.MIX").c_str(), 0755), 0);

    ProcessResult batch = run_in_batch(disc, {"--convert-all", "--force"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.out, expected_out(scan.out, rows, {"Completed.", "File open error.", "Completed."},
                                      "2 of 3 movies converted, 1 failed, 0 skipped."));
    EXPECT_EQ(list_folder(disc.batch),
              (std::vector<std::string>{"MOVIE1.MIX", "MOVIE2.MIX", "MOVIE3.MIX", "SHA1SUMS", "tammix-record.json"}));
    expect_same_file(disc, "MOVIE1.MIX");
    expect_same_file(disc, "MOVIE3.MIX");
}

// An image cut short inside the third movie: the scan lists what lies
// before, too short a part of the third to be a movie, and fails, for a
// movie may begin in the sector cut; the batch converts what it lists and
// succeeds, naming the sector in its summary.
TEST(ConvertAll, AScanPastAReadErrorConvertsWhatItListed)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=1500", "--movie=at=10,frames=20",
                                              "--movie=frames=15,stereo", "--movie=at=900,frames=40,audio=263"});
    ASSERT_EQ(truncate((folder / "disc.bin").c_str(), (disc.made.movies[2].block + 5) * 2352L + 1000), 0);
    ProcessResult scan = run_in_batch(disc, {"--scan"});
    EXPECT_EQ(scan.status, 1);
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(placed_of(rows), (std::vector<MakerLine>{disc.made.movies[0], disc.made.movies[1]})) << scan.out;

    ProcessResult batch = run_in_batch(disc, {"--convert-all"});
    EXPECT_EQ(batch.status, 0);
    const std::string cut = std::to_string(disc.made.movies[2].block + 5);
    EXPECT_EQ(batch.out, expected_out(scan.out, rows, {"Completed.", "Completed."},
                                      "2 of 2 movies converted, 0 failed, 0 skipped; 1 sector of the data could not "
                                      "be read (" +
                                          cut + "): the scan cannot tell whether a movie began in it."));
    EXPECT_NE(scan.out.find("\nRead error at sector " + std::to_string(disc.made.movies[2].block + 5) +
                            ": the scan went on past it"),
              std::string::npos)
        << scan.out;
    std::vector<std::string> names = run_printed_commands(disc, rows);
    for (const std::string& name : names) {
        expect_same_file(disc, name);
    }
    // The disc keeps its record, the sector in it: a rerun verifies
    // without a scan, and still names the sector.
    names.push_back("SHA1SUMS");
    names.push_back("tammix-record.json");
    EXPECT_EQ(list_folder(disc.batch), names);
    EXPECT_NE(read_text(disc.batch + "/tammix-record.json")
                  .find("\"unreadable_sectors\":[{\"first\":" + cut + ",\"last\":" + cut + "}]"),
              std::string::npos);
    ProcessResult rerun = run_in_batch(disc, {"--convert-all"});
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    EXPECT_EQ(rerun.out, movie_line(1, rows[0], "already there: its SHA-1 is the one recorded.") + "\n" +
                             movie_line(2, rows[1], "already there: its SHA-1 is the one recorded.") + "\n" +
                             "0 of 2 movies converted, 2 already there and verified, 0 failed, 0 skipped; 1 sector "
                             "of the data could not be read (" +
                             cut + "): the scan cannot tell whether a movie began in it.\n");
    rerun = run_in_batch(disc, {"--convert-all", "--json"});
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_NE(rerun.out.find("\"unreadable_sectors\":[{\"first\":" + cut + ",\"last\":" + cut + "}]"),
              std::string::npos)
        << rerun.out;
}

// Where the frame records of the movie at block lie: for each of its
// sectors, whether a record's header begins in it at a byte other than its
// first (one-BIN Mode 1 image, sector s at byte 2352 * s).
std::vector<bool> header_inside(const std::vector<unsigned char>& bin, int32_t block, int32_t frames)
{
    std::vector<unsigned char> data;
    size_t at = 0;
    std::vector<bool> inside;
    for (int32_t f = 0; f < frames; ++f) {
        while (data.size() < at + 4) {
            const size_t sector = static_cast<size_t>(block) + data.size() / 2048;
            data.insert(data.end(), bin.begin() + sector * 2352 + 16, bin.begin() + sector * 2352 + 16 + 2048);
            inside.push_back(false);
        }
        if (at % 2048 != 0) {
            inside[at / 2048] = true;
        }
        at += 4 + data[at] + 256u * data[at + 1] + data[at + 2] + 256u * data[at + 3];
    }
    return inside;
}

// Raw sectors damaged beyond their parity (every user data byte flipped),
// one between two movies, one inside a movie where no frame record begins,
// one where a record begins inside it: the scan goes on past each, names
// them, and lists every movie; the batch converts the movies they do not
// touch, and each that one lies in fails as its own conversion does,
// leaving nothing under its name.
TEST(ConvertAll, UnreadableSectorsCostOnlyTheMoviesTheyLieIn)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=1500", "--movie=at=10,frames=20",
                                              "--movie=at=400,frames=30", "--movie=at=900,frames=30"});
    ASSERT_EQ(disc.made.movies.size(), 3u);
    const MakerLine a = disc.made.movies[0], b = disc.made.movies[1], c = disc.made.movies[2];
    std::vector<unsigned char> bin = read_file(folder / "disc.bin");
    const std::vector<bool> in_b = header_inside(bin, b.block, b.frames);
    const std::vector<bool> in_c = header_inside(bin, c.block, c.frames);
    int32_t inside_b = 0, cut_c = 0;
    for (size_t s = 2; s + 1 < in_b.size() && inside_b == 0; ++s) {
        inside_b = in_b[s] ? 0 : b.block + static_cast<int32_t>(s);
    }
    for (size_t s = in_c.size() / 2; s + 1 < in_c.size() && cut_c == 0; ++s) {
        cut_c = in_c[s] ? c.block + static_cast<int32_t>(s) : 0;
    }
    ASSERT_NE(inside_b, 0);
    ASSERT_NE(cut_c, 0);
    const int32_t between = b.block - 20;
    for (int32_t lsn : {between, inside_b, cut_c}) {
        for (size_t i = 16; i < 16 + 2048; ++i) {
            bin[static_cast<size_t>(lsn) * 2352 + i] ^= 0xFF;
        }
    }
    write_file(folder / "disc.bin", bin);

    ProcessResult scan = run_in_batch(disc, {"--scan"});
    EXPECT_EQ(scan.status, 1);
    for (int32_t lsn : {between, inside_b, cut_c}) {
        EXPECT_NE(scan.err.find("cannot read sector " + std::to_string(lsn) + " of '../disc.cue'"), std::string::npos)
            << scan.err;
    }
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(rows.size(), 3u) << scan.out;
    EXPECT_EQ(placed_of({rows[0], rows[1]}), (std::vector<MakerLine>{a, b}));
    EXPECT_EQ(rows[2].block, c.block);
    EXPECT_GE(rows[2].frames, 8);
    EXPECT_LT(rows[2].frames, c.frames);
    const std::string s1 = std::to_string(inside_b), s2 = std::to_string(cut_c);
    EXPECT_NE(scan.out.find("\nMOVIE2.MIX: sector " + s1 +
                            ", inside the movie, cannot be read; its conversion "
                            "fails there.\n"),
              std::string::npos)
        << scan.out;
    EXPECT_NE(scan.out.find("\nMOVIE3.MIX: its frame records break off at sector " + s2 +
                            ", which cannot be read; the movie may have more frames than listed.\n"),
              std::string::npos)
        << scan.out;
    EXPECT_NE(scan.out.find("\nRead errors at 3 sectors, " + std::to_string(between) + ", " + s1 + " and " + s2 +
                            ": the scan went on past them; a movie that begins in one cannot be found.\n"),
              std::string::npos)
        << scan.out;

    ProcessResult batch = run_in_batch(disc, {"--convert-all"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.out, expected_out(scan.out, rows, {"Completed.", "Read error.", "Read error."},
                                      "1 of 3 movies converted, 2 failed, 0 skipped; 3 sectors of the data could "
                                      "not be read (" +
                                          std::to_string(between) + ", " + s1 + " and " + s2 +
                                          "): the scan cannot tell whether a movie began in one."));
    EXPECT_FALSE(access((disc.batch + "/MOVIE2.MIX").c_str(), F_OK) == 0);
    EXPECT_FALSE(access((disc.batch + "/MOVIE3.MIX").c_str(), F_OK) == 0);
    run_printed_commands(disc, {rows[0]});
    expect_same_file(disc, "MOVIE1.MIX");

    ProcessResult json = run_in_batch(disc, {"--scan", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"read_error_sector\":" + std::to_string(between) +
                            ",\"unreadable_sectors\":[{\"first\":" + std::to_string(between) +
                            ",\"last\":" + std::to_string(between) + "},{\"first\":" + s1 + ",\"last\":" + s1 +
                            "},{\"first\":" + s2 + ",\"last\":" + s2 + "}]"),
              std::string::npos)
        << json.out;
}

TEST(ConvertAll, ExistingNamesAreSkippedUnlessForced)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=1500", "--movie=at=10,frames=20",
                                              "--movie=frames=15,stereo", "--movie=at=900,frames=40,audio=263"});
    ProcessResult scan = run_in_batch(disc, {"--scan"});
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(rows.size(), 3u) << scan.out;
    run_printed_commands(disc, rows);
    const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
    write_file(disc.batch + "/MOVIE2.MIX", kept);
    // A link that leads nowhere is a name that exists too.
    ASSERT_EQ(symlink("../elsewhere.mix", (disc.batch + "/MOVIE3.MIX").c_str()), 0);

    ProcessResult batch = run_in_batch(disc, {"--convert-all"});
    EXPECT_EQ(batch.status, 1);
    // A name that leads to nothing readable is skipped for its name alone;
    // a file that can be read is skipped as a MIX file or named as none.
    const std::string skipped = "skipped: the file exists (--force writes over it).";
    const std::string not_a_mix = "skipped: the file exists but is not a valid MIX file (" +
                                  mixinfo_first_reason(disc.batch + "/MOVIE2.MIX") + "); --force writes it again.";
    EXPECT_EQ(batch.out, expected_out(scan.out, rows, {"Completed.", not_a_mix, skipped},
                                      "1 of 3 movies converted, 0 failed, 2 skipped."));
    EXPECT_TRUE(read_file(disc.batch + "/MOVIE2.MIX") == kept);
    EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"batch", "disc.bin", "disc.cue", "ref"}));
    expect_same_file(disc, "MOVIE1.MIX");

    ProcessResult forced = run_in_batch(disc, {"--convert-all", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.out << forced.err;
    EXPECT_EQ(forced.out, expected_out(scan.out, rows, {"Completed.", "Completed.", "Completed."},
                                       "3 of 3 movies converted, 0 failed, 0 skipped."));
    for (const char* name : {"MOVIE1.MIX", "MOVIE2.MIX", "MOVIE3.MIX"}) {
        expect_same_file(disc, name);
    }

    // A MIX file cut short, as a full disk or an interrupt leaves one, is
    // not taken for a finished one: without a record the rerun says why it
    // is no MIX file, in mixinfo's words, and --force writes it again.
    const std::string cut = disc.batch + "/MOVIE2.MIX";
    const std::string record = disc.batch + "/tammix-record.json";
    const std::vector<unsigned char> record_bytes = read_file(record);
    ASSERT_EQ(unlink(record.c_str()), 0);
    ASSERT_EQ(truncate(cut.c_str(), static_cast<off_t>(read_file(cut).size() / 2)), 0);
    ProcessResult rerun = run_in_batch(disc, {"--convert-all"});
    EXPECT_EQ(rerun.status, 1);
    const std::string reason = mixinfo_first_reason(cut);
    EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;
    EXPECT_EQ(rerun.out, expected_out(scan.out, rows,
                                      {skipped,
                                       "skipped: the file exists but is not a valid MIX file (" + reason +
                                           "); --force writes it again.",
                                       skipped},
                                      "0 of 3 movies converted, 0 failed, 3 skipped."));
    // With the record the forced run kept, the cut file is not the one it
    // made: the rerun converts it again and verifies the others.
    write_file(record, record_bytes);
    rerun = run_in_batch(disc, {"--convert-all"});
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    const std::string there = "already there: its SHA-1 is the one recorded.";
    EXPECT_EQ(batch_lines(rerun.out),
              (std::vector<std::string>{
                  movie_line(1, rows[0], there), movie_line(2, rows[1], "Completed."), movie_line(3, rows[2], there),
                  "1 of 3 movies converted, 2 already there and verified, 0 failed, 0 skipped."}));
    expect_same_file(disc, "MOVIE2.MIX");
}

TEST(ConvertAll, ADiscWithoutMoviesWritesNothing)
{
    const std::vector<std::vector<std::string>> discs = {
        {"--data-sectors=2000", "--decoys=30"},
        {"--format=iso", "--fill=zero", "--data-sectors=500"},
    };
    for (const auto& options : discs) {
        TempFolder folder;
        BatchDisc disc = make_batch_disc(folder, options);
        ProcessResult scan = run_in_batch(disc, {"--scan"});
        ProcessResult batch = run_in_batch(disc, {"--convert-all"});
        EXPECT_EQ(batch.status, 0) << batch.err;
        EXPECT_EQ(batch.err, "");
        EXPECT_EQ(batch.out, scan.out + "\nNo movie to convert: no file was written.\n");
        EXPECT_TRUE(list_folder(disc.batch).empty());
    }
    TempFolder folder;
    ProcessResult missing = run_tammix(folder.path(), {"--cdrom=none.cue", "--convert-all"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Nothing scanned: the source cannot be read.\n");
    EXPECT_TRUE(list_folder(folder.path()).empty());
}

TEST(ConvertAll, OptionErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--convert-all", "OUT.MIX"}, {"--convert-all", "--scan"},         {"--tracks", "--convert-all"},
        {"--force", "--scan"},        {"--force", "OUT.MIX", "0", "1"},    {"--json"},
        {"--json", "--tracks"},       {"--convert-all", "--min-frames=0"},
    };
    TempFolder folder;
    for (const auto& args : cases) {
        ProcessResult r = run_tammix(folder.path(), args);
        std::string line;
        for (const std::string& a : args) {
            line += a + " ";
        }
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("tammix: ", 0), 0u) << r.err;
        EXPECT_TRUE(list_folder(folder.path()).empty());
    }
}

}  // namespace

// What the scan was told goes into the record: a rerun with another
// --min-frames scans again, and the movies it lists again with the same
// command are verified, not converted; the same value again scans nothing.
TEST(ConvertAll, AnotherMinFramesScansAgain)
{
    TempFolder folder;
    BatchDisc disc =
        make_batch_disc(folder, {"--data-sectors=900", "--movie=at=10,frames=40", "--movie=at=400,frames=20"});
    ProcessResult first = run_in_batch(disc, {"--convert-all"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(read_text(disc.batch + "/tammix-record.json").find("\"scan\":{\"min_frames\":8,"), std::string::npos);

    ProcessResult r = run_in_batch(disc, {"--convert-all", "--min-frames=30"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "tammix: ../disc.cue: its movies here were listed by another scan (--min-frames=8): the disc "
                     "is scanned again\n");
    EXPECT_NE(r.out.find("block  frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MOVIE1.MIX (block " + std::to_string(disc.made.movies[0].block) +
                         ", 40 frames): already there: its SHA-1 is the one recorded.\n"
                         "0 of 1 movie converted, 1 already there and verified, 0 failed, 0 skipped.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(read_text(disc.batch + "/tammix-record.json").find("\"scan\":{\"min_frames\":30,"), std::string::npos);

    r = run_in_batch(disc, {"--convert-all", "--min-frames=30"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("block  frames"), std::string::npos) << r.out;

    // A MIX file of the record's, cut short, is converted again after the
    // new scan, not skipped as a stranger's.
    const std::vector<unsigned char> movie1 = read_file(disc.batch + "/MOVIE1.MIX");
    ASSERT_EQ(truncate((disc.batch + "/MOVIE1.MIX").c_str(), 1000), 0);
    r = run_in_batch(disc, {"--convert-all", "--min-frames=25"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(", 40 frames): Completed.\n"), std::string::npos) << r.out;
    EXPECT_TRUE(read_file(disc.batch + "/MOVIE1.MIX") == movie1);
}
