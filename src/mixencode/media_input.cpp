// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/media_input.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Reads pictures or sound from a media file through FFmpeg. media_open and media_next are the
// demuxing and decoding that both kinds share; video_next passes a frame through the filter graph,
// if one is given, and then to picture_fit, while audio_take draws on a buffer that audio_fill
// tops up with resampled sound. Errors that the libraries only log are caught by keep_errors in
// one shared string, and media_next turns them into failures, so media_log_start has to run before
// anything is opened.
constexpr int LARGEST_INPUT_RATE = 1000000;
constexpr int DRAIN_PIECE = 16384;  // sample frames asked of the resampler's tail at a time

// The log callback serves the whole process and can be called from decoder threads, so first_error
// is touched only under this lock.
std::mutex log_lock;
// The earliest error since library_error last emptied it; later ones are dropped until then. All
// open inputs share it.
std::string first_error;

void keep_errors(void* avcl, int level, const char* format, va_list args)
{
    (void)avcl;
    // FFmpeg's levels grow as the messages matter less, so this drops warnings and chatter and
    // keeps errors and anything graver.
    if (level > AV_LOG_ERROR)
        return;
    char line[512];
    vsnprintf(line, sizeof line, format, args);
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
    std::lock_guard<std::mutex> hold(log_lock);
    if (first_error.empty())
        first_error = line;
}

// Hands the kept message over and forgets it, so one error is reported once. When there is none,
// why stays as it was.
bool library_error(std::string& why)
{
    std::lock_guard<std::mutex> hold(log_lock);
    if (first_error.empty())
        return false;
    why = first_error;
    first_error.clear();
    return true;
}

std::string av_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A reason for a failed call: what the libraries said, else the code's text.
std::string failure(const MediaStream& m, const char* doing, int code)
{
    std::string said;
    if (!library_error(said))
        said = av_text(code);
    return m.path + ": " + doing + ": " + said;
}

// On failure, what was opened or allocated so far stays in m for media_close to free.
bool media_open(MediaStream& m, const std::string& path, AVMediaType type, unsigned threads, bool& no_stream,
                std::string& why)
{
    no_stream = false;
    m.path = path;
    // INPUT names a file: "file:" keeps a name with a colon in it ("a:b.mkv")
    // from being taken for a protocol and its rest for an address.
    const std::string url = "file:" + path;
    int r = avformat_open_input(&m.format, url.c_str(), nullptr, nullptr);
    if (r < 0) {
        why = failure(m, "cannot open", r);
        return false;
    }
    r = avformat_find_stream_info(m.format, nullptr);
    if (r < 0) {
        why = failure(m, "cannot read", r);
        return false;
    }
    const AVCodec* decoder = nullptr;
    m.index = av_find_best_stream(m.format, type, -1, -1, &decoder, 0);
    if (m.index < 0) {
        // Only a file without such a stream sets no_stream. A stream that exists but has no
        // decoder is a failure with its own reason, so a caller can accept a silent file without
        // hiding a broken one.
        no_stream = m.index == AVERROR_STREAM_NOT_FOUND;
        why = m.path + (type == AVMEDIA_TYPE_VIDEO ? ": has no pictures" : ": has no sound");
        if (!no_stream)
            why = failure(m, "cannot decode", m.index);
        return false;
    }
    for (unsigned i = 0; i < m.format->nb_streams; i++) {
        if (static_cast<int>(i) != m.index)
            m.format->streams[i]->discard = AVDISCARD_ALL;
    }
    m.codec = avcodec_alloc_context3(decoder);
    m.packet = av_packet_alloc();
    m.frame = av_frame_alloc();
    if (!m.codec || !m.packet || !m.frame) {
        why = m.path + ": out of memory";
        return false;
    }
    r = avcodec_parameters_to_context(m.codec, m.format->streams[m.index]->codecpar);
    if (r >= 0) {
        // The thread count and the stream's parameters take effect when the decoder opens, so both
        // are set before avcodec_open2.
        m.codec->thread_count = static_cast<int>(threads);
        r = avcodec_open2(m.codec, decoder, nullptr);
    }
    if (r < 0) {
        why = failure(m, "cannot decode", r);
        return false;
    }
    return true;
}

