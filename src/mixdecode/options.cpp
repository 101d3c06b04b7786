// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/options.h"

#include "base/decimal.h"
#include "base/version.h"
#include "mixdecode/video_file.h"

const char MIXDECODE_HELP[] = "usage: mixdecode [options] MOVIE.MIX\n"
                              "Decodes a MIX file written by tammix into video, sound and pictures.\n"
                              "\n"
                              "  --y4m=FILE            every frame as YUV4MPEG2 (4:2:0, C420jpeg, full range);\n"
                              "                        FILE '-' is standard output\n"
                              "  --wav=FILE            the sound as 16-bit PCM WAV, mono or stereo as the\n"
                              "                        header says; FILE '-' is standard output\n"
                              "  --video=FILE          pictures and sound in one file, by its extension:\n"
                              "                        .mkv lossless (FFV1 and FLAC, the Y4M's pixels and\n"
                              "                        the WAV's samples), .mp4 for watching (H.264 and\n"
                              "                        AAC); FILE '-' is Matroska on standard output\n"
                              "  --png=DIR             one RGB PNG per frame: DIR/FRAME00001.PNG ...\n"
                              "  --sheet=FILE          a PNG contact sheet: every Nth frame in a grid, each\n"
                              "                        labelled with its frame number and time, under a\n"
                              "                        title: the file's name, then its frames, frame\n"
                              "                        rate, sound and length\n"
                              "  --title=TEXT          the sheet's title begins with TEXT, not the name\n"
                              "  --frames=A-B          only frames A to B (from 1), for every output\n"
                              "  --fps=N               the Y4M's frame rate and the sheet's times at N\n"
                              "                        frames a second (1-255), not the header's\n"
                              "  --null-colour=Y,U,V   the colour of skipped macroblocks, 0-255 each\n"
                              "                        (default 0,128,128: black)\n"
                              "  --adpcm-1522          decode the sound with the model of the faulty\n"
                              "                        official encoder (last step 1522, half range)\n"
                              "  --threads=N           decode on N threads (default 1); the output is the\n"
                              "                        same whatever N\n"
                              "  -h, --help            print this help and exit\n"
                              "  -V, --version         print the version and exit\n"
                              "\n"
                              "With no output named the movie is decoded and only checked.\n"
                              "Damaged frames are reported on standard error, one line each.\n"
                              "When the sound and the pictures differ in length by more than a frame,\n"
                              "standard error says so, with the frame rate at which they agree.\n"
                              "Exit status: 0 when everything decoded; 1 when a frame or a sound piece\n"
                              "was damaged, the file is refused, an output cannot be written, or the\n"
                              "command line is wrong.\n";

