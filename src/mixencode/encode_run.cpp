// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/encode_run.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/adpcm_encoder.h"
#include "interrupts/interrupts.h"
#include "mix/mix_format.h"
#include "mix/mix_output.h"
#include "mix/sound_mode.h"
#include "mixencode/frame_coder.h"
#include "mixencode/held_pieces.h"
#include "mixencode/media_input.h"
#include "mixencode/original_movie.h"
#include "mixencode/original_video.h"
#include "mixencode/output_place.h"
#include "mixencode/picture_source.h"
#include "mixencode/picture_steps.h"
#include "mixencode/rate_plan.h"
#include "mixencode/sound_chunks.h"
#include "mixencode/sound_left.h"
#include "mixencode/strip_keeping.h"
#include "mixencode/workers.h"
#include "progress/progress_line.h"

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int DEFAULT_SCALE = 4;
constexpr unsigned DEFAULT_HEIGHT = 240;
constexpr unsigned LARGEST_HEIGHT = 16 * MIX_LARGEST_STRIPS;
constexpr size_t BATCH_PER_THREAD = 8;

// Every message is one line on standard error, never behind a progress line.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    progress_line_say("mixencode", format, args);
    va_end(args);
}

// What the run settles before reading a picture.
struct Settings {
    uint32_t frames_expected = 0;  // 0: as many as the input has
    const char* frames_from = nullptr;
    int strips = 0;
    unsigned fps = 0;
    uint8_t sound_code = 0;  // the converter's sampling-rate code, bit 3 stereo
    SoundLayout sound;
    // With --like, each frame's sound chunk is as many bytes as the
    // original's, so the new sound runs at the original's pace on the disc
    // whatever its header's frame rate says; null: by the rate and fps.
    const std::vector<uint16_t>* like_sound_bytes = nullptr;
    FrameCoder coder;
    RateLimits limits;
    std::string budget_text;  // which limit the budget is, for the last line
    bool keeping = false;     // with --like: unchanged strips keep the original's bytes
};

// With keeping, each frame's kept strips, and the levels of every strip
// encoded anew for when the changed strips do not fit beside the kept ones.
struct Keeping {
    std::vector<StripKeeping> frames;
    std::vector<uint32_t> all_level_bytes;
    std::vector<uint8_t> all_choices;
};

// The original's frames of a batch, decoded in order.
bool read_originals(OriginalVideo& video, std::vector<OriginalFrame>& frames, size_t count, std::string& why)
{
    if (frames.size() < count)
        frames.resize(count);
    for (size_t i = 0; i < count; i++)
        if (!original_video_next(video, frames[i], why))
            return false;
    return true;
}

// Standard input copied to a file beside the output, as the two passes
// read their input twice; removed when the run ends.
struct SpooledInput {
    std::string path;
    ~SpooledInput()
    {
        if (!path.empty()) {
            unlink(path.c_str());
            interrupts_forget_file(path.c_str());
        }
    }
};

// Beside a plain output; for a FIFO or a device, in the folder for
// temporary files.
std::string spool_folder(const OutputPlace& place)
{
    if (place.direct) {
        const char* tmp = getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/";
    }
    const size_t slash = place.path.rfind('/');
    return slash == std::string::npos ? "" : place.path.substr(0, slash + 1);
}

// Copies the input from fd (standard input, or a FIFO opened once) to a
// file the passes can read again.
bool spool_input(SpooledInput& spool, const OutputPlace& place, int from, const std::string& shown, std::string& why)
{
    std::string pattern = spool_folder(place) + ".mixencode-input.XXXXXX";
    // Made and tracked in one step, as the output is.
    interrupts_clean_up_run("mixencode");
    interrupts_hold();
    const int fd = mkstemp(&pattern[0]);
    if (fd >= 0) {
        interrupts_track_file(pattern.c_str(), fd, false);
    }
    interrupts_let_go();
    if (fd < 0) {
        why = (place.direct ? spool_folder(place) + ": cannot create a file there"
                            : place.path + ": cannot create a file beside it") +
              " for " + shown + ": " + strerror(errno);
        return false;
    }
    spool.path = pattern;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = shown + ": cannot read: " + strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                why = spool.path + ": cannot write: " + strerror(errno);
                close(fd);
                return false;
            }
            done += put;
        }
    }
    if (close(fd) != 0) {
        why = spool.path + ": cannot write: " + strerror(errno);
        return false;
    }
    return true;
}