// A YUV4MPEG2 file is nothing but whole frames after its header, yet
// FFmpeg's reader ends at a cut frame as at the file's end, without a
// word: bytes read past the last whole frame are such a cut.
bool cut_inside_a_frame(const MediaStream& m)
{
    // Before the first packet data_end marks nothing, so there is no cut to tell. Otherwise, if
    // the last whole packet ended at byte 9000 and the reader stands at 9400, those 400 bytes
    // belong to a cut frame.
    if (strcmp(m.format->iformat->name, "yuv4mpegpipe") != 0 || !m.format->pb || m.packets == 0)
        return false;
    return avio_tell(m.format->pb) > m.data_end;
}

// The stream's next decoded frame into m.frame: 1, 0 at the end, -1 on a
// failure.
int media_next(MediaStream& m, std::string& why)
{
    // The decoder is asked first and fed one packet only when it wants more, since a packet may
    // yield no frame or several.
    for (;;) {
        int r = avcodec_receive_frame(m.codec, m.frame);
        if (r == 0) {
            // A decoder may log an error and still return a patched-up frame. Such a frame counts
            // as damage and is not passed on.
            if (library_error(why)) {
                why = m.path + ": damaged: " + why;
                return -1;
            }
            return 1;
        }
        if (r == AVERROR_EOF)
            return 0;
        if (r != AVERROR(EAGAIN)) {
            why = failure(m, "cannot decode", r);
            return -1;
        }
        r = av_read_frame(m.format, m.packet);
        if (r == AVERROR_EOF && cut_inside_a_frame(m)) {
            why = m.path + ": ends inside picture " + std::to_string(m.packets + 1) + ", after " +
                  std::to_string(m.packets) + " whole ones: the file is cut short";
            return -1;
        }
        if (r == AVERROR_EOF) {
            // A null packet tells the decoder that the input is over. The loop then collects the
            // frames it still holds, until it answers AVERROR_EOF.
            m.draining = true;
            r = avcodec_send_packet(m.codec, nullptr);
            if (r < 0 && r != AVERROR_EOF) {
                why = failure(m, "cannot decode", r);
                return -1;
            }
            continue;
        }
        if (r < 0) {
            why = failure(m, "cannot read", r);
            return -1;
        }
        if (m.packet->stream_index == m.index) {
            m.packets++;
            // Where the last packet's bytes end in the file, for cut_inside_a_frame; a negative
            // pos means the position is unknown.
            if (m.packet->pos >= 0)
                m.data_end = m.packet->pos + m.packet->size;
            // The decoder has just asked for input, so it has room for this packet. It keeps its
            // own reference to the data, which lets the packet be released before the result is
            // checked.
            r = avcodec_send_packet(m.codec, m.packet);
            av_packet_unref(m.packet);
            if (r < 0) {
                why = failure(m, "cannot decode", r);
                return -1;
            }
        } else {
            av_packet_unref(m.packet);
        }
        if (library_error(why)) {
            why = m.path + ": damaged: " + why;
            return -1;
        }
    }
}

// Each of these calls accepts null and leaves its pointer null, so this also suits a media_open
// that stopped halfway, and a second call.
void media_close(MediaStream& m)
{
    av_frame_free(&m.frame);
    av_packet_free(&m.packet);
    avcodec_free_context(&m.codec);
    avformat_close_input(&m.format);
}

