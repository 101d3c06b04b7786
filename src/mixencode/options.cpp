// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/options.h"

#include <vector>

#include "base/decimal.h"

const char MIXENCODE_USAGE[] = "usage: mixencode [options] INPUT NEW.MIX\n";

const char MIXENCODE_HELP[] = "usage: mixencode [options] INPUT NEW.MIX\n"
                              "Encodes pictures and sound (any file FFmpeg reads; INPUT '-' is standard\n"
                              "input) into a MIX file of RAINBOW pictures and ADPCM sound.\n"
                              "\n"
                              "  --like=ORIG.MIX       frame count, height, frame rate and sound mode of the\n"
                              "                        original; its stream's whole sectors are the budget and\n"
                              "                        its pace is kept (--pace=ORIG.MIX)\n"
                              "  --sound-from=ORIG.MIX the original's sound chunks, unchanged, frame by frame\n"
                              "  --audio=FILE          the sound from FILE instead of INPUT\n"
                              "  --size=BYTES          the most bytes the stream may take (frame records:\n"
                              "                        4 + video + sound bytes each)\n"
                              "  --pace=ORIG.MIX       for every frame, the stream up to its end takes no more\n"
                              "                        bytes than the original's up to the same frame\n"
                              "  --max-rate=BYTES      no run of fps frames takes more than BYTES\n"
                              "  --scale=Q             one quantiser scale, 0 (finest) to 15, for every strip\n"
                              "                        instead of a budget (the limits are still checked)\n"
                              "  --fps=N               frames a second, 1-255 (without --like; default the\n"
                              "                        input's, rounded)\n"
                              "  --height=H            picture height, a multiple of 16 up to 480 (without\n"
                              "                        --like; default the input's when it is one, else 240)\n"
                              "  --sound=none|mono|stereo\n"
                              "  --rate-code=1..4      the sound chip's rate: 3,934, 7,867, 15,734 or 31,469 Hz\n"
                              "                        (without --like; defaults mono and 3)\n"
                              "  --null-colour=Y,U,V   send macroblocks of this colour as null runs, for a\n"
                              "                        player that shows null runs in it\n"
                              "  --threads=N           encode on N threads (default 1)\n"
                              "  --help                print this help and exit\n"
                              "  --version             print the version and exit\n"
                              "\n"
                              "Without a limit or --scale, every strip is encoded at scale 4.\n"
                              "Exit status: 0 when NEW.MIX is written; 1 when it cannot be (standard error\n"
                              "says why, and nothing is left under its name).\n";

namespace {

bool parse_number(const std::string& text, uint64_t max, uint64_t& value)
{
    return read_whole_number(text.c_str(), max, &value);
}

bool parse_colour(const std::string& text, Options& o)
{
    uint64_t yuv[3];
    if (!read_number_list(text.c_str(), static_cast<uint64_t>(255), yuv, 3))
        return false;
    o.null_y = static_cast<uint8_t>(yuv[0]);
    o.null_u = static_cast<uint8_t>(yuv[1]);
    o.null_v = static_cast<uint8_t>(yuv[2]);
    o.null_given = true;
    return true;
}

struct NumberOption {
    const char* name;
    uint64_t low, high;
    const char* what;
};

// Checks the rules between options, once all are read.
bool consistent(const Options& o, std::string& why)
{
    if (!o.like.empty() && (o.fps || o.height || o.rate_code || o.sound != SoundChoice::unset)) {
        why = "--fps, --height, --sound and --rate-code are the original's with --like";
        return false;
    }
    if (o.height % 16 != 0) {
        why = "--height needs a multiple of 16 from 16 to 480";
        return false;
    }
    if (!o.sound_from.empty() && !o.audio.empty()) {
        why = "--sound-from and --audio both name the sound: give one";
        return false;
    }
    if (!o.sound_from.empty() && o.like.empty() && o.sound != SoundChoice::unset) {
        why = "with --sound-from the sound mode is the original's";
        return false;
    }
    if (o.sound == SoundChoice::none && (!o.audio.empty() || !o.sound_from.empty())) {
        why = "--sound=none takes no sound from --audio or --sound-from";
        return false;
    }
    if (o.output == "-") {
        why = "NEW.MIX cannot be standard output: it is written under a temporary name and renamed";
        return false;
    }
    return true;
}

}  // namespace

ParseOutcome parse_options(int argc, char** argv, Options& o, std::string& why)
{
    bool options_ended = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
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
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        std::string* file = name == "--like"         ? &o.like
                            : name == "--sound-from" ? &o.sound_from
                            : name == "--audio"      ? &o.audio
                            : name == "--pace"       ? &o.pace
                                                     : nullptr;
        static const NumberOption numbers[] = {
            {"--size", 1, 0xFFFFFFFFFFull, "a number of bytes from 1"},
            {"--max-rate", 1, 0xFFFFFFFFFFull, "a number of bytes from 1"},
            {"--scale", 0, 15, "a scale from 0 to 15"},
            {"--fps", 1, 255, "a frame rate from 1 to 255"},
            {"--height", 16, 480, "a multiple of 16 from 16 to 480"},
            {"--rate-code", 1, 4, "a rate code from 1 to 4"},
            {"--threads", 1, 256, "a thread count from 1 to 256"},
        };
        const NumberOption* number = nullptr;
        for (const NumberOption& n : numbers)
            if (name == n.name)
                number = &n;
        if (file) {
            if (value.empty()) {
                why = name + " needs a file: " + name + "=FILE";
                return ParseOutcome::error;
            }
            *file = value;
        } else if (number) {
            uint64_t v;
            if (!parse_number(value, number->high, v) || v < number->low) {
                why = name + " needs " + number->what + ", not '" + value + "'";
                return ParseOutcome::error;
            }
            if (name == "--size") {
                o.size_given = true;
                o.size = v;
            } else if (name == "--max-rate") {
                o.max_rate_given = true;
                o.max_rate = v;
            } else if (name == "--scale") {
                o.scale = static_cast<int>(v);
            } else if (name == "--fps") {
                o.fps = static_cast<unsigned>(v);
            } else if (name == "--height") {
                o.height = static_cast<unsigned>(v);
            } else if (name == "--rate-code") {
                o.rate_code = static_cast<unsigned>(v);
            } else {
                o.threads = static_cast<unsigned>(v);
            }
        } else if (name == "--sound") {
            o.sound = value == "none"     ? SoundChoice::none
                      : value == "mono"   ? SoundChoice::mono
                      : value == "stereo" ? SoundChoice::stereo
                                          : SoundChoice::unset;
            if (o.sound == SoundChoice::unset) {
                why = "--sound needs none, mono or stereo, not '" + value + "'";
                return ParseOutcome::error;
            }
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
    if (positional.size() != 2) {
        why = positional.size() < 2 ? "give INPUT and NEW.MIX" : "more than INPUT and NEW.MIX given";
        return ParseOutcome::error;
    }
    o.input = positional[0];
    o.output = positional[1];
    if (!consistent(o, why))
        return ParseOutcome::error;
    return ParseOutcome::run;
}
