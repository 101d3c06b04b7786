// SPDX-License-Identifier: GPL-3.0-or-later
// The real tammix under a file size limit (RLIMIT_FSIZE, SIGXFSZ ignored)
// at a series of sizes around each file's length, and writing to a full
// device: every run that cannot store all it writes ends with "Write
// error." and status 1, never "Completed.", and deletes the MIX file it
// began and its working files, so that no later run meets them. Over an
// older MIX file the run writes its working files first; a new MIX file
// takes the chunks in their place as they are read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "bytes.h"
#include "host_run.h"

namespace {

size_t chunk_total(const MadeMovie& movie, bool video)
{
    size_t sum = 0;
    for (const Frame& f : movie.content) {
        sum += video ? f.video.size() : f.audio.size();
    }
    return sum;
}

TEST(WriteFaultsOnTheHost, FileSizeLimits)
{
    struct Movie {
        const char* name;
        std::string movie;
        const char* sound_mode;
    } movies[] = {
        // Temporary files of 40 and 60 bytes, a MIX file of two blocks.
        {"tiny", "--movie=sizes=10:20/30:40", "3"},
        // Files larger than the host's file buffers, stereo.
        {"buffered", "--movie=frames=40,video=3000-9000,audio=1052", "11"},
    };
    for (const Movie& m : movies) {
        SCOPED_TRACE(m.name);
        TempFolder folder;
        MadeMovie movie = make_disc(folder, "disc", {"--format=iso", m.movie})[0];
        std::vector<std::string> image = list_folder(folder.path());
        std::vector<std::string> args = {"--cdrom=disc.iso",           "OUT.MIX", std::to_string(movie.block),
                                         std::to_string(movie.frames), "15",      m.sound_mode};
        uint8_t segments = count_segments(movie.content[0].video);
        std::vector<unsigned char> mix =
            expected_mix(movie.content, "OUT.MIX", segments, 15, static_cast<uint8_t>(atoi(m.sound_mode)));
        size_t video = chunk_total(movie, true);
        size_t audio = chunk_total(movie, false);
        size_t temps = std::max(video, audio);
        std::string clean = success_lines(movie, false);
        // Placed, the data area is stored by the end of the extraction, its
        // padding after it once the stream is read.
        size_t data = video + (atoi(m.sound_mode) & 8 ? audio / 2 * 2 : audio);
        size_t placed_end = mix.size() - (2048 - data % 2048) % 2048;
        const std::string extraction_failed =
            std::to_string(movie.block) + "\nCD-ROM analyzing & extracting...\nWrite error.\n";

        std::vector<size_t> limits = {0,
                                      1,
                                      51,
                                      52,
                                      2047,
                                      2048,
                                      2049,
                                      mix.size() - 2048,
                                      mix.size() - 1,
                                      mix.size(),
                                      video - 1,
                                      video,
                                      audio - 1,
                                      audio,
                                      video / 2,
                                      mix.size() / 2,
                                      1u << 24};
        limits.push_back(placed_end - 1);
        limits.push_back(placed_end);
        for (size_t limit : limits) {
            for (bool older : {true, false}) {
                SCOPED_TRACE("limit " + std::to_string(limit) + (older ? ", over an older MIX file" : ", a new one"));
                if (older) {
                    write_text(folder / "OUT.MIX", "older");
                }
                ProcessResult r = run_launched(folder, {"--fsize=" + std::to_string(limit)}, args);
                std::string lines = after_disc_line(r.out);
                std::vector<std::string> left = files_besides(folder, image);
                bool fits = limit >= mix.size() && (!older || limit >= temps);
                if (fits) {
                    EXPECT_EQ(r.status, 0) << r.out << r.err;
                    EXPECT_EQ(lines, clean);
                    EXPECT_EQ(left, std::vector<std::string>{"OUT.MIX"});
                    EXPECT_TRUE(read_file(folder / "OUT.MIX") == mix);
                } else if (older) {
                    // The MIX file or a working file fails: nothing the run
                    // made is left, and the older file only where the
                    // run failed before it replaced it.
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(lines, limit >= temps ? clean.substr(0, clean.find("Completed.")) + "Write error.\n"
                                                    : extraction_failed);
                    EXPECT_EQ(left, limit >= temps ? std::vector<std::string>{} : std::vector<std::string>{"OUT.MIX"})
                        << r.err;
                    EXPECT_NE(r.err.find("tammix: deleted DCT_DATA.TMP, ADPCMDAT.TMP"), std::string::npos) << r.err;
                    EXPECT_EQ(r.err.find("OUT.MIX (unfinished)") != std::string::npos, limit >= temps) << r.err;
                } else {
                    // The new MIX file fails, while the chunks are placed or
                    // at its padding; it is deleted.
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(lines, limit < placed_end
                                         ? extraction_failed
                                         : clean.substr(0, clean.find("MIX file making...")) + "Write error.\n");
                    EXPECT_EQ(left, std::vector<std::string>{}) << r.err;
                    EXPECT_NE(r.err.find("tammix: deleted OUT.MIX (unfinished)"), std::string::npos) << r.err;
                }
                remove_besides(folder, image);
            }
        }
    }
}

TEST(WriteFaultsOnTheHost, OutputOnAFullDevice)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=5"})[0];
    std::vector<std::string> image = list_folder(folder.path());
    ProcessResult r = run_launched(
        folder, {}, {"--cdrom=disc.iso", "/dev/full", std::to_string(movie.block), std::to_string(movie.frames), "15"});
    EXPECT_EQ(r.status, 1);
    std::string clean = success_lines(movie, false);
    EXPECT_EQ(after_disc_line(r.out), clean.substr(0, clean.find("Completed.")) + "Write error.\n");
    // The device stays; the working files go.
    EXPECT_EQ(files_besides(folder, image), std::vector<std::string>{});
}

}  // namespace
