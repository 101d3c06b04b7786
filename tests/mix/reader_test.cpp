// SPDX-License-Identifier: GPL-3.0-or-later
// The reader against files from the test writer: valid files of every shape
// the format describes, and one damaged file for each rule.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>

#include "mix/mix_reader.h"
#include "test_mix_writer.h"

using mix::MixReport;

namespace {

MixReport read_bytes(const std::vector<std::uint8_t>& bytes)
{
    mix::MemorySource source(bytes.data(), bytes.size());
    mix::MixReadResult result = mix::mix_read(source);
    EXPECT_TRUE(result.read_ok);
    return result.report;
}

TestMovie movie(std::uint8_t sound_code, std::vector<TestFrame> frames)
{
    TestMovie m;
    m.sound_code = sound_code;
    m.frames = std::move(frames);
    return m;
}

TestMovie repeated(std::uint8_t sound_code, std::size_t count, TestFrame frame)
{
    return movie(sound_code, std::vector<TestFrame>(count, frame));
}

TestMovie mono_example()
{
    return movie(3, {{3000, 1052}});
}

TEST(MixTestWriter, MatchesTheFormatsWorkedExamples)
{
    // The writer is the tests' ground truth, so it is held to the documented bytes.
    const std::vector<TestEntry> mono = {{3000, 3}, {1052, 1}, {0, 7}, {44, 4}, {0, 5}};
    const std::vector<TestEntry> stereo = {{5000, 3}, {1052, 1}, {1052, 2}, {4000, 3},
                                           {0, 6},    {0, 7},    {1184, 4}, {0, 5}};
    EXPECT_EQ(test_mix_index(mono_example()), mono);
    EXPECT_EQ(test_mix_index(stereo_example()), stereo);
    const std::vector<std::uint8_t> file = write_test_mix(stereo_example());
    ASSERT_EQ(file.size(), 14336u);
    EXPECT_EQ(file[39], 0x83);
    EXPECT_EQ(file[40], 1);
    EXPECT_EQ(file[44], 6);
    EXPECT_EQ(write_test_mix(mono_example())[39], 0x03);
}

struct SoundCase {
    const char* what;
    TestMovie movie;
    std::size_t file_bytes;
    std::uint64_t frames, video_bytes, audio_bytes, index_entries;
    std::uint32_t header_blocks, data_blocks;
};

TEST(MixRead, SoundFilesAreValidWithTheirTotals)
{
    const SoundCase cases[] = {
        {"no frames", movie(3, {}), 2048, 0, 0, 0, 1, 1, 0},
        {"mono, one frame", mono_example(), 6144, 1, 3000, 1052, 5, 1, 2},
        {"stereo, two frames", stereo_example(), 14336, 2, 9000, 2104, 8, 1, 6},
        {"166 frames fill one header block exactly", repeated(3, 166, {1024, 1024}), 167 * 2048, 166, 166 * 1024,
         166 * 1024, 499, 1, 166},
        {"5457 frames need 33 header blocks",
         [] {
             TestMovie m = repeated(3, 5457, {0, 0});
             m.frames[0].video_bytes = 2048;
             return m;
         }(),
         34 * 2048, 5457, 2048, 0, 16372, 33, 1},
        {"a stereo chunk of 1 byte has no halves", movie(10, {{10, 8}, {7, 1}}), 4096, 2, 17, 8, 8, 1, 1},
        {"code 0 keeps its audio as channel 1", movie(0, {{100, 50}}), 4096, 1, 100, 50, 5, 1, 1},
        {"empty video chunks", movie(3, {{0, 0}, {0, 20}}), 4096, 2, 0, 20, 8, 1, 1},
        {"an unlisted code is still a valid file", movie(13, {{8, 8}}), 4096, 1, 8, 8, 5, 1, 1},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> file = write_test_mix(c.movie);
        ASSERT_EQ(file.size(), c.file_bytes);
        const MixReport report = read_bytes(file);
        EXPECT_TRUE(report.valid()) << (report.errors.empty() ? "" : report.errors[0]);
        EXPECT_TRUE(report.header_complete);
        EXPECT_EQ(report.name, "MOVIE.MIX");
        EXPECT_EQ(report.frames, c.frames);
        EXPECT_EQ(report.video_bytes, c.video_bytes);
        EXPECT_EQ(report.audio_bytes, c.audio_bytes);
        EXPECT_EQ(report.index_entries, c.index_entries);
        EXPECT_EQ(report.header_blocks, c.header_blocks);
        EXPECT_EQ(report.data_blocks, c.data_blocks);
        EXPECT_EQ(report.file_bytes, c.file_bytes);
    }
}

TEST(MixRead, NameFillingTheWholeFieldHasNoZeroByte)
{
    TestMovie m = mono_example();
    m.name = "C:\\MOVIES\\OPENING\\PART_ONE.MIX!!";  // exactly 32 bytes
    ASSERT_EQ(m.name.size(), 32u);
    const MixReport report = read_bytes(write_test_mix(m));
    EXPECT_TRUE(report.valid());
    EXPECT_EQ(report.name, m.name);
}

using Damage = std::function<void(std::vector<std::uint8_t>&)>;

struct DamageCase {
    const char* what;
    TestMovie base;
    Damage damage;
    std::vector<const char*> lines;  // each error line, in order, begins with or holds this
};

void swap_entries(std::vector<std::uint8_t>& f, std::size_t a, std::size_t b)
{
    std::swap_ranges(f.begin() + 52 + 4 * a, f.begin() + 56 + 4 * a, f.begin() + 52 + 4 * b);
}

TEST(MixRead, EachBrokenRuleGivesItsLine)
{
    // One full header block of entries, for the index that overruns its area.
    const TestMovie full_header = repeated(3, 166, {1024, 1024});
    const TestMovie filled_block = movie(3, {{2048, 0}});
    const DamageCase cases[] = {
        {"bad magic",
         stereo_example(),
         [](auto& f) { f[0] = 'm'; },
         {"bad magic: bytes 0-3 are 6D 49 58 00, not 4D 49 58 00"}},
        {"truncated by one byte",
         stereo_example(),
         [](auto& f) { f.pop_back(); },
         {"file is truncated: 14335 bytes, 1 fewer than the 14336 (2048 * (1 + 6)) its header gives"}},
        {"truncated inside the index",
         stereo_example(),
         [](auto& f) { f.resize(62); },
         {"file is truncated: 62 bytes, ending inside the index; its header gives 14336 (2048 * (1 + 6))"}},
        {"truncated inside the header",
         stereo_example(),
         [](auto& f) { f.resize(51); },
         {"file is truncated: 51 bytes, shorter than its 52-byte header"}},
        {"empty file",
         stereo_example(),
         [](auto& f) { f.clear(); },
         {"file is truncated: 0 bytes, shorter than its 52-byte header"}},
        {"one byte too many",
         stereo_example(),
         [](auto& f) { f.push_back(0); },
         {"file is 14337 bytes, 1 more than the 14336 (2048 * (1 + 6)) its header gives"}},
        {"wrong data_blocks",
         stereo_example(),
         [](auto& f) { put_u32(f, 44, 5); },
         {"data_blocks is 5, but the data's 11104 bytes need 6",
          "file is 14336 bytes, 2048 more than the 12288 (2048 * (1 + 5)) its header gives"}},
        {"header_blocks 0",
         stereo_example(),
         [](auto& f) { put_u32(f, 40, 0); },
         {"header_blocks is 0, but the header and its 8-entry index (84 bytes) need 1",
          "file is 14336 bytes, 2048 more than the 12288 (2048 * (0 + 6)) its header gives"}},
        {"header_blocks too large",
         stereo_example(),
         [](auto& f) { put_u32(f, 40, 2); },
         {"header_blocks is 2, but the header and its 8-entry index (84 bytes) need 1",
          "header area after the index is not all zero: 2048 non-zero byte(s), the first at offset 2048",
          "file is truncated: 14336 bytes, 2048 fewer than the 16384"}},
        {"entries out of order",
         stereo_example(),
         [](auto& f) { swap_entries(f, 0, 1); },
         {"index entry 0 (offset 52): MIX_AUDIO_1 where a frame's MIX_VIDEO (or MIX_PAD, MIX_END) belongs "
          "(and 2 more like it)"}},
        {"unknown kind",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 4, {0, 9});
         },
         {"index entry 4 (offset 68): kind 9 (unknown) where frame 1's MIX_AUDIO_1 or MIX_NO_AUDIO_1 belongs"}},
        {"missing MIX_END",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 7, {0, 0});
         },
         {"index has no MIX_END entry: it stops after 7 entries, at offset 80, where zero bytes begin"}},
        {"an entry after MIX_END",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 8, {5, 3});
         },
         {"header area after the index is not all zero: 2 non-zero byte(s), the first at offset 84"}},
        {"MIX_END with a size",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 7, {3, 5});
             put_entry(f, 6, {1181, 4});
         },
         {"index entry 7 (offset 80): MIX_END of size 3, must be 0"}},
        {"index runs past its header area",
         full_header,
         [](auto& f) {
             put_entry(f, 498, {0, 3});
         },
         {"index does not fit the header area: no MIX_END within 1 block(s), after 499 entries"}},
        {"non-zero pad byte",
         stereo_example(),
         [](auto& f) { f.back() = 1; },
         {"padding after the data is not all zero: 1 non-zero byte(s), the first at offset 14335"}},
        {"non-zero byte 36", stereo_example(), [](auto& f) { f[36] = 1; }, {"reserved byte 36 is 0x01, must be 0"}},
        {"non-zero bytes 48-51",
         stereo_example(),
         [](auto& f) { f[50] = 7; },
         {"reserved bytes 48-51 are 00 00 07 00, must be 0"}},
        {"sound mode with bits 3 to 6",
         stereo_example(),
         [](auto& f) { f[39] = 0x8B; },
         {"sound mode byte 39 is 0x8B: its bits 3 to 6 must be 0"}},
        {"bytes after the name's end",
         stereo_example(),
         [](auto& f) { f[24] = 'x'; },
         {"name field has a non-zero byte at offset 24, after the name's end"}},
        {"MIX_PAD where the data fills its blocks",
         filled_block,
         [](auto& f) {
             put_entry(f, 3, {100, 4});
             put_entry(f, 4, {0, 5});
         },
         {"MIX_PAD of 100 bytes, but the data's 2048 bytes fill whole blocks"}},
        {"MIX_PAD missing",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 6, {0, 5});
             put_entry(f, 7, {0, 0});
         },
         {"no MIX_PAD entry, but the data's 11104 bytes leave 1184 bytes of their last block to pad"}},
        {"MIX_PAD of the wrong size",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 6, {1000, 4});
         },
         {"MIX_PAD of 1000 bytes, but the data's 11104 bytes leave 1184 bytes of their last block to pad"}},
        {"MIX_PAD not right before MIX_END",
         stereo_example(),
         [](auto& f) {
             swap_entries(f, 6, 5);
             swap_entries(f, 5, 4);
             swap_entries(f, 4, 3);
         },
         {"index entry 4 (offset 68): MIX_VIDEO follows MIX_PAD, which must come right before MIX_END"}},
        {"MIX_AUDIO_2 in a mono file",
         stereo_example(),
         [](auto& f) { f[39] = 0x03; },
         {"index entry 2 (offset 60): MIX_AUDIO_2 in a mono file (bit 7 of byte 39 is clear)"}},
        {"stereo channels of different sizes",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 1, {1051, 1});
             put_entry(f, 2, {1053, 2});
         },
         {"frame 0 (index entries 1 and 2): MIX_AUDIO_1 of 1051 bytes but MIX_AUDIO_2 of 1053 bytes"}},
        {"stereo channels of odd halves",
         movie(10, {{10, 6}, {7, 7}}),
         [](auto&) {},
         {"frame 0 (index entries 1 and 2): stereo channels of 3 bytes each; a stereo chunk is whole 4-byte groups, "
          "so each half is even: an odd half lost a byte of its chunk and cannot be joined back into it (and 1 more "
          "like it)"}},
        {"stereo frame with one channel",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 1, {2104, 1});
             put_entry(f, 2, {0, 7});
         },
         {"frame 0 (index entries 1 and 2): MIX_AUDIO_1 of 2104 bytes but MIX_NO_AUDIO_2"}},
        {"MIX_NO_AUDIO_1 with a size",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 4, {5, 6});
             put_entry(f, 6, {1179, 4});
         },
         {"index entry 4 (offset 68): MIX_NO_AUDIO_1 of size 5, must be 0"}},
        {"audio entries of size 0",
         stereo_example(),
         [](auto& f) {
             put_entry(f, 0, {7104, 3});
             put_entry(f, 1, {0, 1});
             put_entry(f, 2, {0, 2});
         },
         {"index entry 1 (offset 56): MIX_AUDIO_1 of size 0; an audio entry stands for 1 or more bytes "
          "(and 1 more like it)"}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file = write_test_mix(c.base);
        c.damage(file);
        const MixReport report = read_bytes(file);
        ASSERT_EQ(report.errors.size(), c.lines.size()) << (report.errors.empty() ? "" : report.errors[0]);
        for (std::size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_NE(report.errors[i].find(c.lines[i]), std::string::npos) << report.errors[i];
        }
    }
}

