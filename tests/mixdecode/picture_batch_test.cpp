// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures decoded on several threads come out as one thread decodes them
// in order, also where a picture goes on from the tables its predecessor
// left (its first strip an F8).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "mixdecode/picture_batch.h"

namespace {

std::vector<uint8_t> read_photo(const char* name)
{
    const std::string path = std::string(PHOTO_FIXTURES) + "/" + name;
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        for (int c; (c = fgetc(f)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        fclose(f);
    }
    return bytes;
}

// The chunk with its first strip made an F8 that keeps the tables it finds:
// the 128 table bytes gone and the size field 128 less.
std::vector<uint8_t> without_tables(std::vector<uint8_t> chunk)
{
    const unsigned size = (chunk[2] << 8 | chunk[3]) - 128;
    chunk[1] = STRIP_DCT;
    chunk[2] = static_cast<uint8_t>(size >> 8);
    chunk[3] = static_cast<uint8_t>(size);
    chunk.erase(chunk.begin() + STRIP_HEADER_SIZE, chunk.begin() + STRIP_HEADER_SIZE + 128);
    return chunk;
}

TEST(PictureBatch, ThreadsGiveWhatOneThreadGives)
{
    const char* photos[] = {"astronaut-s0.rainbow", "rocket-s4.rainbow", "coffee-s2.rainbow",
                            "motorcycle_left-s8.rainbow"};
    std::vector<std::vector<uint8_t>> chunks;
    for (const char* p : photos) {
        const std::vector<uint8_t> chunk = read_photo(p);
        ASSERT_FALSE(chunk.empty()) << p;
        ASSERT_TRUE(frame_loads_tables(chunk.data(), chunk.size()));
        chunks.push_back(chunk);
        chunks.push_back(without_tables(chunk));
        EXPECT_FALSE(frame_loads_tables(chunks.back().data(), chunks.back().size()));
    }
    // A movie that starts without tables (power-on: grey), a run of three
    // that depend on each other, and one cut short.
    chunks.insert(chunks.begin(), chunks[1]);
    chunks.insert(chunks.begin() + 4, chunks[4]);
    chunks.push_back(std::vector<uint8_t>(chunks[5].begin(), chunks[5].begin() + 900));

    RainbowState one;
    std::vector<Picture> want(chunks.size());
    std::vector<FrameResult> want_results;
    for (size_t i = 0; i < chunks.size(); i++) {
        picture_resize(want[i], 15);
        want_results.push_back(decode_frame(one, chunks[i].data(), chunks[i].size(), want[i]));
    }
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        for (size_t batch : {size_t(1), size_t(3), size_t(5), chunks.size()}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", batches of " + std::to_string(batch));
            RainbowState state;
            std::vector<PictureJob> jobs(batch);
            for (PictureJob& job : jobs)
                picture_resize(job.picture, 15);
            for (size_t first = 0; first < chunks.size(); first += batch) {
                const size_t count = std::min(batch, chunks.size() - first);
                for (size_t i = 0; i < count; i++) {
                    jobs[i].chunk = chunks[first + i];
                    jobs[i].size = jobs[i].chunk.size();
                }
                decode_pictures(state, jobs, count, threads);
                for (size_t i = 0; i < count; i++) {
                    const Picture& p = jobs[i].picture;
                    EXPECT_TRUE(p.y == want[first + i].y && p.u == want[first + i].u && p.v == want[first + i].v)
                        << "picture " << first + i;
                    EXPECT_EQ(jobs[i].result.damaged_strips, want_results[first + i].damaged_strips);
                    EXPECT_EQ(jobs[i].result.why, want_results[first + i].why);
                }
            }
            EXPECT_EQ(std::vector<uint8_t>(state.work_y, state.work_y + 64),
                      std::vector<uint8_t>(one.work_y, one.work_y + 64));
        }
    }
}

}  // namespace
