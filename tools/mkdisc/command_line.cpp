// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <cstring>
#include <vector>

#include "base/version.h"

#include "cue_sheet.h"
#include "disc_layout.h"

const char USAGE_TEXT[] =
    "Usage: tammix-mkdisc [options] OUT\n"
    "Writes a test disc image holding Tamsel movie streams.\n"
    "  --format=cue|split|iso|ccd|toc\n"
    "                            cue: OUT.cue + OUT.bin; split: OUT.cue + \"OUT (Track NN).bin\"\n"
    "                            per track; iso: OUT.iso, the data track as 2048-byte sectors;\n"
    "                            ccd: OUT.ccd + OUT.img + OUT.sub, every sector raw (CloneCD);\n"
    "                            toc: OUT.toc (cdrdao) + OUT.bin, the disc of cue\n"
    "                            (default cue; the options below marked * do not apply to iso)\n"
    "  --mode=mode1|mode1-2048|mode2\n"
    "                          * data track as MODE1/2352 (default), MODE1/2048 or\n"
    "                            MODE2/2352 Form 1\n"
    "  --lead-audio=N            * sectors of audio track 1 (default 300; 0: the data track\n"
    "                            is track 1 at LSN 0, without pregap)\n"
    "  --tail-audio=N            * sectors of a trailing audio track (default 0: none)\n"
    "  --pregap=stored|line|none * the data track's 150-sector pregap after audio: in the\n"
    "                            image as INDEX 00 (default), a PREGAP line, or none\n"
    "  --fill=zero|random        data sectors no movie covers (default random)\n"
    "  --data-sectors=N          least length of the data track from its INDEX 01\n"
    "  --decoys=N                N short runs of 1 to 7 movie-like frame records, each\n"
    "                            from a fill sector's first byte and broken off by fill\n"
    "                            (printed as \"decoy=B frames=K\"); they need room in the fill\n"
    "  --seed=S                  seed of the fill and the audio (default 1)\n"
    "  --movie=LIST              one Tamsel stream each, LIST a comma list of:\n"
    "       at=K                 sector from the data track's INDEX 01 (default 16 for the\n"
    "                            first movie, else right after the previous one)\n"
    "       frames=N             frame count (default 20)\n"
    "       video=MIN-MAX        video chunk sizes, uniform (default 1000-9000, up to 65535)\n"
    "       audio=A              audio chunk size (default 526, 1052 with stereo; 0: none)\n"
    "       stereo               the default audio size becomes 1052\n"
    "       seed=S               seed of the contents (default: the movie's number)\n"
    "       sizes=V:A/V:A/...    explicit per-frame sizes instead of frames/video/audio\n"
    "       content=random|testcard\n"
    "                            random: noise in the chunks (default); testcard: colour bars\n"
    "                            and a moving square as RAINBOW pictures and a 440 Hz tone\n"
    "                            as ADPCM sound, by the test encoder (video sizes its own)\n"
    "  --stream-out=PREFIX       also write movie i's stream bytes to PREFIX<i>.bin\n"
    "  -h, --help                show this text\n"
    "  -V, --version             show the version\n"
    "Prints one line per movie, \"block=B frames=N\": B is the LSN (HSG sector number,\n"
    "0 at 00:02:00) of the stream's first sector, N its frame count.\n";

namespace {

constexpr uint64_t MAX_FRAMES = 1000000;
constexpr uint64_t MAX_DECOYS = 10000;

bool parse_number(const std::string& text, uint64_t max, uint64_t& value)
{
    if (text.empty() || text.size() > 20) {
        return false;
    }
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - digit) / 10) {
            return false;
        }
        v = v * 10 + digit;
    }
    if (v > max) {
        return false;
    }
    value = v;
    return true;
}