// Standard input or a FIFO can be read once only, and the passes read
// their input again: such an input is opened once and copied to a file
// first. A device is not copied: one such as /dev/zero never ends.
bool spool_if_stream(const std::string& input, const OutputPlace& place, SpooledInput& spool, std::string& why)
{
    if (input == "-")
        return spool_input(spool, place, STDIN_FILENO, "standard input", why);
    struct stat info;
    if (stat(input.c_str(), &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return true;  // a file the passes open by name, and say so when they cannot
    const int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = input + ": cannot open: " + strerror(errno);
        return false;
    }
    const bool ok = spool_input(spool, place, fd, input, why);
    close(fd);
    return ok;
}

bool frames_match(const char* what, const std::string& path, uint32_t theirs, uint32_t ours, std::string& why)
{
    if (theirs == ours)
        return true;
    why = what + (" " + path) + " has " + std::to_string(theirs) + " frames, the pictures " + std::to_string(ours);
    return false;
}

// The sound mode and its layout from a MIX header's byte 39.
bool sound_from_byte(uint8_t byte, Settings& s, const std::string& path, bool encoding, std::string& why)
{
    const mix::SoundMode mode = mix::sound_mode_from_byte(byte);
    s.sound_code = static_cast<uint8_t>(mode.code);
    s.sound.present = mode.code != 0;
    s.sound.stereo = mode.stereo;
    if (s.sound.present && encoding) {
        const unsigned rate = byte & SOUND_RATE_BITS;
        if (!mode.known || rate < ADPCM_RATE_CODE_FIRST || rate > ADPCM_RATE_CODE_LAST) {
            why = path + ": sound mode " + mix::sound_mode_text(byte) + " gives no rate to encode at";
            return false;
        }
        s.sound.rate = adpcm_rate(rate);
    }
    return true;
}

struct Originals {
    OriginalMovie like, pace, sound;
};

bool settle(const Options& o, const PictureSource& video, Originals& orig, Settings& s, std::string& why)
{
    if (!o.like.empty() && !original_read(orig.like, o.like, why))
        return false;
    const std::string pace_path = !o.pace.empty() ? o.pace : o.like;
    if (!pace_path.empty() && !original_read(orig.pace, pace_path, why))
        return false;
    if (!o.sound_from.empty() && !original_read(orig.sound, o.sound_from, why))
        return false;

    if (!o.like.empty() && orig.like.frames == 0) {
        why = o.like + ": has no frames: --like takes the movie NEW.MIX replaces";
        return false;
    }
    if (!o.like.empty()) {
        s.frames_expected = orig.like.frames;
        s.frames_from = "--like";
        s.strips = orig.like.strips;
        s.fps = orig.like.fps;
        if (!sound_from_byte(orig.like.sound_byte, s, o.like, o.sound_from.empty(), why))
            return false;
        if (o.sound_from.empty() && s.sound.present)
            s.like_sound_bytes = &orig.like.sound_bytes;
        if (!o.sound_from.empty() && orig.sound.sound_byte != orig.like.sound_byte) {
            why = o.sound_from + ": its sound mode " + mix::sound_mode_text(orig.sound.sound_byte) +
                  " is not --like's " + mix::sound_mode_text(orig.like.sound_byte);
            return false;
        }
    } else {
        unsigned height = o.height;
        if (!height)
            height = video.height % 16 == 0 && video.height > 0 && video.height <= static_cast<int>(LARGEST_HEIGHT)
                         ? static_cast<unsigned>(video.height)
                         : DEFAULT_HEIGHT;
        s.strips = static_cast<int>(height / 16);
        s.fps = o.fps;
        if (!s.fps && video.rate_num > 0) {
            const long rounded = (2L * video.rate_num + video.rate_den) / (2L * video.rate_den);
            if (rounded >= 1 && rounded <= 255)
                s.fps = static_cast<unsigned>(rounded);
        }
        if (!s.fps) {
            why = o.input + ": gives no frame rate from 1 to 255: give --fps";
            return false;
        }
        if (!o.sound_from.empty()) {
            if (!sound_from_byte(orig.sound.sound_byte, s, o.sound_from, false, why))
                return false;
        } else if (o.sound == SoundChoice::none) {
            s.sound.present = false;
            s.sound_code = 0;
        } else {
            const unsigned rate = o.rate_code ? o.rate_code : 3;
            const bool stereo = o.sound == SoundChoice::stereo;
            s.sound_code = static_cast<uint8_t>(rate | (stereo ? SOUND_STEREO_BIT : 0));
            s.sound.present = true;
            s.sound.stereo = stereo;
            s.sound.rate = adpcm_rate(rate);
        }
    }
    s.sound.fps = s.fps;

    s.coder.fixed_scale = o.scale;
    s.coder.null_runs = o.null_given;
    s.coder.null_y = o.null_y;
    s.coder.null_u = o.null_u;
    s.coder.null_v = o.null_v;
    if (!o.like.empty()) {
        s.limits.size_given = true;
        s.limits.size = original_sector_bytes(orig.like);
        s.budget_text = "the original's " + std::to_string(s.limits.size / 2048) + " sectors";
    }
    if (o.size_given && (!s.limits.size_given || o.size < s.limits.size)) {
        s.limits.size_given = true;
        s.limits.size = o.size;
        s.budget_text = "--size";
    }
    if (!pace_path.empty())
        s.limits.pace = &orig.pace.stream_ends;
    if (o.max_rate_given) {
        s.limits.window_given = true;
        s.limits.window_bytes = o.max_rate;
        s.limits.window_frames = s.fps;
    }
    const bool limited = s.limits.size_given || s.limits.pace || s.limits.window_given;
    if (!limited && s.coder.fixed_scale < 0)
        s.coder.fixed_scale = DEFAULT_SCALE;
    s.keeping = !o.like.empty() && !o.reencode_all;
    return true;
}

struct Batch {
    std::vector<Picture> pictures;
    size_t count = 0;
    uint64_t first = 0;
};

// Reads up to the batch's size of pictures; false on a failure.
bool read_batch(PictureSource& video, PictureSteps& steps, Batch& b, uint64_t first, bool& ended, std::string& why)
{
    b.first = first;
    b.count = 0;
    while (b.count < b.pictures.size() && !ended) {
        const int got = picture_steps_next(steps, video, b.pictures[b.count], why);
        if (got < 0)
            return false;
        if (got == 0)
            ended = true;
        else
            b.count++;
    }
    return true;
}

std::vector<Batch> make_batches(const Settings& s, unsigned threads)
{
    std::vector<Batch> batches(2);
    for (Batch& b : batches) {
        b.pictures.resize(BATCH_PER_THREAD * threads);
        for (Picture& p : b.pictures)
            picture_resize(p, s.strips);
    }
    return batches;
}

// The input with the graph of --vf and --fit, and the steps after it.
bool open_video(const Options& o, const std::string& path, const Settings& s, PictureSource& video, PictureSteps& steps,
                std::string& why)
{
    video.media.graph_text = fit_graph_text(o.graph, o.fit, s.fps);
    if (!picture_source_open(video, path, o.threads, why))
        return false;
    if (video.mix && !video.media.graph_text.empty()) {
        why = o.input + ": a MIX file as INPUT takes no --vf or --fit: its frames are the movie's";
        return false;
    }
    return picture_steps_open(steps, o.fit ? s.frames_expected : 0, o.subtitles, s.strips, s.fps, why);
}

void close_video(PictureSource& video, PictureSteps& steps)
{
    picture_steps_close(steps);
    picture_source_close(video);
}

// Steps between the pictures' times that differ by more than their
// rounding (a millisecond time base gives 33 and 34 at 30 a second).
bool rate_varies(const VideoInput& video)
{
    const int64_t slack = std::max<int64_t>(1, video.step_low / 20);
    return video.timed > 2 && video.step_high - video.step_low > slack;
}

// The refusal of pictures that cannot be taken one for one as --like's
// frames: another count, or a variable rate (whose average is then the
// times').
std::string count_refusal(const Options& o, const Settings& s, const VideoInput& video, uint64_t pictures)
{
    int num = video.rate_num, den = video.rate_den;
    const bool varies = rate_varies(video);
    if (varies && video.last_time > video.first_time && video.time_num > 0) {
        const double seconds =
            static_cast<double>(video.last_time - video.first_time) * video.time_num / video.time_den;
        num = static_cast<int>(lround(1000.0 * static_cast<double>(video.timed - 1) / seconds));
        den = 1000;
    }
    return fit_refusal(o.input, pictures, num, den, varies, o.like, s.frames_expected, s.fps);
}

// The first pass: every picture measured at every level.
bool measure_pass(const Options& o, const std::string& path, const Settings& s, std::vector<uint32_t>& level_bytes,
                  std::vector<uint8_t>& choices, Keeping& keeping, uint32_t& frames, std::string& why)
{
    PictureSource video;
    PictureSteps steps;
    OriginalVideo original;
    if (!open_video(o, path, s, video, steps, why) || (s.keeping && !original_video_open(original, o.like, why))) {
        close_video(video, steps);
        return false;
    }
    std::vector<OriginalFrame> originals;
    std::vector<StripCosts> costs;
    std::vector<uint32_t> unchanged;
    KeepingState keeping_state;
    const int levels = frame_levels(s.coder);
    const size_t choice_bytes = frame_choice_bytes(s.coder, s.strips);
    Workers workers(o.threads);
    std::vector<FrameScratch> scratch(o.threads);
    std::vector<Batch> batches = make_batches(s, o.threads);
    bool ended = false, ok = true, said = false;
    uint64_t done = 0;
    size_t current = 0;
    ok = read_batch(video, steps, batches[current], 0, ended, why);
    while (ok && batches[current].count > 0) {
        if (!video.notice.empty() && !said) {
            say("%s: %s", o.input.c_str(), video.notice.c_str());
            said = true;
        }
        Batch& b = batches[current];
        if (s.frames_expected && b.first + b.count > s.frames_expected) {
            // Counted to the end, so the line gives both counts.
            uint64_t pictures = b.first + b.count;
            int got;
            while ((got = picture_steps_next(steps, video, b.pictures[0], why)) == 1)
                pictures++;
            if (got == 0)
                why = count_refusal(o, s, video.media, pictures);
            ok = false;
            break;
        }
        level_bytes.resize((b.first + b.count) * levels);
        choices.resize((b.first + b.count) * choice_bytes);
        uint32_t* rows = level_bytes.data() + b.first * levels;
        uint8_t* choice_rows = choices.data() + b.first * choice_bytes;
        if (s.keeping) {
            if (!read_originals(original, originals, b.count, why)) {
                ok = false;
                break;
            }
            costs.resize(b.pictures.size() * s.strips);
            unchanged.resize(b.pictures.size());
            workers.start(b.count, [&](size_t i, unsigned t) {
                StripCosts* c = costs.data() + i * s.strips;
                frame_costs(s.coder, b.pictures[i], kept_frame_tables(s.coder, originals[i]), scratch[t], c);
                unchanged[i] = 0;
                for (int strip = 0; strip < s.strips; strip++)
                    if (strip_unchanged(b.pictures[i], originals[i], strip, c[strip]))
                        unchanged[i] |= 1u << strip;
            });
        } else {
            workers.start(b.count, [&](size_t i, unsigned t) {
                frame_measure(s.coder, b.pictures[i], scratch[t], rows + i * levels, choice_rows + i * choice_bytes);
            });
        }
        Batch& next = batches[1 - current];
        ok = read_batch(video, steps, next, b.first + b.count, ended, why);
        workers.wait();
        if (s.keeping) {
            // In order, as a strip kept depends on the strips before it.
            keeping.all_level_bytes.resize(level_bytes.size());
            keeping.all_choices.resize(choices.size());
            for (size_t i = 0; i < b.count; i++) {
                const StripCosts* c = costs.data() + i * s.strips;
                const QuantiserSet& tables = kept_frame_tables(s.coder, originals[i]);
                const StripKeeping kept = strips_to_keep(keeping_state, originals[i], unchanged[i], s.strips, tables);
                keeping.frames.push_back(kept);
                frame_levels_kept(s.coder, c, s.strips, kept, tables, rows + i * levels,
                                  choice_rows + i * choice_bytes);
                StripKeeping none;
                none.tables = 1;
                frame_levels_kept(s.coder, c, s.strips, none, tables,
                                  keeping.all_level_bytes.data() + (b.first + i) * levels,
                                  keeping.all_choices.data() + (b.first + i) * choice_bytes);
            }
        }
        done = b.first + b.count;
        progress_line_update("measuring", done, s.frames_expected, "frames", 0);
        current = 1 - current;
    }
    workers.wait();
    if (ok && o.fit)
        say("%s", fit_note(steps.fit, o.input, s.fps).c_str());
    if (ok && s.frames_expected && done == 0) {
        why = o.input + ": has no pictures";
        ok = false;
    } else if (ok && s.frames_expected && (done != s.frames_expected || (!o.fit && rate_varies(video.media)))) {
        why = count_refusal(o, s, video.media, done);
        ok = false;
    }
    close_video(video, steps);
    if (s.keeping)
        original_video_close(original);
    frames = static_cast<uint32_t>(done);
    return ok;
}

// Where the second pass's sound comes from.
struct SoundSource {
    bool copying = false;
    OriginalSound original;
    AudioInput input;
    bool input_open = false;
    AdpcmChannel state[2];
    std::vector<int16_t> pcm, channel_pcm;
};

bool sound_open(const Options& o, const std::string& input, const PictureSource& video, const Settings& s,
                SoundSource& src, std::string& why)
{
    if (!s.sound.present)
        return true;
    if (!o.sound_from.empty()) {
        src.copying = true;
        return original_sound_open(src.original, o.sound_from, why);
    }
    const std::string path = o.audio.empty() ? input : o.audio;
    const std::string shown = o.audio.empty() ? o.input : o.audio;
    int64_t speed_num = 1, speed_den = 1;
    // With --fit the pictures are taken by their times, so the sound is too.
    if (!o.fit && video.rate_num > 0 &&
        static_cast<int64_t>(video.rate_num) != static_cast<int64_t>(s.fps) * video.rate_den) {
        // The pictures are taken one for one, so the sound keeps to them.
        speed_num = video.rate_num;
        speed_den = static_cast<int64_t>(video.rate_den) * s.fps;
        // Played one for one at the movie's rate, the pictures last
        // speed_num / speed_den times as long, and so does the sound.
        const double speed = static_cast<double>(speed_den) / static_cast<double>(speed_num);
        say("%s: its pictures run at %.3f frames a second, the movie's at %u: the sound is %s to %.2f%% of its "
            "speed (%.3f times as long) to stay with them",
            o.input.c_str(), static_cast<double>(video.rate_num) / video.rate_den, s.fps,
            speed < 1 ? "slowed" : "sped up", 100.0 * speed, 1.0 / speed);
    }
    bool no_stream = false;
    if (!audio_open(src.input, path, s.sound.stereo ? 2 : 1, s.sound.rate, speed_num, speed_den, no_stream, why)) {
        if (no_stream)
            why = shown + ": has no sound: give --audio=FILE, --sound-from=ORIG.MIX or --sound=none";
        audio_close(src.input);
        return false;
    }
    src.input_open = true;
    return true;
}

// Frame f's sound pieces, one per channel.
bool sound_frame(const Settings& s, uint64_t f, SoundSource& src, std::vector<uint8_t>* channel, std::string& why)
{
    channel[0].clear();
    channel[1].clear();
    if (!s.sound.present)
        return true;
    if (src.copying) {
        if (!original_sound_next(src.original, why))
            return false;
        channel[0] = src.original.channel[0];
        channel[1] = src.original.channel[1];
        return true;
    }
    const int channels = s.sound.stereo ? 2 : 1;
    // Two samples a byte in each channel.
    const uint32_t n = s.like_sound_bytes ? 2u * (*s.like_sound_bytes)[f] / channels : sound_chunk_samples(s.sound, f);
    src.pcm.resize(static_cast<size_t>(n) * channels);
    if (!audio_take(src.input, src.pcm.data(), n, why))
        return false;
    src.channel_pcm.resize(n);
    for (int c = 0; c < channels; c++) {
        for (uint32_t i = 0; i < n; i++)
            src.channel_pcm[i] = src.pcm[static_cast<size_t>(i) * channels + c];
        channel[c] = adpcm_encode(src.state[c], src.channel_pcm.data(), n);
    }
    return true;
}

void sound_close(SoundSource& src)
{
    if (src.copying)
        original_sound_close(src.original);
    if (src.input_open)
        audio_close(src.input);
}

// Where the sound ran out before the pictures, what ran out: the sound
// itself, or what the resampler made of it (libswresample gives next to
// nothing of sound at a rate of a few Hz).
void say_sound_end(const std::string& shown, const AudioInput& in, uint32_t frame_samples)
{
    if (in.padded <= frame_samples)
        return;
    const double lasts = static_cast<double>(in.read_frames) * in.seconds_per_read_frame;
    const double made = static_cast<double>(in.made_frames) * in.seconds_per_made_frame;
    const double silence = static_cast<double>(in.padded) * in.seconds_per_made_frame;
    if (made + static_cast<double>(frame_samples) * in.seconds_per_made_frame < lasts)
        say("%s: resampled to the chip's rate, its %.2f s of sound gave %.2f s; silence fills the last %.2f s",
            shown.c_str(), lasts, made, silence);
    else
        say("%s: the sound ends %.2f s before the pictures; silence fills the rest", shown.c_str(), silence);
}

// A dub longer than the movie is cut at the last frame: how much is left
// out is said rather than lost without a word.
bool say_sound_left(const std::string& shown, AudioInput& in, uint32_t frame_samples, std::string& why)
{
    double seconds = 0;
    if (!sound_left_seconds(in, seconds, why))
        return false;
    // Less than a frame's sound is the resampler's rounding.
    if (seconds > static_cast<double>(frame_samples) * in.seconds_per_made_frame)
        say("%s: the sound goes on %.2f s after the pictures end; that much is left out", shown.c_str(), seconds);
    return true;
}

// The second pass: every picture at its planned level, with its sound,
// into the MIX file.
bool write_pass(const Options& o, const std::string& path, const OutputPlace& place, const Settings& s,
                const std::vector<uint32_t>& level_bytes, const std::vector<uint8_t>& choices, const RatePlan& plan,
                const std::vector<uint16_t>& video_sizes, const std::vector<uint16_t>& sound_sizes,
                const std::vector<StripKeeping>* kept, std::string& why)
{
    const uint32_t frames = static_cast<uint32_t>(plan.level.size());
    const int levels = frame_levels(s.coder);
    const size_t choice_bytes = frame_choice_bytes(s.coder, s.strips);
    PictureSource video;
    PictureSteps steps;
    SoundSource sound;
    MixOutput out;
    OriginalVideo original;
    std::vector<OriginalFrame> originals;
    bool ok = open_video(o, path, s, video, steps, why) && sound_open(o, path, video, s, sound, why) &&
              (!kept || original_video_open(original, o.like, why));
    if (ok) {
        MixOutputHeader header;
        header.rainbow_blocks = static_cast<uint8_t>(s.strips);
        header.fps = static_cast<uint8_t>(s.fps);
        header.sound_mode = s.sound_code;
        ok = mix_output_begin(out, place.path, place.direct, o.output, header, video_sizes, sound_sizes, why);
    }
    Workers workers(o.threads);
    std::vector<FrameScratch> scratch(o.threads);
    std::vector<Batch> batches = make_batches(s, o.threads);
    std::vector<std::vector<uint8_t>> chunks(batches[0].pictures.size());
    std::vector<std::vector<uint8_t>> pieces(2 * chunks.size());
    bool ended = false;
    size_t current = 0;
    uint64_t written = 0, bytes = 0;
    if (ok)
        ok = read_batch(video, steps, batches[current], 0, ended, why);
    while (ok && batches[current].count > 0) {
        Batch& b = batches[current];
        if (b.first + b.count > frames)
            break;
        if (kept && !read_originals(original, originals, b.count, why)) {
            ok = false;
            break;
        }
        workers.start(b.count, [&](size_t i, unsigned t) {
            const uint64_t f = b.first + i;
            if (kept)
                frame_encode_kept(s.coder, b.pictures[i], plan.level[f], level_bytes.data() + f * levels,
                                  choices.data() + f * choice_bytes, (*kept)[f], originals[i], scratch[t], chunks[i]);
            else
                frame_encode(s.coder, b.pictures[i], plan.level[f], level_bytes.data() + f * levels,
                             choices.data() + f * choice_bytes, scratch[t], chunks[i]);
        });
        for (size_t i = 0; i < b.count && ok; i++)
            ok = sound_frame(s, b.first + i, sound, &pieces[2 * i], why);
        Batch& next = batches[1 - current];
        if (ok)
            ok = read_batch(video, steps, next, b.first + b.count, ended, why);
        workers.wait();
        for (size_t i = 0; i < b.count && ok; i++) {
            const uint64_t f = b.first + i;
            if (chunks[i].size() != video_sizes[f] ||
                pieces[2 * i].size() + pieces[2 * i + 1].size() != sound_sizes[f]) {
                why = "frame " + std::to_string(f + 1) + " came out at " + std::to_string(chunks[i].size()) +
                      " bytes in the second pass, not the " + std::to_string(video_sizes[f]) +
                      " the first pass measured (was the input changed meanwhile?)";
                ok = false;
                break;
            }
            ok = mix_output_frame(out, chunks[i], pieces[2 * i], pieces[2 * i + 1], why);
            bytes += FRAME_RECORD_HEADER + video_sizes[f] + sound_sizes[f];
        }
        written = b.first + b.count;
        progress_line_update("encoding", written, frames, "frames", bytes);
        current = 1 - current;
    }
    workers.wait();
    if (ok && written != frames) {
        why = o.input + ": gave " + std::to_string(written) + " pictures in the second pass, " +
              std::to_string(frames) + " in the first (was it changed meanwhile?)";
        ok = false;
    }
    if (ok && !sound.copying && sound.input_open) {
        say_sound_end(o.audio.empty() ? o.input : o.audio, sound.input, sound_chunk_samples(s.sound, 0));
        ok = say_sound_left(o.audio.empty() ? o.input : o.audio, sound.input, sound_chunk_samples(s.sound, 0), why);
    }
    sound_close(sound);
    close_video(video, steps);
    if (kept)
        original_video_close(original);
    if (ok)
        ok = mix_output_finish(out, why);
    if (!ok)
        mix_output_abandon(out);
    return ok;
}

// A failure's line, naming the input as given rather than its copy.
void say_failure(std::string why, const SpooledInput& spool, const std::string& input)
{
    const std::string shown = input == "-" ? "standard input" : input;
    for (size_t at; !spool.path.empty() && (at = why.find(spool.path)) != std::string::npos;)
        why.replace(at, spool.path.size(), shown);
    say("%s", why.c_str());
}

// More threads than processors take memory (each holds a batch of
// pictures, and the decoder as many frames), never time.
unsigned worker_threads(unsigned asked)
{
    cpu_set_t set;
    unsigned processors = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        processors = static_cast<unsigned>(CPU_COUNT(&set));
    if (asked <= processors)
        return asked;
    say("--threads=%u: %u processors here, so %u threads", asked, processors, processors);
    return processors;
}

// Without a limit, one pass at the fixed scale: every picture read and
// encoded once, its pieces held until the index, which needs every size,
// is written; then the MIX file from them.
bool single_pass(const Options& o, const std::string& path, const OutputPlace& place, const Settings& s,
                 const Originals& orig, uint32_t& frames, uint64_t& total, std::string& why)
{
    PictureSource video;
    PictureSteps steps;
    SoundSource sound;
    HeldPieces held;
    bool ok = open_video(o, path, s, video, steps, why) && sound_open(o, path, video, s, sound, why) &&
              held_open(held, place.direct ? spool_folder(place) : place.path, why);
    Workers workers(o.threads);
    std::vector<FrameScratch> scratch(o.threads);
    std::vector<Batch> batches = make_batches(s, o.threads);
    std::vector<std::vector<uint8_t>> chunks(batches[0].pictures.size());
    std::vector<std::vector<uint8_t>> pieces(2 * chunks.size());
    bool ended = false, said = false;
    size_t current = 0;
    uint64_t done = 0;
    total = 0;
    if (ok)
        ok = read_batch(video, steps, batches[current], 0, ended, why);
    while (ok && batches[current].count > 0) {
        if (!video.notice.empty() && !said) {
            say("%s: %s", o.input.c_str(), video.notice.c_str());
            said = true;
        }
        Batch& b = batches[current];
        if (s.frames_expected && b.first + b.count > s.frames_expected) {
            why = "the pictures have more frames than the " + std::to_string(s.frames_expected) + " of " +
                  s.frames_from + " " + o.like;
            ok = false;
            break;
        }
        workers.start(b.count, [&](size_t i, unsigned t) {
            frame_encode(s.coder, b.pictures[i], 0, nullptr, nullptr, scratch[t], chunks[i]);
        });
        for (size_t i = 0; i < b.count && ok; i++) {
            // Past the end of --sound-from's frames the pictures are only
            // counted, for the message that gives both counts.
            if (!o.sound_from.empty() && b.first + i >= orig.sound.frames)
                continue;
            ok = sound_frame(s, b.first + i, sound, &pieces[2 * i], why);
        }
        Batch& next = batches[1 - current];
        if (ok)
            ok = read_batch(video, steps, next, b.first + b.count, ended, why);
        workers.wait();
        for (size_t i = 0; i < b.count && ok; i++) {
            if (chunks[i].size() > LARGEST_CHUNK) {
                char text[160];
                snprintf(text, sizeof text,
                         "frame %llu takes %zu bytes even at its coarsest, more than a frame record holds (%d)",
                         static_cast<unsigned long long>(b.first + i + 1), chunks[i].size(), LARGEST_CHUNK);
                why = text;
                ok = false;
                break;
            }
            ok = held_add(held, chunks[i], pieces[2 * i], pieces[2 * i + 1], why);
            total += FRAME_RECORD_HEADER + chunks[i].size() + pieces[2 * i].size() + pieces[2 * i + 1].size();
        }
        done = b.first + b.count;
        progress_line_update("encoding", done, s.frames_expected, "frames", total);
        current = 1 - current;
    }
    workers.wait();
    frames = static_cast<uint32_t>(done);
    if (ok && !o.sound_from.empty())
        ok = frames_match("--sound-from", o.sound_from, orig.sound.frames, frames, why);
    if (ok && !sound.copying && sound.input_open) {
        say_sound_end(o.audio.empty() ? o.input : o.audio, sound.input, sound_chunk_samples(s.sound, 0));
        ok = say_sound_left(o.audio.empty() ? o.input : o.audio, sound.input, sound_chunk_samples(s.sound, 0), why);
    }
    if (ok && o.fit)
        say("%s", fit_note(steps.fit, o.input, s.fps).c_str());
    sound_close(sound);
    close_video(video, steps);

    MixOutput out;
    if (ok) {
        MixOutputHeader header;
        header.rainbow_blocks = static_cast<uint8_t>(s.strips);
        header.fps = static_cast<uint8_t>(s.fps);
        header.sound_mode = s.sound_code;
        ok = mix_output_begin(out, place.path, place.direct, o.output, header, held.video_sizes, held.sound_sizes,
                              why) &&
             held_rewind(held, why);
    }
    std::vector<uint8_t> chunk, channel[2];
    for (uint32_t f = 0; ok && f < frames; f++)
        ok = held_next(held, chunk, channel[0], channel[1], why) &&
             mix_output_frame(out, chunk, channel[0], channel[1], why);
    held_close(held);
    if (ok)
        ok = mix_output_finish(out, why);
    if (!ok)
        mix_output_abandon(out);
    return ok;
}

}  // namespace

