// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/decode_run.h"

#include <errno.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/adpcm_decoder.h"
#include "codec/strip_decoder.h"
#include "mix/mix_file.h"
#include "mix/mix_format.h"
#include "mix/movie_lengths.h"
#include "mixdecode/decode_outputs.h"
#include "mixdecode/output_names.h"
#include "mixdecode/picture_batch.h"
#include "mixdecode/wav_writer.h"
#include "progress/progress_line.h"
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

// The movie as the run sees it once the file is checked.
struct Movie {
    MixFile file;
    const char* path = nullptr;
    int strips = 0;
    unsigned fps = 0;  // the header's or --fps
    uint8_t sound_byte = 0;
    bool stereo = false;
    unsigned channels = 1;
    uint32_t rate = 0;
    Totals totals;
    uint32_t first = 1, last = 0;  // the frames shown
};

// Opens and checks the file, counts its frames and holds the request
// against them. False after saying why.
bool open_movie(const Options& o, Movie& m)
{
    m.path = o.input.c_str();
    // The file is read twice, checked and then decoded, and by offsets: so
    // only a file on disk, opened once for both.
    std::string why;
    if (!mix_file_open(m.file, o.input, why)) {
        say("%s", why.c_str());
        return false;
    }
    m.strips = m.file.report.rainbow_blocks;
    m.fps = o.fps != 0 ? o.fps : m.file.report.fps;
    m.sound_byte = m.file.report.sound_mode;
    m.stereo = mix_file_stereo(m.file);
    m.channels = m.stereo ? 2 : 1;
    m.rate = sound_chip_rate_hz(m.sound_byte);

    const uint32_t last_wanted = o.frames_given ? o.last : UINT32_MAX;
    if (!count_totals(m.file.pieces, o.first, last_wanted, m.stereo, m.totals)) {
        say("%s: cannot read: %s", m.path, strerror(errno));
        return false;
    }
    m.first = o.first;
    m.last = o.frames_given ? o.last : static_cast<uint32_t>(m.totals.frames);
    return true;
}

// What the options ask of this movie that it cannot give. False after
// saying why.
bool request_fits(const Options& o, const Movie& m)
{
    if (o.frames_given && m.last > m.totals.frames) {
        say("--frames=%u-%u: the movie has %llu frames", o.first, o.last,
            static_cast<unsigned long long>(m.totals.frames));
        return false;
    }
    if (m.strips == 0 && m.totals.frames > 0) {
        say("%s: the header gives 0 strips a frame (byte 37): no picture size", m.path);
        return false;
    }
    if ((!o.y4m.empty() || !o.video.empty()) && m.fps == 0) {
        say("%s: the header's frame rate is 0 (byte 38): a %s file needs one", m.path, o.y4m.empty() ? "video" : "Y4M");
        return false;
    }
    if (!o.wav.empty() && m.rate == 0) {
        say("%s: sound mode 0x%02X (byte 39) gives no sound rate, so no WAV file", m.path, m.sound_byte);
        return false;
    }
    if (!o.wav.empty() && m.totals.sound_frames > wav_max_frames(m.channels)) {
        say("%s: the sound is longer than a WAV file can hold", m.path);
        return false;
    }
    const std::string clash = output_clash(o, m.file.status, m.first, m.last);
    if (!clash.empty()) {
        say("%s", clash.c_str());
        return false;
    }
    if ((!o.wav.empty() || !o.y4m.empty() || !o.video.empty()) && m.fps != 0 && m.rate != 0 && m.last >= m.first)
        say_lengths(m.last - m.first + 1, m.fps, m.totals.sound_frames, m.rate);
    return true;
}

// The decoders and their buffers, and what the run has met so far.
struct Decoder {
    RainbowState rainbow;
    std::vector<PictureJob> batch;
    std::vector<MixFrame> batch_frames;
    std::vector<uint8_t> piece = std::vector<uint8_t>(LARGEST_PIECE);
    std::vector<uint8_t> rgb;
    std::vector<int16_t> samples[2] = {std::vector<int16_t>(2 * LARGEST_PIECE),
                                       std::vector<int16_t>(2 * LARGEST_PIECE)};
    std::vector<int16_t> interleaved;
    AdpcmChannel sound_state[2];
    AdpcmModel model = AdpcmModel::chip;
    uint64_t damaged_frames = 0, bytes_read = 0;
    bool palette_said = false;
};

