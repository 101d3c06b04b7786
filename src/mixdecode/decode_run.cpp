// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/decode_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/adpcm_decoder.h"
#include "codec/strip_decoder.h"
#include "mix/mix_file.h"
#include "mix/mix_format.h"
#include "mix/movie_lengths.h"
#include "mixdecode/output_names.h"
#include "mixdecode/picture_batch.h"
#include "mixdecode/video_file.h"
#include "mixdecode/wav_writer.h"
#include "mixdecode/y4m_writer.h"
#include "progress/progress_line.h"
#include "sheet/colour.h"
#include "sheet/contact_sheet.h"
#include "sheet/png_writer.h"
#include "sheet/sheet_title.h"

namespace {

// Every failure ends with status 1, as in the project's other programs: a
// damaged frame or sound piece (the outputs are complete), and also a file
// refused or an output that cannot be written (standard error says which).
constexpr int EXIT_DAMAGED = 1;
constexpr int EXIT_REFUSED = 1;
constexpr size_t LARGEST_PIECE = 65535;

// Every message is one line on standard error, never behind a progress line.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    progress_line_say("mixdecode", format, args);
    va_end(args);
}

struct Output {
    std::string name;  // as given
    FILE* file = nullptr;
    bool is_stdout = false;
    bool made = false;  // a plain file of this name, which a failed run removes
    std::vector<char> buffer;
};

// A plain file under the name itself (not a link, a device or a FIFO) is
// one a failed run may remove.
bool is_plain_file(const std::string& name)
{
    struct stat info;
    return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool output_open(Output& out, const std::string& name)
{
    out.name = name;
    if (name == "-") {
        out.file = stdout;
        out.is_stdout = true;
    } else {
        out.file = fopen(name.c_str(), "wb");
        if (!out.file)
            return false;
        out.made = is_plain_file(name);
    }
    out.buffer.resize(256 * 1024);
    setvbuf(out.file, out.buffer.data(), _IOFBF, out.buffer.size());
    return true;
}

const char* output_shown(const Output& out)
{
    return out.is_stdout ? "standard output" : out.name.c_str();
}

bool output_close(Output& out)
{
    if (!out.file)
        return true;
    bool ok = fflush(out.file) == 0 && !ferror(out.file);
    if (!out.is_stdout && fclose(out.file) != 0)
        ok = false;
    out.file = nullptr;
    return ok;
}

// A run that fails leaves no output cut short under its name.
void output_remove(Output& out)
{
    output_close(out);
    if (out.made)
        unlink(out.name.c_str());
    out.made = false;
}

struct Totals {
    uint64_t frames = 0;
    uint64_t sound_frames = 0;  // sample frames of the chosen frames
};

bool count_totals(MixPieces& m, uint32_t first, uint32_t last, bool stereo, Totals& t)
{
    MixFrame frame;
    uint32_t number = 0;
    while (mix_pieces_next(m, frame)) {
        number++;
        t.frames++;
        if (number < first || number > last)
            continue;
        const uint32_t bytes = stereo ? std::min(frame.sound_size[0], frame.sound_size[1]) : frame.sound_size[0];
        t.sound_frames += 2u * bytes;
    }
    const bool ok = errno == 0;
    mix_pieces_rewind(m);
    return ok;
}

// The WAV and the pictures should last as long; when a frame rate makes them
// differ by more than a frame, the rate that mends it is told.
void say_lengths(uint64_t frames, unsigned fps, uint64_t sample_frames, uint32_t rate)
{
    const mix::LengthCheck check = mix::compare_lengths(frames, fps, sample_frames, rate);
    if (!check.differ)
        return;
    std::string mend;
    if (check.agreeing_fps != 0 && check.agreeing_fps != fps)
        mend = "; --fps=" + std::to_string(check.agreeing_fps) + " makes them agree";
    say("the sound lasts %s s and the pictures %s s at %u fps, more than a frame apart%s",
        mix::format_seconds(sample_frames, rate).c_str(), mix::format_seconds(frames, fps).c_str(), fps, mend.c_str());
}

}  // namespace