// The next picture from the decoder through in.graph, into in.filtered.
int graph_next(VideoInput& in, std::string& why)
{
    FilterGraph& g = in.graph;
    for (;;) {
        // The graph is emptied before it is fed. A pull gives 1 with a picture, -1 at the end and
        // -2 on a failure; any other answer asks for another frame, or means the end once the
        // input is closed.
        if (g.graph) {
            const int pulled = filter_graph_pull(g, in.filtered, why);
            if (pulled == 1)
                return 1;
            if (pulled == -2)
                return -1;
            if (pulled == -1 || in.graph_closed)
                return 0;
        }
        const int got = media_next(in.media, why);
        if (got < 0)
            return -1;
        if (got == 0) {
            if (!g.graph)
                return 0;
            // The graph may still hold pictures when the decoder has none left, so the end is
            // pushed once, with the time at which the last picture stops, and the loop goes back
            // to pulling.
            in.graph_closed = true;
            if (!filter_graph_push(g, nullptr, in.graph_end, why))
                return -1;
            continue;
        }
        AVFrame* f = in.media.frame;
        const AVStream* s = in.media.format->streams[in.media.index];
        // One picture's time in the stream's time base, for a picture
        // that gives none.
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        // At 25 pictures a second and a time base of 1/1000 the step is 40. A time base too coarse
        // for the rate would round to 0, so the step is at least 1 and times still advance.
        int64_t step = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), s->time_base) : 1;
        if (step < 1)
            step = 1;
        // The graph is built at the first decoded frame, which gives the size, format and pixel
        // shape it needs.
        if (!g.graph) {
            in.filtered = av_frame_alloc();
            GraphInput gi;
            gi.width = f->width;
            gi.height = f->height;
            gi.format = f->format;
            gi.time_num = s->time_base.num;
            gi.time_den = s->time_base.den;
            gi.aspect_num = f->sample_aspect_ratio.num;
            gi.aspect_den = f->sample_aspect_ratio.den;
            if (!in.filtered) {
                why = in.media.path + ": out of memory";
                return -1;
            }
            if (!filter_graph_open(g, in.graph_text, gi, -1, "the filter graph '" + in.graph_text + "'", why))
                return -1;
        }
        // A picture without a time starts where the one before it ended: after a picture at 80
        // that lasts 40, it gets 120.
        f->pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : in.graph_end;
        in.graph_end = f->pts + (f->pkt_duration > 0 ? f->pkt_duration : step);
        const bool pushed = filter_graph_push(g, f, 0, why);
        // The frame is released whether or not the push worked, hence the result kept aside.
        av_frame_unref(f);
        if (!pushed)
            return -1;
    }
}

// Keeps the steps between the pictures' times, which tell a variable rate.
void note_time(VideoInput& in, int64_t t)
{
    if (t == AV_NOPTS_VALUE)
        return;
    // The first time has nothing to be measured against. The second sets both bounds, and later
    // ones widen them: times 0, 33 and 67 give steps 33 and 34, so step_low is 33 and step_high
    // 34.
    if (in.timed > 0) {
        const int64_t step = t - in.last_time;
        in.step_low = in.timed == 1 || step < in.step_low ? step : in.step_low;
        in.step_high = in.timed == 1 || step > in.step_high ? step : in.step_high;
    } else {
        in.first_time = t;
    }
    in.last_time = t;
    in.timed++;
}

}  // namespace

bool media_library_error(std::string& why)
{
    return library_error(why);
}

void media_log_start()
{
    av_log_set_callback(keep_errors);
}

bool video_open(VideoInput& in, const std::string& path, unsigned threads, std::string& why)
{
    bool no_stream;
    if (!media_open(in.media, path, AVMEDIA_TYPE_VIDEO, threads, no_stream, why))
        return false;
    const AVStream* s = in.media.format->streams[in.media.index];
    in.width = in.media.codec->width;
    in.height = in.media.codec->height;
    AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
    // When the file tells no usable rate, rate_num and rate_den keep the values they had.
    if (rate.num > 0 && rate.den > 0) {
        in.rate_num = rate.num;
        in.rate_den = rate.den;
    }
    in.time_num = s->time_base.num;
    in.time_den = s->time_base.den;
    return true;
}