void decoder_start(Decoder& d, const Options& o, const Movie& m)
{
    d.rainbow.null_y = o.null_y;
    d.rainbow.null_u = o.null_u;
    d.rainbow.null_v = o.null_v;
    // One picture at a time on one thread; a few a thread on more, so
    // that every thread finds pictures to decode.
    d.batch.resize(o.threads == 1 ? 1 : 4 * o.threads);
    d.batch_frames.resize(d.batch.size());
    for (PictureJob& job : d.batch) {
        job.chunk.resize(LARGEST_PIECE);
        picture_resize(job.picture, m.strips);
    }
    d.interleaved.resize(m.stereo ? 4 * LARGEST_PIECE : 0);
    d.model = o.codec1522 ? AdpcmModel::codec1522 : AdpcmModel::chip;
}

// Reads the index entries and the video pieces of the next frames, from
// `number` on and up to the last shown, into the batch. False after
// saying why.
bool read_batch(Movie& m, Decoder& d, uint32_t number, size_t* count)
{
    size_t n = 0;
    for (; n < d.batch.size() && number + n <= m.last; n++) {
        MixFrame& frame = d.batch_frames[n];
        const uint32_t at = number + static_cast<uint32_t>(n);
        if (!mix_pieces_next(m.file.pieces, frame)) {
            say("%s: cannot read frame %u's index entries: %s", m.path, at, errno ? strerror(errno) : "the file ends");
            return false;
        }
        // Earlier frames are decoded too: the quantiser tables and the
        // sound's predictors carry over from them.
        if (!mix_pieces_read(m.file.pieces, frame.video_offset, frame.video_size, d.batch[n].chunk.data())) {
            say("%s: cannot read frame %u: %s", m.path, at, errno ? strerror(errno) : "the file ends");
            return false;
        }
        d.batch[n].size = frame.video_size;
    }
    *count = n;
    return true;
}

// Says what is wrong with a picture shown, the palette once a run.
void note_picture(Decoder& d, uint32_t number, const FrameResult& result)
{
    if (result.damaged_strips > 0 || result.extra_strips) {
        d.damaged_frames++;
        say("frame %u: %s", number, result.why.c_str());
    }
    if (result.palette && !d.palette_said) {
        say("frame %u: palette strips are shown as grey levels of their colour indices (the palette is the game's)",
            number);
        d.palette_said = true;
    }
}

// Hands a picture shown to every output that takes pictures. False after
// saying why.
bool show_picture(std::vector<DecodeOutput>& outputs, Decoder& d, uint32_t number, const Picture& picture)
{
    ShownPicture shown;
    shown.number = number;
    shown.picture = &picture;
    shown.rgb = &d.rgb;
    for (DecodeOutput& out : outputs) {
        std::string line;
        if (out.kind->picture && !out.kind->picture(out, shown, &line)) {
            say("%s", line.c_str());
            return false;
        }
    }
    return true;
}

// Reads and decodes a frame's sound pieces; *values samples of it,
// interleaved when stereo, are at *samples. False after saying why.
bool decode_sound(Movie& m, Decoder& d, const MixFrame& frame, uint32_t number, const int16_t** samples, size_t* values)
{
    size_t sample_count = 0;
    for (unsigned c = 0; c < m.channels; c++) {
        const uint32_t size = frame.sound_size[c];
        if (!mix_pieces_read(m.file.pieces, frame.sound_offset[c], size, d.piece.data())) {
            say("%s: cannot read frame %u's sound: %s", m.path, number, errno ? strerror(errno) : "the file ends");
            return false;
        }
        d.bytes_read += size;
        adpcm_decode(d.sound_state[c], d.model, d.piece.data(), size, d.samples[c].data());
        sample_count = 2u * size;
    }
    if (!m.stereo) {
        *samples = d.samples[0].data();
        *values = sample_count;
        return true;
    }
    // The two pieces are one chunk's halves, of one size.
    for (size_t i = 0; i < sample_count; i++) {
        d.interleaved[2 * i] = d.samples[0][i];
        d.interleaved[2 * i + 1] = d.samples[1][i];
    }
    *samples = d.interleaved.data();
    *values = 2 * sample_count;
    return true;
}