// Delivers the bytes a few at a time, then fails or ends.
class TricklingSource : public mix::ByteSource {
public:
    TricklingSource(const std::vector<std::uint8_t>& bytes, std::size_t fail_at) : bytes_(bytes), fail_at_(fail_at) {}
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override
    {
        if (position_ >= fail_at_) {
            errno = EIO;
            return -1;
        }
        std::size_t count = std::min({capacity, std::size_t{3}, bytes_.size() - position_, fail_at_ - position_});
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t fail_at_;
    std::size_t position_ = 0;
};

TEST(MixRead, ShortReadsGiveTheSameReport)
{
    std::vector<std::uint8_t> file = write_test_mix(stereo_example());
    file.back() = 9;
    TricklingSource source(file, SIZE_MAX);
    const mix::MixReadResult result = mix::mix_read(source);
    ASSERT_TRUE(result.read_ok);
    EXPECT_EQ(result.report.errors, read_bytes(file).errors);
    EXPECT_EQ(result.report.file_bytes, file.size());
}

TEST(MixRead, AFailedReadIsAFailureNotADamagedFile)
{
    const std::vector<std::uint8_t> file = write_test_mix(stereo_example());
    for (std::size_t fail_at : {std::size_t{0}, std::size_t{30}, std::size_t{70}, std::size_t{9000}}) {
        SCOPED_TRACE(fail_at);
        TricklingSource source(file, fail_at);
        const mix::MixReadResult result = mix::mix_read(source);
        EXPECT_FALSE(result.read_ok);
        EXPECT_EQ(result.read_errno, EIO);
    }
}

// A source without an end, like a pipe from /dev/zero: the file's bytes,
// then zero bytes for ever. Counts what it was asked for.
class EndlessSource : public mix::ByteSource {
public:
    explicit EndlessSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override
    {
        for (std::size_t i = 0; i < capacity; i++) {
            buffer[i] = delivered < bytes_.size() ? bytes_[delivered] : 0;
            delivered++;
        }
        return static_cast<std::ptrdiff_t>(capacity);
    }
    std::uint64_t delivered = 0;

private:
    const std::vector<std::uint8_t>& bytes_;
};

TEST(MixRead, ReadsNoFurtherThanTheHeaderSays)
{
    const std::vector<std::uint8_t> file = write_test_mix(stereo_example());
    const std::vector<std::uint8_t> nothing;
    const struct {
        const std::vector<std::uint8_t>& start;
        std::uint64_t read;  // the file's length by its header, and the one byte that shows it goes on
        const char* line;
    } cases[] = {
        {file, file.size() + 1,
         "file goes on past its first 14336 bytes, where reading stopped; its header gives "
         "14336 (2048 * (1 + 6))"},
        // All zero bytes: a header of 0 blocks, an index read in the one block
        // every file has.
        {nothing, 2048 + 1, "file goes on past its first 2048 bytes, where reading stopped; its header gives 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EndlessSource source(c.start);
        const mix::MixReadResult result = mix::mix_read(source);
        ASSERT_TRUE(result.read_ok);
        EXPECT_EQ(source.delivered, c.read);
        EXPECT_FALSE(result.report.file_bytes_exact);
        EXPECT_EQ(result.report.file_bytes, c.read - 1);
        ASSERT_FALSE(result.report.errors.empty());
        EXPECT_EQ(result.report.errors.back().rfind(c.line, 0), 0u) << result.report.errors.back();
    }
}

TEST(MixRead, SeedCorpusFilesAreValid)
{
    // The fuzzer's seeds must stay valid files, or the fuzzer starts from noise.
    DIR* dir = opendir(MIXINFO_CORPUS_DIR);
    ASSERT_NE(dir, nullptr) << MIXINFO_CORPUS_DIR << ": " << std::strerror(errno);
    int files = 0;
    while (dirent* item = readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue;
        }
        const std::string path = std::string(MIXINFO_CORPUS_DIR) + "/" + item->d_name;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(path);
        EXPECT_TRUE(read_bytes(bytes).valid());
        files++;
    }
    closedir(dir);
    EXPECT_GT(files, 0);
}

}  // namespace