int video_next(VideoInput& in, Picture& p, std::string& why)
{
    const bool graph = !in.graph_text.empty();
    const int got = graph ? graph_next(in, why) : media_next(in.media, why);
    if (got <= 0)
        return got;
    AVFrame* f = graph ? in.filtered : in.media.frame;
    note_time(in, f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts);
    const AVRational aspect =
        av_guess_sample_aspect_ratio(in.media.format, in.media.format->streams[in.media.index], f);
    const bool ok = picture_fit(in.fit, f, aspect, p, why);
    // picture_fit has read the frame by now, so it is released before the result is looked at, on
    // success and failure alike.
    av_frame_unref(f);
    if (!ok) {
        why = in.media.path + ": " + why;
        return -1;
    }
    // An empty notice does not wipe an earlier one, so in.notice keeps the latest that said
    // something.
    if (!in.fit.notice.empty())
        in.notice = in.fit.notice;
    return 1;
}

void video_close(VideoInput& in)
{
    picture_fit_free(in.fit);
    filter_graph_close(in.graph);
    av_frame_free(&in.filtered);
    media_close(in.media);
}

// The speed stretches the sound: above 1 more samples are made from each one read, so 25/24 makes
// it last 25/24 as long.
bool audio_open(AudioInput& in, const std::string& path, int channels, AdpcmRate rate, int64_t speed_num,
                int64_t speed_den, bool& no_stream, std::string& why)
{
    if (!media_open(in.media, path, AVMEDIA_TYPE_AUDIO, 1, no_stream, why))
        return false;
    in.channels = channels;
    if (in.media.codec->sample_rate > 0)
        in.seconds_per_read_frame =
            static_cast<double>(speed_num) / static_cast<double>(speed_den) / in.media.codec->sample_rate;
    in.seconds_per_made_frame = static_cast<double>(rate.denominator) / rate.numerator;
    AVCodecContext* c = in.media.codec;
    AVChannelLayout from;
    // Some files give a channel count without saying which speaker each channel is for. The
    // resampler then gets the usual layout for that count, or mono when the count is missing too.
    if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || c->ch_layout.nb_channels == 0)
        av_channel_layout_default(&from, c->ch_layout.nb_channels > 0 ? c->ch_layout.nb_channels : 1);
    else
        av_channel_layout_copy(&from, &c->ch_layout);
    AVChannelLayout to;
    av_channel_layout_default(&to, channels);
    // The resampler takes whole numbers: out / in = rate x speed / input rate.
    int64_t out = static_cast<int64_t>(rate.numerator) * speed_num;
    int64_t inr = static_cast<int64_t>(rate.denominator) * speed_den * c->sample_rate;
    // For 22050 out of 48000 at speed 1 the common divisor is 150, which leaves 147 to 320.
    const int64_t g = av_gcd(out, inr);
    out /= g;
    inr /= g;
    // The resampler takes its rates as int. Halving both keeps their ratio nearly the same, and
    // rounding up keeps either from reaching 0.
    while (out > INT_MAX || inr > INT_MAX) {
        out = (out + 1) / 2;
        inr = (inr + 1) / 2;
    }
    // An input rate of zero or beyond the limit becomes an error code here, so it takes the same
    // way out as a failure of the resampler.
    int r = c->sample_rate > 0 && c->sample_rate <= LARGEST_INPUT_RATE
                ? swr_alloc_set_opts2(&in.resampler, &to, AV_SAMPLE_FMT_S16, static_cast<int>(out), &from,
                                      c->sample_fmt, static_cast<int>(inr), 0, nullptr)
                : AVERROR_INVALIDDATA;
    av_channel_layout_uninit(&from);
    av_channel_layout_uninit(&to);
    // A filter for the ratio's nearest of 1024 phases, not its exact
    // fraction: an odd input rate would otherwise ask for millions.
    if (r >= 0)
        r = av_opt_set_int(in.resampler, "exact_rational", 0, 0);
    if (r >= 0)
        r = swr_init(in.resampler);
    if (r < 0) {
        why = failure(in.media, "cannot resample the sound", r);
        return false;
    }
    return true;
}

