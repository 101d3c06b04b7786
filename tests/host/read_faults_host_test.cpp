// SPDX-License-Identifier: GPL-3.0-or-later
// Disc images cut short at each sector the run needs, in turn: at the
// sector's first byte and in its middle. Each run ends with "Read error."
// naming that sector on standard error, and leaves the temporary files
// holding exactly the chunk bytes of the sectors before it (over an older
// MIX file, which stays as it was), or nothing (a new MIX file, which held
// those bytes in their place). A movie that ends at the last readable
// sector still converts.
#include <gtest/gtest.h>
#include <unistd.h>

#include "chunk_prefix.h"
#include "host_run.h"

namespace {

// In a one-BIN image, audio track 1 starts at sector 0 and the data
// track's stored pregap follows it, so every sector of the disc, data or
// audio, takes 2352 bytes and sector s starts at byte 2352 * s. An ISO
// image holds sector s at byte 2048 * s; one whose size is not whole
// sectors is no ISO image at all (the bad sources' table has it).
constexpr off_t RAW_SECTOR = 2352;

struct Image {
    const char* format;
    const char* source;  // what --cdrom names
    const char* file;    // the file that holds the sectors
    off_t sector_size;
    bool cut_inside_sectors;  // also cut each sector in its middle
};

const Image IMAGES[] = {
    {"--format=cue", "--cdrom=disc.cue", "disc.bin", RAW_SECTOR, true},
    {"--format=iso", "--cdrom=disc.iso", "disc.iso", 2048, false},
};

struct Movie {
    const char* name;
    const char* sizes;
    bool ends_at_sector_end;
};

// Cuts the image at each sector the movie needs, from the last down (so one
// file serves all), and runs tammix on each cut.
void cut_at_each_sector(const Image& disc, const Movie& m)
{
    SCOPED_TRACE(std::string(disc.file) + ", " + m.name);
    TempFolder folder;
    // No track follows the data track, so a cut image is still a sound
    // disc, only a shorter one.
    MadeMovie movie = make_disc(folder, "disc", {disc.format, std::string("--movie=") + m.sizes})[0];
    std::vector<std::string> image = list_folder(folder.path());
    size_t length = stream_length(movie.content);
    ASSERT_EQ(length % SECTOR_BYTES == 0, m.ends_at_sector_end);
    int32_t needed = static_cast<int32_t>((length + SECTOR_BYTES - 1) / SECTOR_BYTES);
    std::vector<std::string> args = {disc.source, "OUT.MIX", std::to_string(movie.block), std::to_string(movie.frames),
                                     "15"};

    ProcessResult whole = run_launched(folder, {}, args);
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_EQ(files_besides(folder, image), std::vector<std::string>{"OUT.MIX"});
    remove_besides(folder, image);

    for (int32_t s = movie.block + needed - 1; s >= movie.block; --s) {
        for (off_t into : {disc.sector_size / 2, static_cast<off_t>(0)}) {
            if (into != 0 && !disc.cut_inside_sectors) {
                continue;
            }
            SCOPED_TRACE("sector " + std::to_string(s) + (into != 0 ? ", cut in its middle" : ", cut at its start"));
            ASSERT_EQ(truncate((folder / disc.file).c_str(), disc.sector_size * s + into), 0);
            for (bool older_output : {true, false}) {
                SCOPED_TRACE(older_output ? "over an older MIX file" : "a new MIX file");
                std::vector<std::string> before = image;
                if (older_output) {
                    write_text(folder / "OUT.MIX", "older");
                    before.push_back("OUT.MIX");
                }
                ProcessResult r = run_launched(folder, {}, args);
                EXPECT_EQ(r.status, 1);
                std::string lines = std::to_string(movie.block) + "\n";
                lines += s == movie.block ? "" : "CD-ROM analyzing & extracting...\n";
                EXPECT_EQ(after_disc_line(r.out), lines + "Read error.\n") << r.out;
                EXPECT_NE(r.err.find("sector " + std::to_string(s) + " "), std::string::npos) << r.err;
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
                if (older_output) {
                    EXPECT_EQ(read_text(folder / "OUT.MIX"), "older");
                }
                if (s == movie.block || !older_output) {
                    EXPECT_TRUE(files_besides(folder, before).empty());
                    remove_besides(folder, image);
                    continue;
                }
                ASSERT_EQ(files_besides(folder, before), TEMP_FILES);
                ChunkPrefix left =
                    chunk_bytes_before(movie.content, static_cast<size_t>(s - movie.block) * SECTOR_BYTES);
                EXPECT_TRUE(read_file(folder / "DCT_DATA.TMP") == left.video);
                EXPECT_TRUE(read_file(folder / "ADPCMDAT.TMP") == left.audio);
                remove_besides(folder, image);
            }
        }
    }
}

TEST(ReadFaultsOnImages, ImageCutShortAtEachSector)
{
    const Movie movies[] = {
        // Frame headers split 3/1, 2/2 and 1/3 across sector ends.
        {"headers across sector ends", "sizes=2041:0/1000:1045/2045:0/0:2045/9000:526/1:3", false},
        {"ends at a sector end", "sizes=3000:526/2000:526/1602:526", true},
    };
    for (const Image& disc : IMAGES) {
        for (const Movie& m : movies) {
            cut_at_each_sector(disc, m);
        }
    }
}

TEST(ReadFaultsOnImages, MovieEndingAtTheLastDataSector)
{
    // The data track ends with the stream's last byte and an audio track
    // follows it: the sector after the stream exists but holds no data.
    TempFolder folder;
    MadeMovie movie =
        make_disc(folder, "disc", {"--format=cue", "--tail-audio=30", "--movie=sizes=3000:526/2000:526/1602:526"})[0];
    ASSERT_EQ(stream_length(movie.content) % SECTOR_BYTES, 0u);
    int32_t end = movie.block + static_cast<int32_t>(stream_length(movie.content) / SECTOR_BYTES);
    ASSERT_EQ(read_file(folder / "disc.bin").size(), static_cast<size_t>(RAW_SECTOR * (end + 30)));
    ProcessResult r = run_launched(
        folder, {}, {"--cdrom=disc.cue", "OUT.MIX", std::to_string(movie.block), std::to_string(movie.frames)});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(after_disc_line(r.out), success_lines(movie, true));
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "start=1 end=3 total=" + std::to_string(end + 30));
}

}  // namespace