namespace {

bool parse_number(const std::string& text, unsigned long max, unsigned long& value)
{
    return read_whole_number(text.c_str(), max, &value);
}

bool parse_frames(const std::string& text, Options& o)
{
    const size_t dash = text.find('-');
    if (dash == std::string::npos)
        return false;
    unsigned long a, b;
    if (!parse_number(text.substr(0, dash), 0xFFFFFFFFul, a) || !parse_number(text.substr(dash + 1), 0xFFFFFFFFul, b))
        return false;
    if (a < 1 || b < a)
        return false;
    o.frames_given = true;
    o.first = static_cast<uint32_t>(a);
    o.last = static_cast<uint32_t>(b);
    return true;
}

bool parse_colour(const std::string& text, Options& o)
{
    unsigned long yuv[3];
    if (!read_number_list(text.c_str(), static_cast<unsigned long>(255), yuv, 3))
        return false;
    o.null_y = static_cast<uint8_t>(yuv[0]);
    o.null_u = static_cast<uint8_t>(yuv[1]);
    o.null_v = static_cast<uint8_t>(yuv[2]);
    return true;
}

enum DecodeOption { Y4M, WAV, VIDEO, PNG, SHEET, TITLE, FRAMES, FPS, THREADS, NULL_COLOUR, ADPCM_1522 };

const OptionSpec OPTIONS[] = {
    {"y4m", "FILE", Y4M},
    {"wav", "FILE", WAV},
    {"video", "FILE", VIDEO},
    {"png", "DIR", PNG},
    {"sheet", "FILE", SHEET},
    {"title", "TEXT", TITLE},
    {"frames", "A-B", FRAMES},
    {"fps", "N", FPS},
    {"threads", "N", THREADS},
    {"null-colour", "Y,U,V", NULL_COLOUR},
    {"adpcm-1522", nullptr, ADPCM_1522},
    {nullptr, nullptr, 0},
};

// One option into o: an empty answer, or why its value is refused.
std::string take_option(Options& o, int id, const std::string& value)
{
    std::string* file = id == Y4M     ? &o.y4m
                        : id == WAV   ? &o.wav
                        : id == VIDEO ? &o.video
                        : id == PNG   ? &o.png_dir
                        : id == SHEET ? &o.sheet
                                      : nullptr;
    const std::string name = id == Y4M     ? "--y4m"
                             : id == WAV   ? "--wav"
                             : id == VIDEO ? "--video"
                             : id == PNG   ? "--png"
                                           : "--sheet";
    if (file) {
        if (value.empty())
            return name + " needs a name: " + name + "=FILE";
        if (id == VIDEO && video_container_of(value) == VideoContainer::none)
            return "--video needs a name ending in .mkv or .mp4, or '-' for Matroska on standard output, not '" +
                   value + "'";
        *file = value;
    } else if (id == TITLE) {
        if (value.empty())
            return "--title needs a text: --title=TEXT";
        o.title = value;
    } else if (id == FRAMES) {
        if (!parse_frames(value, o))
            return "--frames needs A-B, two frame numbers from 1 with A <= B, not '" + value + "'";
    } else if (id == FPS) {
        unsigned long fps;
        if (!parse_number(value, 255, fps) || fps == 0)
            return "--fps needs a whole number of frames a second from 1 to 255, not '" + value + "'";
        o.fps = static_cast<unsigned>(fps);
    } else if (id == THREADS) {
        unsigned long threads;
        if (!parse_number(value, 256, threads) || threads == 0)
            return "--threads needs a thread count from 1 to 256, not '" + value + "'";
        o.threads = static_cast<unsigned>(threads);
    } else if (id == NULL_COLOUR) {
        if (!parse_colour(value, o))
            return "--null-colour needs Y,U,V, three numbers from 0 to 255, not '" + value + "'";
    } else {
        o.codec1522 = true;
    }
    return "";
}

}  // namespace

CommandLineEnd read_options(int argc, char** argv, Options& o)
{
    const CommandLineForm form = {
        "mixdecode", "mixdecode (tammix) " TAMMIX_VERSION, OPTIONS, OptionOrder::anywhere, MIXDECODE_HELP, nullptr};
    std::vector<const char*> files;
    const CommandLineEnd end = read_command_line(
        argc, argv, form, [&](int id, const char* value) { return take_option(o, id, value ? value : ""); }, &files);
    if (!end.run)
        return end;
    if (files.size() != 1)
        return usage_error("mixdecode", files.empty() ? "no MIX file given" : "more than one MIX file given");
    o.input = files[0];
    const int to_stdout = (o.y4m == "-") + (o.wav == "-") + (o.video == "-");
    if (to_stdout > 1)
        return usage_error("mixdecode", o.video != "-" ? "--y4m and --wav cannot both go to standard output"
                                        : o.y4m == "-" ? "--y4m and --video cannot both go to standard output"
                                                       : "--wav and --video cannot both go to standard output");
    if (!o.title.empty() && o.sheet.empty())
        return usage_error("mixdecode", "--title is the contact sheet's: it needs --sheet=FILE");
    if (o.png_dir == "-" || o.sheet == "-")
        return usage_error("mixdecode", "PNG output needs a file or folder name, not '-'");
    return end;
}
