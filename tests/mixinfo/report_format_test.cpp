// SPDX-License-Identifier: GPL-3.0-or-later
// The two forms of the report: what a person reads and what a program parses.

#include <gtest/gtest.h>

#include "json_check.h"
#include "mix/mix_reader.h"
#include "mix/movie_lengths.h"
#include "mixinfo/report_format.h"
#include "test_mix_writer.h"

namespace {

mix::MixReport read_movie(const TestMovie& movie, std::size_t keep_bytes = SIZE_MAX)
{
    std::vector<std::uint8_t> file = write_test_mix(movie);
    if (keep_bytes < file.size()) {
        file.resize(keep_bytes);
    }
    mix::MemorySource source(file.data(), file.size());
    return mix::mix_read(source).report;
}

TEST(Duration, TwoDecimalsRoundedHalfUp)
{
    EXPECT_EQ(mixinfo::format_duration(2, 15), "0.13");
    EXPECT_EQ(mixinfo::format_duration(1, 8), "0.13");  // 0.125
    EXPECT_EQ(mixinfo::format_duration(1, 3), "0.33");
    EXPECT_EQ(mixinfo::format_duration(0, 15), "0.00");
    EXPECT_EQ(mixinfo::format_duration(5457, 30), "181.90");
    EXPECT_EQ(mixinfo::format_duration(4000000000u, 255), "15686274.51");
    EXPECT_EQ(mixinfo::format_duration(100, 0), "");
}

TEST(TextReport, ShowsEveryField)
{
    EXPECT_EQ(mixinfo::format_report_text(read_movie(stereo_example())),
              "name:           \"MOVIE.MIX\"\n"
              "rainbow blocks: 4\n"
              "fps:            15\n"
              "sound mode:     0x83 (code 11: 15780 Hz stereo)\n"
              "frames:         2\n"
              "video bytes:    9000\n"
              "audio bytes:    2104\n"
              "duration:       0.13 s\n"
              "sound length:   0.13 s\n"
              "header blocks:  1\n"
              "data blocks:    6\n"
              "file bytes:     14336\n"
              "status:         valid\n");
}

TEST(TextReport, UnknownWhereTheHeaderIsMissingOrFpsIsZero)
{
    const std::string short_file = mixinfo::format_report_text(read_movie(stereo_example(), 40));
    EXPECT_NE(short_file.find("name:           unknown\n"), std::string::npos) << short_file;
    EXPECT_NE(short_file.find("sound mode:     unknown\n"), std::string::npos);
    EXPECT_NE(short_file.find("duration:       unknown\n"), std::string::npos);
    EXPECT_NE(short_file.find("file bytes:     40\n"), std::string::npos);
    EXPECT_NE(short_file.find("status:         damaged, 1 broken rule\n"), std::string::npos);

    TestMovie no_fps = stereo_example();
    no_fps.fps = 0;
    EXPECT_NE(mixinfo::format_report_text(read_movie(no_fps)).find("duration:       unknown\n"), std::string::npos);
}

TEST(TextReport, NameBytesAreEscaped)
{
    TestMovie m = stereo_example();
    m.name = std::string("A\"\\\x1B[2J\xE9", 9);
    EXPECT_NE(mixinfo::format_report_text(read_movie(m)).find("name:           \"A\\\"\\\\\\x1B[2J\\xE9\"\n"),
              std::string::npos);
}

JsonValue parse_or_fail(const std::string& text)
{
    JsonValue value;
    std::string error;
    EXPECT_TRUE(parse_json(text, value, error)) << error << "\n" << text;
    return value;
}

TEST(JsonReport, ParsesWithEveryField)
{
    TestMovie m = stereo_example();
    // A quote, a backslash, a control byte, an é in UTF-8, a byte that is no UTF-8.
    m.name = std::string("A\"\\\x01\xC3\xA9\xE9/", 8);
    const std::string text = mixinfo::format_report_json(read_movie(m));
    EXPECT_NE(text.find("\"name\": \"A\\\"\\\\\\u0001\xC3\xA9\xEF\xBF\xBD/\""), std::string::npos) << text;
    const JsonValue json = parse_or_fail(text);
    ASSERT_EQ(json.type, JsonValue::OBJECT);
    const std::vector<std::string> keys = {"format_version",
                                           "name",
                                           "rainbow_blocks",
                                           "fps",
                                           "sound_mode",
                                           "rate",
                                           "channels",
                                           "frames",
                                           "video_bytes",
                                           "audio_bytes",
                                           "duration_seconds",
                                           "sound_length_seconds",
                                           "lengths_differ",
                                           "agreeing_fps",
                                           "frames_without_video",
                                           "first_frame_without_video",
                                           "header_blocks",
                                           "data_blocks",
                                           "file_bytes",
                                           "valid",
                                           "errors"};
    EXPECT_EQ(json.member_order, keys);
    EXPECT_EQ(json.members.at("format_version").text, "1");
    EXPECT_EQ(json.members.at("name").text, std::string("A\"\\\x01\xC3\xA9\xEF\xBF\xBD/"));
    EXPECT_EQ(json.members.at("sound_mode").text, "131");
    EXPECT_EQ(json.members.at("rate").text, "15780");
    EXPECT_EQ(json.members.at("channels").text, "2");
    EXPECT_EQ(json.members.at("frames").text, "2");
    EXPECT_EQ(json.members.at("duration_seconds").text, "0.13");
    EXPECT_EQ(json.members.at("sound_length_seconds").text, "0.13");
    EXPECT_FALSE(json.members.at("lengths_differ").boolean);
    EXPECT_EQ(json.members.at("agreeing_fps").text, "15");
    EXPECT_EQ(json.members.at("frames_without_video").text, "0");
    EXPECT_EQ(json.members.at("first_frame_without_video").type, JsonValue::NUL);
    EXPECT_EQ(json.members.at("valid").type, JsonValue::BOOLEAN);
    EXPECT_TRUE(json.members.at("valid").boolean);
    EXPECT_EQ(json.members.at("errors").type, JsonValue::ARRAY);
    EXPECT_TRUE(json.members.at("errors").items.empty());
}

TEST(JsonReport, DamagedFileHasNullsAndItsErrors)
{
    const JsonValue truncated = parse_or_fail(mixinfo::format_report_json(read_movie(stereo_example(), 40)));
    for (const char* key : {"name", "fps", "sound_mode", "rate", "channels", "duration_seconds", "header_blocks"}) {
        EXPECT_EQ(truncated.members.at(key).type, JsonValue::NUL) << key;
    }
    EXPECT_FALSE(truncated.members.at("valid").boolean);
    ASSERT_EQ(truncated.members.at("errors").items.size(), 1u);
    EXPECT_EQ(truncated.members.at("errors").items[0].text,
              "file is truncated: 40 bytes, shorter than its 52-byte header");

    TestMovie odd = stereo_example();
    odd.sound_code = 13;  // unlisted: the rate is unknown, the layout still stereo
    odd.fps = 0;
    const JsonValue unknown_rate = parse_or_fail(mixinfo::format_report_json(read_movie(odd, 14000)));
    EXPECT_EQ(unknown_rate.members.at("rate").type, JsonValue::NUL);
    EXPECT_EQ(unknown_rate.members.at("channels").text, "2");
    EXPECT_EQ(unknown_rate.members.at("duration_seconds").type, JsonValue::NUL);
    EXPECT_EQ(unknown_rate.members.at("errors").items.size(), 1u);
}

TestMovie movie_of(std::uint8_t sound_code, std::uint8_t fps, int frames, std::uint16_t audio_bytes)
{
    TestMovie m;
    m.sound_code = sound_code;
    m.fps = fps;
    for (int i = 0; i < frames; i++) {
        m.frames.push_back({1000, audio_bytes});
    }
    return m;
}

// The line of a report that begins with label, or "" when there is none.
std::string line_of(const std::string& report, const std::string& label)
{
    const std::size_t at = report.find("\n" + label);
    return at == std::string::npos ? "" : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

TEST(TextReport, SoundLengthAndWhetherThePicturesAgree)
{
    // 4-bit ADPCM: two samples a byte of each channel, so a mono chunk lasts
    // twice as long as a stereo one of the same size. Code 3 and 11 play at
    // the chip's 15734 Hz.
    const struct {
        TestMovie movie;
        const char* sound;
        const char* differ;  // "" when no such line
    } cases[] = {
        {movie_of(3, 30, 300, 526), "sound length:   20.06 s",
         "lengths differ: sound 10.06 s longer than the pictures; at 15 fps they agree"},
        {movie_of(11, 30, 300, 526), "sound length:   10.03 s", ""},
        {movie_of(3, 15, 300, 526), "sound length:   20.06 s", ""},
        {movie_of(11, 15, 300, 526), "sound length:   10.03 s",
         "lengths differ: sound 9.97 s shorter than the pictures; at 30 fps they agree"},
        // Long enough for 15734 Hz against 15 fps to drift past a frame,
        // yet 15 is the nearest whole rate: no rate is named as the mend.
        {movie_of(3, 15, 1200, 526), "sound length:   80.23 s",
         "lengths differ: sound 0.23 s longer than the pictures; no whole frame rate brings them closer"},
        {movie_of(0, 15, 30, 0), "sound length:   no sound", ""},
        {movie_of(13, 15, 30, 526), "sound length:   unknown", ""},
        {movie_of(3, 0, 30, 526), "sound length:   2.01 s", ""},
    };
    for (const auto& c : cases) {
        const std::string text = mixinfo::format_report_text(read_movie(c.movie));
        SCOPED_TRACE(text);
        EXPECT_EQ(line_of(text, "sound length:"), c.sound);
        EXPECT_EQ(line_of(text, "lengths differ:"), c.differ);
        EXPECT_NE(text.find("\nduration:       "), std::string::npos);
    }
}

TEST(Report, FramesWithoutVideoAreCountedNotBroken)
{
    TestMovie m = movie_of(3, 15, 5, 526);
    m.frames[2].video_bytes = 0;
    m.frames[4].video_bytes = 0;
    const mix::MixReport report = read_movie(m);
    EXPECT_TRUE(report.valid()) << report.errors.front();
    const std::string text = mixinfo::format_report_text(report);
    EXPECT_EQ(line_of(text, "without video:"), "without video:  2 frames, from frame 2") << text;
    const JsonValue json = parse_or_fail(mixinfo::format_report_json(report));
    EXPECT_EQ(json.members.at("frames_without_video").text, "2");
    EXPECT_EQ(json.members.at("first_frame_without_video").text, "2");
    EXPECT_EQ(line_of(mixinfo::format_report_text(read_movie(movie_of(3, 15, 5, 526))), "without video:"), "");
}

TEST(Report, MoreStripsThanAPictureHasAreTold)
{
    // Every rule holds (tammix writes the count of its first chunk), but no
    // picture is that high.
    for (const int strips : {30, 31, 255}) {
        SCOPED_TRACE(strips);
        TestMovie m = movie_of(3, 15, 2, 526);
        m.rainbow_blocks = static_cast<std::uint8_t>(strips);
        const mix::MixReport report = read_movie(m);
        EXPECT_TRUE(report.valid());
        EXPECT_EQ(line_of(mixinfo::format_report_text(report), "too high:"),
                  strips <= 30 ? ""
                               : "too high:       " + std::to_string(16 * strips) +
                                     " lines; a picture has at most 30 strips (480 lines)");
    }
}

TEST(JsonCheck, RejectsWhatIsNotJson)
{
    JsonValue value;
    std::string error;
    for (const char* bad : {"{\"a\": 1,}", "{\"a\" 1}", "[01]", "\"\x01\"", "{} x", "\"\\x41\"", "{\"a\":1,\"a\":2}"}) {
        EXPECT_FALSE(parse_json(bad, value, error)) << bad;
    }
}

}  // namespace