int encode_run(const Options& given)
{
    media_log_start();
    Options o = given;
    o.threads = worker_threads(given.threads);
    std::string why;
    OutputPlace place;
    if (!output_place_settle(o, place, why)) {
        say("%s", why.c_str());
        return EXIT_FAILED;
    }
    SpooledInput spool;
    std::string path = o.input;
    if (!spool_if_stream(o.input, place, spool, why)) {
        say("%s", why.c_str());
        return EXIT_FAILED;
    }
    if (!spool.path.empty())
        path = spool.path;

    // A MIX file's sound is ADPCM FFmpeg does not read: it is copied, as
    // --sound-from copies it, unless --audio gives another.
    if (is_mix_file(path) && o.audio.empty() && o.sound_from.empty() && o.sound != SoundChoice::none) {
        if (o.sound != SoundChoice::unset) {
            say("%s: is a MIX file, whose sound is copied as it is: give --audio for sound of another mode",
                o.input.c_str());
            return EXIT_FAILED;
        }
        o.sound_from = path;
    }
    Originals orig;
    Settings s;
    {
        PictureSource probe;
        const bool opened = picture_source_open(probe, path, 1, why);
        if (opened && !settle(o, probe, orig, s, why)) {
            picture_source_close(probe);
            say_failure(why, spool, o.input);
            return EXIT_FAILED;
        }
        picture_source_close(probe);
        if (!opened) {
            say_failure(why, spool, o.input);
            return EXIT_FAILED;
        }
    }

    if (s.coder.fixed_scale >= 0 && !s.limits.size_given && !s.limits.pace && !s.limits.window_given) {
        uint32_t frames = 0;
        uint64_t total = 0;
        if (!single_pass(o, path, place, s, orig, frames, total, why)) {
            say_failure(why, spool, o.input);
            return EXIT_FAILED;
        }
        progress_line_clear();
        printf("%s: %u frames, %llu bytes of stream\n", o.output.c_str(), frames,
               static_cast<unsigned long long>(total));
        return fflush(stdout) == 0 ? 0 : EXIT_FAILED;
    }

    std::vector<uint32_t> level_bytes;
    std::vector<uint8_t> choices;
    Keeping keeping;
    uint32_t frames = 0;
    if (!measure_pass(o, path, s, level_bytes, choices, keeping, frames, why)) {
        say_failure(why, spool, o.input);
        return EXIT_FAILED;
    }
    if ((s.limits.pace && !frames_match("--pace", orig.pace.path, orig.pace.frames, frames, why)) ||
        (!o.sound_from.empty() && !frames_match("--sound-from", o.sound_from, orig.sound.frames, frames, why))) {
        say_failure(why, spool, o.input);
        return EXIT_FAILED;
    }

    // Each frame's record at each level: its sizes, its video, its sound.
    const int levels = frame_levels(s.coder);
    std::vector<uint16_t> sound_sizes(frames);
    std::vector<uint32_t> records(level_bytes.size());
    for (uint32_t f = 0; f < frames; f++) {
        sound_sizes[f] = static_cast<uint16_t>(!o.sound_from.empty() ? orig.sound.sound_bytes[f]
                                               : s.like_sound_bytes  ? (*s.like_sound_bytes)[f]
                                                                     : sound_chunk_bytes(s.sound, f));
        if (level_bytes[static_cast<size_t>(f) * levels] > LARGEST_CHUNK) {
            say("frame %u takes %u bytes even at its coarsest, more than a frame record holds (%d)", f + 1,
                level_bytes[static_cast<size_t>(f) * levels], LARGEST_CHUNK);
            return EXIT_FAILED;
        }
        for (int k = 0; k < levels; k++)
            records[static_cast<size_t>(f) * levels + k] =
                FRAME_RECORD_HEADER + level_bytes[static_cast<size_t>(f) * levels + k] + sound_sizes[f];
    }
    RatePlan plan = rate_plan(records, levels, s.limits);
    if (!plan.ok && s.keeping) {
        // The changed strips at their coarsest do not fit beside the kept
        // ones: the bytes come first from the kept strips of the frames
        // with a change, then from every strip.
        std::vector<uint32_t> partial = level_bytes;
        std::vector<StripKeeping> partial_frames = keeping.frames;
        const size_t choice_bytes = frame_choice_bytes(s.coder, s.strips);
        uint64_t anew = 0;
        bool same = true;  // as kept_strips' state: the chip as the original left it
        for (uint32_t f = 0; f < frames; f++) {
            StripKeeping& k = partial_frames[f];
            if (k.whole && (same || k.loads_tables)) {
                same = true;
                continue;
            }
            anew++;
            same = false;
            k = StripKeeping();
            k.tables = 1;
            const size_t row = static_cast<size_t>(f) * levels;
            std::copy(keeping.all_level_bytes.begin() + row, keeping.all_level_bytes.begin() + row + levels,
                      partial.begin() + row);
            std::copy(keeping.all_choices.begin() + f * choice_bytes,
                      keeping.all_choices.begin() + (f + 1) * choice_bytes, choices.begin() + f * choice_bytes);
        }
        for (size_t i = 0; i < records.size(); i++)
            records[i] = FRAME_RECORD_HEADER + partial[i] + sound_sizes[i / levels];
        plan = rate_plan(records, levels, s.limits);
        if (plan.ok) {
            say("the changed strips do not fit beside the strips kept, even at their coarsest: the %llu frames with "
                "a change are encoded anew whole",
                static_cast<unsigned long long>(anew));
            level_bytes.swap(partial);
            keeping.frames.swap(partial_frames);
        } else {
            say("the changed strips do not fit beside the strips kept, even at their coarsest: every strip is "
                "encoded anew");
            s.keeping = false;
            level_bytes.swap(keeping.all_level_bytes);
            choices.swap(keeping.all_choices);
            for (size_t i = 0; i < records.size(); i++)
                records[i] = FRAME_RECORD_HEADER + level_bytes[i] + sound_sizes[i / levels];
            plan = rate_plan(records, levels, s.limits);
        }
    }
    if (!plan.ok) {
        if (s.coder.fixed_scale >= 0)
            say("at scale %d the limits are not met: %s", s.coder.fixed_scale, plan.why.c_str() + 4);
        else
            say("no quantiser scale meets the limits: %s", plan.why.c_str());
        return EXIT_FAILED;
    }
    std::vector<uint16_t> video_sizes(frames);
    for (uint32_t f = 0; f < frames; f++)
        video_sizes[f] = static_cast<uint16_t>(records[static_cast<size_t>(f) * levels + plan.level[f]] -
                                               FRAME_RECORD_HEADER - sound_sizes[f]);

    if (!write_pass(o, path, place, s, level_bytes, choices, plan, video_sizes, sound_sizes,
                    s.keeping ? &keeping.frames : nullptr, why)) {
        say_failure(why, spool, o.input);
        return EXIT_FAILED;
    }
    progress_line_clear();
    std::string of;
    if (s.limits.size_given) {
        char text[128];
        snprintf(text, sizeof text, " of %llu allowed by %s (%.1f%%)", static_cast<unsigned long long>(s.limits.size),
                 s.budget_text.c_str(), 100.0 * static_cast<double>(plan.total) / static_cast<double>(s.limits.size));
        of = text;
    }
    if (!o.like.empty()) {
        uint64_t kept_strips = 0, whole = 0;
        for (const StripKeeping& k : keeping.frames) {
            kept_strips += static_cast<uint64_t>(__builtin_popcount(k.kept));
            whole += k.whole;
        }
        if (!s.keeping)
            kept_strips = whole = 0;
        const uint64_t all = static_cast<uint64_t>(frames) * static_cast<uint64_t>(s.strips);
        char text[128];
        snprintf(text, sizeof text, "; %llu strips kept (%llu frames whole), %llu encoded anew",
                 static_cast<unsigned long long>(kept_strips), static_cast<unsigned long long>(whole),
                 static_cast<unsigned long long>(all - kept_strips));
        of += text;
    }
    printf("%s: %u frames, %llu bytes of stream%s\n", o.output.c_str(), frames,
           static_cast<unsigned long long>(plan.total), of.c_str());
    return fflush(stdout) == 0 ? 0 : EXIT_FAILED;
}