int decode_run(const Options& o)
{
    const char* path = o.input.c_str();
    // The file is read twice, checked and then decoded, and by offsets: so
    // only a file on disk, opened once for both.
    MixFile file;
    std::string why;
    if (!mix_file_open(file, o.input, why)) {
        say("%s", why.c_str());
        return EXIT_REFUSED;
    }
    MixPieces& mix = file.pieces;
    const int strips = file.report.rainbow_blocks;
    const unsigned fps = o.fps != 0 ? o.fps : file.report.fps;
    const uint8_t sound_byte = file.report.sound_mode;
    const bool stereo = mix_file_stereo(file);
    const unsigned channels = stereo ? 2 : 1;
    const uint32_t rate = sound_chip_rate_hz(sound_byte);

    Totals totals;
    const uint32_t last_wanted = o.frames_given ? o.last : UINT32_MAX;
    if (!count_totals(mix, o.first, last_wanted, stereo, totals)) {
        say("%s: cannot read: %s", path, strerror(errno));
        return EXIT_REFUSED;
    }
    const uint32_t first = o.first;
    const uint32_t last = o.frames_given ? o.last : static_cast<uint32_t>(totals.frames);
    if (o.frames_given && last > totals.frames) {
        say("--frames=%u-%u: the movie has %llu frames", o.first, o.last,
            static_cast<unsigned long long>(totals.frames));
        return EXIT_REFUSED;
    }
    if (strips == 0 && totals.frames > 0) {
        say("%s: the header gives 0 strips a frame (byte 37): no picture size", path);
        return EXIT_REFUSED;
    }
    if ((!o.y4m.empty() || !o.video.empty()) && fps == 0) {
        say("%s: the header's frame rate is 0 (byte 38): a %s file needs one", path, o.y4m.empty() ? "video" : "Y4M");
        return EXIT_REFUSED;
    }
    if (!o.wav.empty() && rate == 0) {
        say("%s: sound mode 0x%02X (byte 39) gives no sound rate, so no WAV file", path, sound_byte);
        return EXIT_REFUSED;
    }
    if (!o.wav.empty() && totals.sound_frames > wav_max_frames(channels)) {
        say("%s: the sound is longer than a WAV file can hold", path);
        return EXIT_REFUSED;
    }

    const std::string clash = output_clash(o, file.status, first, last);
    if (!clash.empty()) {
        say("%s", clash.c_str());
        return EXIT_REFUSED;
    }
    if ((!o.wav.empty() || !o.y4m.empty() || !o.video.empty()) && fps != 0 && rate != 0 && last >= first)
        say_lengths(last - first + 1, fps, totals.sound_frames, rate);

    signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a failed write
    Output y4m, wav;
    VideoFile video;
    std::string video_why;
    const auto fail = [&]() {
        output_remove(y4m);
        output_remove(wav);
        video_file_remove(video);
        mix_pieces_close(mix);
        return EXIT_REFUSED;
    };
    if (!o.y4m.empty() && !output_open(y4m, o.y4m)) {
        say("%s: cannot create: %s", o.y4m.c_str(), strerror(errno));
        return fail();
    }
    if (!o.wav.empty() && !output_open(wav, o.wav)) {
        say("%s: cannot create: %s", o.wav.c_str(), strerror(errno));
        return fail();
    }
    if (!o.video.empty()) {
        VideoFileSettings settings;
        settings.height = strips * STRIP_LINES;
        settings.fps = fps;
        settings.sound_rate = rate;
        settings.channels = rate != 0 ? channels : 0;
        if (!video_file_open(video, o.video, settings, video_why)) {
            say("%s", video_why.c_str());
            return fail();
        }
    }
    if (!o.png_dir.empty() && mkdir(o.png_dir.c_str(), 0777) != 0 && errno != EEXIST) {
        say("%s: cannot create the folder: %s", o.png_dir.c_str(), strerror(errno));
        return fail();
    }
    bool write_ok = true;
    const char* failed_output = nullptr;
    if (y4m.file && !y4m_write_header(y4m.file, strips * STRIP_LINES, fps))
        failed_output = output_shown(y4m);
    if (wav.file && !wav_write_header(wav.file, rate, channels, totals.sound_frames))
        failed_output = output_shown(wav);

    RainbowState rainbow;
    rainbow.null_y = o.null_y;
    rainbow.null_u = o.null_u;
    rainbow.null_v = o.null_v;
    // One picture at a time on one thread; a few a thread on more, so
    // that every thread finds pictures to decode.
    std::vector<PictureJob> batch(o.threads == 1 ? 1 : 4 * o.threads);
    std::vector<MixFrame> batch_frames(batch.size());
    for (PictureJob& job : batch) {
        job.chunk.resize(LARGEST_PIECE);
        picture_resize(job.picture, strips);
    }
    const int height = batch[0].picture.height;
    std::vector<uint8_t> piece(LARGEST_PIECE);
    std::vector<uint8_t> rgb;
    std::vector<int16_t> samples[2] = {std::vector<int16_t>(2 * LARGEST_PIECE),
                                       std::vector<int16_t>(2 * LARGEST_PIECE)};
    std::vector<int16_t> interleaved(stereo ? 4 * LARGEST_PIECE : 0);
    const bool sound_wanted = wav.file || video_file_is_open(video);
    AdpcmChannel sound_state[2];
    const AdpcmModel model = o.codec1522 ? AdpcmModel::codec1522 : AdpcmModel::chip;
    ContactSheet sheet;
    if (!o.sheet.empty() && last >= first)
        sheet_start(sheet, first, last, height, fps,
                    sheet_title(o.title.empty() ? o.input.substr(o.input.rfind('/') + 1) : o.title, totals.frames, fps,
                                sound_byte));

    uint64_t damaged_frames = 0, bytes_read = 0;
    bool palette_said = false;
    for (uint32_t number = 1; number <= last && !failed_output && write_ok && video_why.empty();) {
        size_t count = 0;
        for (; count < batch.size() && number + count <= last; count++) {
            MixFrame& frame = batch_frames[count];
            const uint32_t at = number + static_cast<uint32_t>(count);
            if (!mix_pieces_next(mix, frame)) {
                say("%s: cannot read frame %u's index entries: %s", path, at,
                    errno ? strerror(errno) : "the file ends");
                return fail();
            }
            // Earlier frames are decoded too: the quantiser tables and the
            // sound's predictors carry over from them.
            if (!mix_pieces_read(mix, frame.video_offset, frame.video_size, batch[count].chunk.data())) {
                say("%s: cannot read frame %u: %s", path, at, errno ? strerror(errno) : "the file ends");
                return fail();
            }
            batch[count].size = frame.video_size;
        }
        decode_pictures(rainbow, batch, count, o.threads);
        for (size_t in_batch = 0; in_batch < count && !failed_output && video_why.empty(); in_batch++, number++) {
            const MixFrame& frame = batch_frames[in_batch];
            const Picture& picture = batch[in_batch].picture;
            const FrameResult& result = batch[in_batch].result;
            const bool shown = number >= first;
            bytes_read += frame.video_size;
            if (shown) {
                if (result.damaged_strips > 0 || result.extra_strips) {
                    damaged_frames++;
                    say("frame %u: %s", number, result.why.c_str());
                }
                if (result.palette && !palette_said) {
                    say("frame %u: palette strips are shown as grey levels of their colour indices (the palette is the "
                        "game's)",
                        number);
                    palette_said = true;
                }
                if (y4m.file && !y4m_write_frame(y4m.file, picture))
                    failed_output = output_shown(y4m);
                if (video_file_is_open(video) && !video_file_picture(video, picture, video_why))
                    break;
                const bool on_sheet = !o.sheet.empty() && sheet_wants(sheet, number);
                if (!o.png_dir.empty() || on_sheet)
                    picture_to_rgb(picture, rgb);
                if (!o.png_dir.empty()) {
                    char name[32];
                    snprintf(name, sizeof name, "/FRAME%05u.PNG", number);
                    const std::string file = o.png_dir + name;
                    std::string why;
                    if (!png_write_rgb(file, rgb.data(), PICTURE_WIDTH, picture.height, why)) {
                        say("%s: cannot write: %s", file.c_str(), why.c_str());
                        write_ok = false;
                        break;
                    }
                }
                if (on_sheet)
                    sheet_add(sheet, number, rgb, picture.height);
            }

            size_t sample_count = 0;
            for (unsigned c = 0; c < channels; c++) {
                const uint32_t size = frame.sound_size[c];
                if (!mix_pieces_read(mix, frame.sound_offset[c], size, piece.data())) {
                    say("%s: cannot read frame %u's sound: %s", path, number,
                        errno ? strerror(errno) : "the file ends");
                    return fail();
                }
                bytes_read += size;
                adpcm_decode(sound_state[c], model, piece.data(), size, samples[c].data());
                sample_count = 2u * size;
            }
            if (shown && sound_wanted && sample_count > 0) {
                if (stereo) {
                    // The two pieces are one chunk's halves, of one size.
                    for (size_t i = 0; i < sample_count; i++) {
                        interleaved[2 * i] = samples[0][i];
                        interleaved[2 * i + 1] = samples[1][i];
                    }
                }
                const int16_t* sound = stereo ? interleaved.data() : samples[0].data();
                if (wav.file && !wav_write_samples(wav.file, sound, channels * sample_count))
                    failed_output = output_shown(wav);
                if (video_file_is_open(video) && !video_file_sound(video, sound, sample_count, video_why))
                    break;
            }
            progress_line_update("decoding", number, last, "frames", bytes_read);
        }
    }
    progress_line_clear();
    if (!video_why.empty()) {
        say("%s", video_why.c_str());
        return fail();
    }

    // The sheet comes last: when only it fails, the other outputs are whole.
    const bool frames_done = !failed_output && write_ok;
    bool sheet_ok = true;
    if (frames_done && !o.sheet.empty() && last >= first) {
        std::string why;
        if (!png_write_rgb(o.sheet, sheet.rgb.data(), sheet.width, sheet.height, why)) {
            say("%s: cannot write: %s", o.sheet.c_str(), why.c_str());
            sheet_ok = false;
        }
    }
    if (!output_close(y4m) && !failed_output)
        failed_output = output_shown(y4m);
    if (!output_close(wav) && !failed_output)
        failed_output = output_shown(wav);
    if (!failed_output && frames_done && video_file_is_open(video) && !video_file_finish(video, video_why)) {
        say("%s", video_why.c_str());
        return fail();
    }
    mix_pieces_close(mix);
    if (failed_output) {
        say("%s: cannot write: %s", failed_output, strerror(errno));
        return fail();
    }
    if (!frames_done)
        return fail();
    if (!sheet_ok)
        return EXIT_REFUSED;
    if (damaged_frames > 0) {
        say("%llu of %u frames damaged", static_cast<unsigned long long>(damaged_frames), last - first + 1);
        return EXIT_DAMAGED;
    }
    return 0;
}
