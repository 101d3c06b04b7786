// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/options.h"

#include "base/decimal.h"

const char MIXDECODE_USAGE[] = "usage: mixdecode [options] MOVIE.MIX\n";

const char MIXDECODE_HELP[] = "usage: mixdecode [options] MOVIE.MIX\n"
                              "Decodes a MIX file written by tammix into video, sound and pictures.\n"
                              "\n"
                              "  --y4m=FILE            every frame as YUV4MPEG2 (4:2:0, C420jpeg, full range);\n"
                              "                        FILE '-' is standard output\n"
                              "  --wav=FILE            the sound as 16-bit PCM WAV, mono or stereo as the\n"
                              "                        header says; FILE '-' is standard output\n"
                              "  --png=DIR             one RGB PNG per frame: DIR/FRAME00001.PNG ...\n"
                              "  --sheet=FILE          a PNG contact sheet: every Nth frame in a grid, each\n"
                              "                        labelled with its frame number and time\n"
                              "  --frames=A-B          only frames A to B (from 1), for every output\n"
                              "  --fps=N               the Y4M's frame rate and the sheet's times at N\n"
                              "                        frames a second (1-255), not the header's\n"
                              "  --null-colour=Y,U,V   the colour of skipped macroblocks, 0-255 each\n"
                              "                        (default 0,128,128: black)\n"
                              "  --adpcm-1522          decode the sound with the model of the faulty\n"
                              "                        official encoder (last step 1522, half range)\n"
                              "  --threads=N           decode on N threads (default 1); the output is the\n"
                              "                        same whatever N\n"
                              "  --help                print this help and exit\n"
                              "  --version             print the version and exit\n"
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

}  // namespace

ParseOutcome parse_options(int argc, char** argv, Options& o, std::string& why)
{
    bool options_ended = false;
    bool have_input = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            if (have_input) {
                why = "more than one MIX file given";
                return ParseOutcome::error;
            }
            o.input = arg;
            have_input = true;
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help")
            return ParseOutcome::help;
        if (arg == "--version")
            return ParseOutcome::version;
        if (arg == "--adpcm-1522") {
            o.codec1522 = true;
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        std::string* file = name == "--y4m"     ? &o.y4m
                            : name == "--wav"   ? &o.wav
                            : name == "--png"   ? &o.png_dir
                            : name == "--sheet" ? &o.sheet
                                                : nullptr;
        if (file) {
            if (value.empty()) {
                why = name + " needs a name: " + name + "=FILE";
                return ParseOutcome::error;
            }
            *file = value;
        } else if (name == "--frames") {
            if (!parse_frames(value, o)) {
                why = "--frames needs A-B, two frame numbers from 1 with A <= B, not '" + value + "'";
                return ParseOutcome::error;
            }
        } else if (name == "--fps") {
            unsigned long fps;
            if (!parse_number(value, 255, fps) || fps == 0) {
                why = "--fps needs a whole number of frames a second from 1 to 255, not '" + value + "'";
                return ParseOutcome::error;
            }
            o.fps = static_cast<unsigned>(fps);
        } else if (name == "--threads") {
            unsigned long threads;
            if (!parse_number(value, 256, threads) || threads == 0) {
                why = "--threads needs a thread count from 1 to 256, not '" + value + "'";
                return ParseOutcome::error;
            }
            o.threads = static_cast<unsigned>(threads);
        } else if (name == "--null-colour") {
            if (!parse_colour(value, o)) {
                why = "--null-colour needs Y,U,V, three numbers from 0 to 255, not '" + value + "'";
                return ParseOutcome::error;
            }
        } else {
            why = "unknown option '" + arg + "'";
            return ParseOutcome::error;
        }
    }
    if (!have_input) {
        why = "no MIX file given";
        return ParseOutcome::error;
    }
    if (o.y4m == "-" && o.wav == "-") {
        why = "--y4m and --wav cannot both go to standard output";
        return ParseOutcome::error;
    }
    if (o.png_dir == "-" || o.sheet == "-") {
        why = "PNG output needs a file or folder name, not '-'";
        return ParseOutcome::error;
    }
    return ParseOutcome::run;
}