// Hands a frame's sound to every output that takes sound. False after
// saying why.
bool hand_sound(std::vector<DecodeOutput>& outputs, const int16_t* samples, size_t values)
{
    for (DecodeOutput& out : outputs) {
        std::string line;
        if (out.kind->sound && !out.kind->sound(out, samples, values, &line)) {
            say("%s", line.c_str());
            return false;
        }
    }
    return true;
}

// Decodes every frame up to the last shown, in batches, into the outputs.
// False after saying why.
bool decode_frames(Movie& m, Decoder& d, std::vector<DecodeOutput>& outputs, unsigned threads)
{
    for (uint32_t number = 1; number <= m.last;) {
        size_t count = 0;
        if (!read_batch(m, d, number, &count))
            return false;
        decode_pictures(d.rainbow, d.batch, count, threads);
        for (size_t in_batch = 0; in_batch < count; in_batch++, number++) {
            const MixFrame& frame = d.batch_frames[in_batch];
            const bool shown = number >= m.first;
            d.bytes_read += frame.video_size;
            if (shown) {
                note_picture(d, number, d.batch[in_batch].result);
                if (!show_picture(outputs, d, number, d.batch[in_batch].picture))
                    return false;
            }
            const int16_t* samples = nullptr;
            size_t values = 0;
            if (!decode_sound(m, d, frame, number, &samples, &values))
                return false;
            if (shown && values > 0 && !hand_sound(outputs, samples, values))
                return false;
            progress_line_update("decoding", number, m.last, "frames", d.bytes_read);
        }
    }
    progress_line_clear();
    return true;
}

// Opens every output, in order. False after saying why.
bool open_outputs(std::vector<DecodeOutput>& outputs, const Options& o, const Movie& m, int height)
{
    MovieShape shape;
    shape.height = height;
    shape.fps = m.fps;
    shape.rate = m.rate;
    shape.channels = m.channels;
    shape.sound_frames = m.totals.sound_frames;
    shape.first = m.first;
    shape.last = m.last;
    shape.title = sheet_title(o.title.empty() ? o.input.substr(o.input.rfind('/') + 1) : o.title, m.totals.frames,
                              m.fps, m.sound_byte);
    for (DecodeOutput& out : outputs) {
        std::string line;
        if (!out.kind->open(out, shape, &line)) {
            say("%s", line.c_str());
            return false;
        }
    }
    return true;
}

// Finishes every output, in order; an output finished is whole and stays,
// those after one that fails are discarded. False after saying why.
bool finish_outputs(std::vector<DecodeOutput>& outputs)
{
    for (size_t i = 0; i < outputs.size(); i++) {
        std::string line;
        if (!outputs[i].kind->finish(outputs[i], &line)) {
            say("%s", line.c_str());
            for (size_t j = i; j < outputs.size(); j++)
                outputs[j].kind->discard(outputs[j]);
            return false;
        }
    }
    return true;
}

}  // namespace

int decode_run(const Options& o)
{
    Movie m;
    if (!open_movie(o, m))
        return EXIT_REFUSED;
    if (!request_fits(o, m)) {
        mix_pieces_close(m.file.pieces);
        return EXIT_REFUSED;
    }
    Decoder d;
    decoder_start(d, o, m);

    signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a failed write
    std::vector<DecodeOutput> outputs = decode_outputs(o);
    if (!open_outputs(outputs, o, m, d.batch[0].picture.height) || !decode_frames(m, d, outputs, o.threads)) {
        for (DecodeOutput& out : outputs)
            out.kind->discard(out);
        mix_pieces_close(m.file.pieces);
        return EXIT_REFUSED;
    }
    mix_pieces_close(m.file.pieces);
    if (!finish_outputs(outputs))
        return EXIT_REFUSED;
    if (d.damaged_frames > 0) {
        say("%llu of %u frames damaged", static_cast<unsigned long long>(d.damaged_frames), m.last - m.first + 1);
        return EXIT_DAMAGED;
    }
    return 0;
}