namespace {

// The resampler's tail after the last frame, until it gives no more. At a
// low input rate its filter holds seconds of sound, far more than
// swr_get_out_samples says is left, so it is asked until it is empty.
bool audio_drain(AudioInput& in, std::string& why)
{
    // Null input makes swr_convert give out what it still holds. Each round grows the buffer by a
    // full piece and then trims it to what was made; a round that makes nothing ends the sound.
    for (;;) {
        const size_t had = in.samples.size();
        in.samples.resize(had + static_cast<size_t>(DRAIN_PIECE) * in.channels);
        // Taken anew each round, as the resize may have moved the samples.
        uint8_t* out = reinterpret_cast<uint8_t*>(in.samples.data() + had);
        const int made = swr_convert(in.resampler, &out, DRAIN_PIECE, nullptr, 0);
        if (made < 0) {
            in.samples.resize(had);
            why = failure(in.media, "cannot resample the sound", made);
            return false;
        }
        in.samples.resize(had + static_cast<size_t>(made) * in.channels);
        in.made_frames += static_cast<uint64_t>(made);
        if (made == 0)
            break;
    }
    in.ended = true;
    return true;
}

// Converts the next decoded frame (or the resampler's tail) into samples.
bool audio_fill(AudioInput& in, std::string& why)
{
    // Samples before in.first have been handed out. Dropping them first keeps the buffer from
    // growing with the length of the sound.
    if (in.first > 0) {
        in.samples.erase(in.samples.begin(), in.samples.begin() + static_cast<ptrdiff_t>(in.first));
        in.first = 0;
    }
    const int got = media_next(in.media, why);
    if (got < 0)
        return false;
    if (!got)
        return audio_drain(in, why);
    const AVFrame* f = in.media.frame;
    const int input = f->nb_samples;
    // An upper bound that counts what the resampler holds back from earlier frames; the buffer is
    // cut to the true number after the conversion.
    const int room = swr_get_out_samples(in.resampler, input);
    if (room < 0) {
        why = in.media.path + ": cannot resample the sound";
        return false;
    }
    const size_t had = in.samples.size();
    in.samples.resize(had + static_cast<size_t>(room) * in.channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(in.samples.data() + had);
    const int made = swr_convert(in.resampler, &out, room, const_cast<const uint8_t**>(f->extended_data), input);
    av_frame_unref(in.media.frame);
    if (made < 0) {
        why = failure(in.media, "cannot resample the sound", made);
        return false;
    }
    in.samples.resize(had + static_cast<size_t>(made) * in.channels);
    in.read_frames += static_cast<uint64_t>(input);
    in.made_frames += static_cast<uint64_t>(made);
    return true;
}

}  // namespace

bool audio_take(AudioInput& in, int16_t* out, size_t count, std::string& why)
{
    const size_t wanted = count * static_cast<size_t>(in.channels);
    // One fill may add nothing while the resampler gathers input, so this repeats until there is
    // enough or the sound has ended.
    while (!in.ended && in.samples.size() - in.first < wanted) {
        if (!audio_fill(in, why))
            return false;
    }
    const size_t have = in.samples.size() - in.first;
    const size_t n = have < wanted ? have : wanted;
    memcpy(out, in.samples.data() + in.first, n * sizeof(int16_t));
    in.first += n;
    // Past the end the rest is silence and the call still succeeds; in.padded tells how much. With
    // 1000 stereo frames wanted and 700 left, 1400 values are copied, 600 zeroed, and padded grows
    // by 300.
    if (n < wanted) {
        memset(out + n, 0, (wanted - n) * sizeof(int16_t));
        in.padded += (wanted - n) / static_cast<size_t>(in.channels);
    }
    return true;
}

void audio_close(AudioInput& in)
{
    swr_free(&in.resampler);
    media_close(in.media);
}
