// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/options.h"

#include <vector>

#include "base/decimal.h"
#include "base/version.h"

// Turns mixencode's arguments into an Options, or into a printed reason to stop. read_options
// hands the option table to read_command_line, which calls back into take_option with an option's
// id and value; that checks the value by itself and stores it. Once the two file names are in
// place too, consistent checks the rules that involve several options, so these don't depend on
// the order of the arguments. Refusals travel as text: an empty string from take_option means
// accepted, and consistent fills why.
const char MIXENCODE_HELP[] = "usage: mixencode [options] INPUT NEW.MIX\n"
                              "Encodes pictures and sound (any file FFmpeg reads, or a MIX file, whose\n"
                              "sound is copied; INPUT '-' is standard input) into a MIX file of RAINBOW\n"
                              "pictures and ADPCM sound.\n"
                              "\n"
                              "  --like=ORIG.MIX       frame count, height, frame rate and sound mode of the\n"
                              "                        original; its stream's whole sectors are the budget and\n"
                              "                        its pace is kept (--pace=ORIG.MIX); strips the input\n"
                              "                        leaves as they were keep the original's bytes\n"
                              "  --reencode-all        with --like, encode every strip anew\n"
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
                              "  --vf=GRAPH            an FFmpeg filter graph for the pictures, before they\n"
                              "                        are scaled and encoded (as ffmpeg -vf takes it)\n"
                              "  --subtitles=FILE      burn in the subtitles of FILE (SRT, ASS, ...), drawn for\n"
                              "                        the console's pixels\n"
                              "  --fit                 take the pictures at the movie's rate by their times,\n"
                              "                        and with --like pad or cut them to its frame count\n"
                              "  --null-colour=Y,U,V   send macroblocks of this colour as null runs, for a\n"
                              "                        player that shows null runs in it\n"
                              "  --threads=N           encode on N threads (default 1)\n"
                              "  -h, --help            print this help and exit\n"
                              "  -V, --version         print the version and exit\n"
                              "\n"
                              "Without a limit or --scale, every strip is encoded at scale 4.\n"
                              "Exit status: 0 when NEW.MIX is written; 1 when it cannot be (standard error\n"
                              "says why, and nothing is left under its name).\n";