bool parse_u32(const std::string& text, uint64_t max, uint32_t& value)
{
    uint64_t v;
    if (!parse_number(text, max, v)) {
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

bool number_error(std::string& error, const std::string& what, const std::string& text, uint64_t max)
{
    error = "bad " + what + " '" + text + "': expected a whole number from 0 to " + std::to_string(max);
    return false;
}

bool parse_sizes(const std::string& text, std::vector<FrameSize>& sizes, std::string& error)
{
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t slash = text.find('/', pos);
        std::string pair = text.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        size_t colon = pair.find(':');
        uint32_t v, a;
        if (colon == std::string::npos || !parse_u32(pair.substr(0, colon), 65535, v) ||
            !parse_u32(pair.substr(colon + 1), 65535, a)) {
            error = "bad frame sizes '" + pair + "' in sizes=: expected VIDEO:AUDIO, each 0 to 65535";
            return false;
        }
        sizes.push_back(FrameSize{static_cast<uint16_t>(v), static_cast<uint16_t>(a)});
        if (sizes.size() > MAX_FRAMES) {
            error = "sizes= gives more than " + std::to_string(MAX_FRAMES) + " frames";
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
        pos = slash + 1;
    }
    return true;
}

bool parse_video_range(const std::string& text, MovieRequest& m, std::string& error)
{
    size_t dash = text.find('-');
    bool ok;
    if (dash == std::string::npos) {
        ok = parse_u32(text, 65535, m.video_min);
        m.video_max = m.video_min;
    } else {
        ok = parse_u32(text.substr(0, dash), 65535, m.video_min) &&
             parse_u32(text.substr(dash + 1), 65535, m.video_max) && m.video_min <= m.video_max;
    }
    if (!ok) {
        error = "bad video='" + text + "': expected MIN-MAX with 0 <= MIN <= MAX <= 65535";
    }
    return ok;
}

bool parse_movie_item(const std::string& item, MovieRequest& m, std::string& error)
{
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    bool has_value = eq != std::string::npos;
    bool* given = nullptr;
    if (key == "stereo" && !has_value) {
        given = &m.stereo;
    } else if (key == "at" && has_value) {
        given = &m.at_given;
        if (!parse_u32(value, MAX_DISC_SECTORS, m.at)) {
            return number_error(error, "at=", value, MAX_DISC_SECTORS);
        }
    } else if (key == "frames" && has_value) {
        given = &m.frames_given;
        if (!parse_u32(value, MAX_FRAMES, m.frames)) {
            return number_error(error, "frames=", value, MAX_FRAMES);
        }
    } else if (key == "video" && has_value) {
        given = &m.video_given;
        if (!parse_video_range(value, m, error)) {
            return false;
        }
    } else if (key == "audio" && has_value) {
        given = &m.audio_given;
        if (!parse_u32(value, 65535, m.audio)) {
            return number_error(error, "audio=", value, 65535);
        }
    } else if (key == "seed" && has_value) {
        given = &m.seed_given;
        if (!parse_number(value, UINT64_MAX, m.seed)) {
            return number_error(error, "seed=", value, UINT64_MAX);
        }
    } else if (key == "content" && has_value) {
        given = &m.content_given;
        if (value != "random" && value != "testcard") {
            error = "bad content='" + value + "': expected random or testcard";
            return false;
        }
        m.content = value == "testcard" ? MovieContent::testcard : MovieContent::random;
    } else if (key == "sizes" && has_value) {
        given = &m.sizes_given;
        if (!parse_sizes(value, m.sizes, error)) {
            return false;
        }
    } else {
        error =
            "unknown movie key '" + item + "' (expected at=, frames=, video=, audio=, stereo, seed=, sizes=, content=)";
        return false;
    }
    if (*given) {
        error = "movie key '" + key + "' given twice";
        return false;
    }
    *given = true;
    return true;
}

// The encoder makes the video chunks; the sound is whole ADPCM bytes, in
// groups of 4 when stereo.
bool check_test_card(const MovieRequest& m, std::string& error)
{
    if (m.video_given || m.sizes_given) {
        error = "content=testcard makes its own video chunks: give no video= or sizes=";
        return false;
    }
    if (m.stereo && movie_audio_size(m) % 4 != 0) {
        error = "content=testcard with stereo needs audio= a multiple of 4";
        return false;
    }
    return true;
}

bool parse_movie(const std::string& request, MovieRequest& m, std::string& error)
{
    size_t pos = 0;
    while (pos <= request.size()) {
        size_t comma = request.find(',', pos);
        std::string item = request.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (!item.empty() && !parse_movie_item(item, m, error)) {
            return false;
        }
        if (comma == std::string::npos) {
            break;
        }
        pos = comma + 1;
    }
    if (m.sizes_given && (m.frames_given || m.video_given || m.audio_given)) {
        error = "sizes= stands instead of frames=, video= and audio=";
        return false;
    }
    if (m.content == MovieContent::testcard) {
        return check_test_card(m, error);
    }
    return true;
}

bool parse_choice(const std::string& value, const char* const* names, int count, int& chosen)
{
    for (int i = 0; i < count; ++i) {
        if (value == names[i]) {
            chosen = i;
            return true;
        }
    }
    return false;
}

bool parse_option(const std::string& name, const std::string& value, Options& o, std::string& error)
{
    int chosen = 0;
    if (name == "--format") {
        static const char* const names[] = {"cue", "split", "iso", "ccd", "toc"};
        static const ImageFormat values[] = {ImageFormat::cue, ImageFormat::split, ImageFormat::iso, ImageFormat::ccd,
                                             ImageFormat::toc};
        if (!parse_choice(value, names, 5, chosen)) {
            error = "bad --format '" + value + "': expected cue, split, iso, ccd or toc";
            return false;
        }
        o.format = values[chosen];
    } else if (name == "--mode") {
        static const char* const names[] = {"mode1", "mode1-2048", "mode2"};
        static const DataMode values[] = {DataMode::mode1_2352, DataMode::mode1_2048, DataMode::mode2_form1};
        if (!parse_choice(value, names, 3, chosen)) {
            error = "bad --mode '" + value + "': expected mode1, mode1-2048 or mode2";
            return false;
        }
        o.mode = values[chosen];
    } else if (name == "--pregap") {
        static const char* const names[] = {"stored", "line", "none"};
        static const PregapKind values[] = {PregapKind::stored, PregapKind::line, PregapKind::none};
        if (!parse_choice(value, names, 3, chosen)) {
            error = "bad --pregap '" + value + "': expected stored, line or none";
            return false;
        }
        o.pregap = values[chosen];
    } else if (name == "--fill") {
        static const char* const names[] = {"zero", "random"};
        static const FillKind values[] = {FillKind::zero, FillKind::random};
        if (!parse_choice(value, names, 2, chosen)) {
            error = "bad --fill '" + value + "': expected zero or random";
            return false;
        }
        o.fill = values[chosen];
    } else if (name == "--lead-audio") {
        if (!parse_u32(value, MAX_DISC_SECTORS, o.lead_audio)) {
            return number_error(error, "--lead-audio", value, MAX_DISC_SECTORS);
        }
    } else if (name == "--tail-audio") {
        if (!parse_u32(value, MAX_DISC_SECTORS, o.tail_audio)) {
            return number_error(error, "--tail-audio", value, MAX_DISC_SECTORS);
        }
    } else if (name == "--data-sectors") {
        if (!parse_u32(value, MAX_DISC_SECTORS, o.data_sectors)) {
            return number_error(error, "--data-sectors", value, MAX_DISC_SECTORS);
        }
    } else if (name == "--decoys") {
        if (!parse_u32(value, MAX_DECOYS, o.decoys)) {
            return number_error(error, "--decoys", value, MAX_DECOYS);
        }
    } else if (name == "--seed") {
        if (!parse_number(value, UINT64_MAX, o.seed)) {
            return number_error(error, "--seed", value, UINT64_MAX);
        }
    } else if (name == "--movie") {
        MovieRequest m;
        if (!parse_movie(value, m, error)) {
            error = "--movie (number " + std::to_string(o.movies.size() + 1) + "): " + error;
            return false;
        }
        o.movies.push_back(m);
    } else {
        if (value.empty()) {
            error = "--stream-out needs a PREFIX";
            return false;
        }
        o.stream_out = true;
        o.stream_out_prefix = value;
    }
    return true;
}

bool check_out(const Options& o, std::string& error)
{
    size_t slash = o.out.find_last_of('/');
    std::string base = slash == std::string::npos ? o.out : o.out.substr(slash + 1);
    if (base.empty()) {
        error = "OUT '" + o.out + "' names a folder, not a file name prefix";
        return false;
    }
    if (o.format != ImageFormat::iso && !cue_file_name_ok(base)) {
        error = "OUT '" + o.out + "' cannot be named in a sheet's FILE line " + "(no quotes or control characters)";
        return false;
    }
    return true;
}

}  // namespace

CommandLineEnd read_mkdisc_options(int argc, char** argv, Options& options)
{
    // Every option takes a value; a row's id is its place, for its name.
    static const OptionSpec OPTION_TABLE[] = {
        {"format", "cue|split|iso|ccd|toc", 0},
        {"mode", "mode1|mode1-2048|mode2", 1},
        {"pregap", "stored|line|none", 2},
        {"fill", "zero|random", 3},
        {"lead-audio", "N", 4},
        {"tail-audio", "N", 5},
        {"data-sectors", "N", 6},
        {"decoys", "N", 7},
        {"seed", "S", 8},
        {"movie", "LIST", 9},
        {"stream-out", "PREFIX", 10},
        {nullptr, nullptr, 0},
    };
    const CommandLineForm form = {"tammix-mkdisc", "tammix-mkdisc (tammix) " TAMMIX_VERSION,
                                  OPTION_TABLE,    OptionOrder::anywhere,
                                  USAGE_TEXT,      nullptr};
    std::vector<const char*> outs;
    const CommandLineEnd end = read_command_line(
        argc, argv, form,
        [&](int id, const char* value) {
            std::string error;
            const std::string name = std::string("--") + OPTION_TABLE[id].name;
            return parse_option(name, value, options, error) ? std::string() : error;
        },
        &outs);
    if (!end.run) {
        return end;
    }
    if (outs.size() != 1) {
        return usage_error("tammix-mkdisc", outs.empty() ? "no OUT given"
                                                         : "more than one OUT given ('" + std::string(outs[0]) +
                                                               "', '" + outs[1] + "')");
    }
    options.out = outs[0];
    std::string error;
    if (!check_out(options, error)) {
        return usage_error("tammix-mkdisc", error);
    }
    return end;
}