namespace {

// Only the upper bound is passed on; a lower bound is the caller's to check, as take_option does.
bool parse_number(const std::string& text, uint64_t max, uint64_t& value)
{
    return read_whole_number(text.c_str(), max, &value);
}

// The three numbers go to a local array first, so a refused value leaves the colour in o as it
// was. null_given records that a colour was asked for, which the defaults 0, 128, 128 could not
// show by themselves.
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

// The values count from 0 and serve as indexes into OPTIONS: PACE is 3, and OPTIONS[3] is "pace".
// A new option has to go in the same place in both lists, or take_option names the wrong option in
// its message.
enum EncodeOption {
    LIKE,
    SOUND_FROM,
    AUDIO,
    PACE,
    SIZE,
    MAX_RATE,
    SCALE,
    FPS,
    HEIGHT,
    RATE_CODE,
    THREADS,
    SOUND,
    NULL_COLOUR,
    REENCODE_ALL,
    SUBTITLES,
    GRAPH,
    FIT
};

// In the order of EncodeOption: a row's place is its id.
const OptionSpec OPTIONS[] = {
    {"like", "ORIG.MIX", LIKE},
    {"sound-from", "ORIG.MIX", SOUND_FROM},
    {"audio", "FILE", AUDIO},
    {"pace", "ORIG.MIX", PACE},
    {"size", "BYTES", SIZE},
    {"max-rate", "BYTES", MAX_RATE},
    {"scale", "Q", SCALE},
    {"fps", "N", FPS},
    {"height", "H", HEIGHT},
    {"rate-code", "R", RATE_CODE},
    {"threads", "N", THREADS},
    {"sound", "none|mono|stereo", SOUND},
    {"null-colour", "Y,U,V", NULL_COLOUR},
    {"reencode-all", nullptr, REENCODE_ALL},
    {"subtitles", "FILE", SUBTITLES},
    {"vf", "GRAPH", GRAPH},
    {"fit", nullptr, FIT},
    {nullptr, nullptr, 0},
};

// One option that takes a whole number. low and high are both allowed values, and what completes
// the sentence "NAME needs ..." when a value is refused.
struct NumberOption {
    int id;
    const char* name;
    uint64_t low, high;
    const char* what;
};

// The upper limits also keep the casts in take_option from losing anything: only the two byte
// counts, up to 2^40 - 1, need 64 bits, and they stay uint64_t. The height's step of 16 is not
// checked from this table but in consistent.
const NumberOption NUMBERS[] = {
    {SIZE, "--size", 1, 0xFFFFFFFFFFull, "a number of bytes from 1"},
    {MAX_RATE, "--max-rate", 1, 0xFFFFFFFFFFull, "a number of bytes from 1"},
    {SCALE, "--scale", 0, 15, "a scale from 0 to 15"},
    {FPS, "--fps", 1, 255, "a frame rate from 1 to 255"},
    {HEIGHT, "--height", 16, 480, "a multiple of 16 from 16 to 480"},
    {RATE_CODE, "--rate-code", 1, 4, "a rate code from 1 to 4"},
    {THREADS, "--threads", 1, 256, "a thread count from 1 to 256"},
};

// One option into o: an empty answer, or why its value is refused.
std::string take_option(Options& o, int id, const std::string& value)
{
    // Points at the field of an option that takes a file name and is null for the other ids, so
    // the five of them share one branch below.
    std::string* file = id == LIKE         ? &o.like
                        : id == SOUND_FROM ? &o.sound_from
                        : id == AUDIO      ? &o.audio
                        : id == PACE       ? &o.pace
                        : id == SUBTITLES  ? &o.subtitles
                                           : nullptr;
    const NumberOption* number = nullptr;
    // number stays null when the id has no row in NUMBERS; that is what selects the numeric branch
    // below.
    for (const NumberOption& n : NUMBERS)
        if (id == n.id)
            number = &n;
    if (id == REENCODE_ALL) {
        o.reencode_all = true;
    } else if (id == FIT) {
        o.fit = true;
    } else if (id == GRAPH) {
        if (value.empty())
            return "--vf needs a filter graph: --vf=GRAPH";
        o.graph = value;
    } else if (file) {
        // An empty name is refused because an empty string in Options means the option was not
        // given. "--pace=" answers "--pace needs a file: --pace=FILE".
        if (value.empty()) {
            const std::string name = std::string("--") + OPTIONS[id].name;
            return name + " needs a file: " + name + "=FILE";
        }
        *file = value;
    } else if (number) {
        uint64_t v;
        // v is set only when parsing succeeds, and || stops before reading it otherwise. For
        // --height=8 the number is within 480 but below 16, so the answer is "--height needs a
        // multiple of 16 from 16 to 480, not '8'".
        if (!parse_number(value, number->high, v) || v < number->low)
            return std::string(number->name) + " needs " + number->what + ", not '" + value + "'";
        if (id == SIZE) {
            o.size_given = true;
            o.size = v;
        } else if (id == MAX_RATE) {
            o.max_rate_given = true;
            o.max_rate = v;
        } else if (id == SCALE) {
            // 0 is a real scale, the finest, so Options marks a missing one with -1. The frame
            // rate, height and rate code can use 0 for that, since their lowest allowed values are
            // above it.
            o.scale = static_cast<int>(v);
        } else if (id == FPS) {
            o.fps = static_cast<unsigned>(v);
        } else if (id == HEIGHT) {
            o.height = static_cast<unsigned>(v);
        } else if (id == RATE_CODE) {
            o.rate_code = static_cast<unsigned>(v);
        } else {
            // THREADS is the one row of NUMBERS left here. A new numeric option needs its own
            // branch above, or its value would become the thread count.
            o.threads = static_cast<unsigned>(v);
        }
    } else if (id == SOUND) {
        // unset doubles as the mark of an unknown word: no accepted value maps to it, so the test
        // below can tell a refusal.
        o.sound = value == "none"     ? SoundChoice::none
                  : value == "mono"   ? SoundChoice::mono
                  : value == "stereo" ? SoundChoice::stereo
                                      : SoundChoice::unset;
        if (o.sound == SoundChoice::unset)
            return "--sound needs none, mono or stereo, not '" + value + "'";
    } else if (!parse_colour(value, o)) {
        // The last branch takes every id not handled above, which leaves NULL_COLOUR. An option
        // added to OPTIONS without a branch would have its value read as a colour.
        return "--null-colour needs Y,U,V, three numbers from 0 to 255, not '" + value + "'";
    }
    return "";
}

// Checks the rules between options, once all are read.
bool consistent(const Options& o, std::string& why)
{
    // 0 and unset mean "not given" here, and take_option lets neither through as a value, so this
    // catches the options whenever they appear.
    if (!o.like.empty() && (o.fps || o.height || o.rate_code || o.sound != SoundChoice::unset)) {
        why = "--fps, --height, --sound and --rate-code are the original's with --like";
        return false;
    }
    if (o.reencode_all && o.like.empty()) {
        why = "--reencode-all is for --like: without it every strip is encoded anew";
        return false;
    }
    // A height not given is 0 and passes. 100 lies within the table's range but leaves 4 over, so
    // it is refused here.
    if (o.height % 16 != 0) {
        why = "--height needs a multiple of 16 from 16 to 480";
        return false;
    }
    if (!o.sound_from.empty() && !o.audio.empty()) {
        why = "--sound-from and --audio both name the sound: give one";
        return false;
    }
    // This covers only the case without --like; with it, the first rule has already refused
    // --sound.
    if (!o.sound_from.empty() && o.like.empty() && o.sound != SoundChoice::unset) {
        why = "with --sound-from the sound mode is the original's";
        return false;
    }
    if (o.sound == SoundChoice::none && (!o.audio.empty() || !o.sound_from.empty())) {
        why = "--sound=none takes no sound from --audio or --sound-from";
        return false;
    }
    // Pictures are picked by their times at the movie's rate, so that rate has to be stated and
    // can't be left to the input's default.
    if (o.fit && o.like.empty() && !o.fps) {
        why = "--fit needs the rate to fit to: give --like=ORIG.MIX or --fps=N";
        return false;
    }
    // Only the output is barred from being "-"; as INPUT it stands for standard input.
    if (o.output == "-") {
        why = "NEW.MIX cannot be standard output: it is written under a temporary name and renamed";
        return false;
    }
    return true;
}

}  // namespace

CommandLineEnd read_options(int argc, char** argv, Options& o)
{
    const CommandLineForm form = {
        "mixencode", "mixencode (tammix) " TAMMIX_VERSION, OPTIONS, OptionOrder::anywhere, MIXENCODE_HELP, nullptr};
    std::vector<const char*> positional;
    // An option without a value may arrive with a null pointer, from which a std::string must not
    // be made, so it becomes an empty string.
    const CommandLineEnd end = read_command_line(
        argc, argv, form, [&](int id, const char* value) { return take_option(o, id, value ? value : ""); },
        &positional);
    // After help, the version or a refused option there is nothing to encode, and the result goes
    // back to the caller unchanged.
    if (!end.run)
        return end;
    if (positional.size() != 2)
        return usage_error("mixencode",
                           positional.size() < 2 ? "give INPUT and NEW.MIX" : "more than INPUT and NEW.MIX given");
    o.input = positional[0];
    o.output = positional[1];
    std::string why;
    // Has to follow the storing of the file names, because one of the rules looks at o.output.
    if (!consistent(o, why))
        return usage_error("mixencode", why);
    return end;
}
