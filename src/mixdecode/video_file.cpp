// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/video_file.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "codec/pixel_ratio.h"

#include "mixdecode/video_libraries.h"

struct VideoFileState {
    VideoContainer container = VideoContainer::none;
    bool made = false;  // a plain file of this name, which a failure removes
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* sound_stream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* to_limited = nullptr;  // MP4: full range to the range players expect
    SwrContext* resampler = nullptr;   // the chip's samples to the sound encoder's
    AVAudioFifo* fifo = nullptr;       // converted samples not yet a whole encoder frame
    int64_t pictures = 0, sample_frames = 0;
};

namespace {

const VideoLibraries* av = nullptr;

// The libraries' own first error line since the last call, kept rather
// than printed: every failure is told in one line of ours.
std::string library_said;

void keep_first_error(void*, int level, const char* format, va_list args)
{
    if (level > AV_LOG_ERROR || !library_said.empty())
        return;
    char line[512];
    vsnprintf(line, sizeof line, format, args);
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
    library_said = line;
}

std::string reason(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av->av_strerror(code, text, sizeof text);
    return text;
}

std::string failure(const VideoFile& f, const char* doing, int code)
{
    const std::string shown = f.name == "-" ? "standard output" : f.name;
    std::string why = shown + ": " + doing + ": " + reason(code);
    if (!library_said.empty() && library_said != reason(code))
        why += " (" + library_said + ")";
    library_said.clear();
    return why;
}

bool is_plain_file(const std::string& name)
{
    struct stat info;
    return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// AAC codes only these rates: the chip's is raised to the next one.
int aac_rate_for(uint32_t rate)
{
    static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (int r : rates) {
        if (static_cast<uint32_t>(r) >= rate)
            return r;
    }
    return 48000;
}

const AVCodec* find_encoder(VideoContainer c, bool picture, const char*& wanted)
{
    if (c == VideoContainer::mp4) {
        // Of the H.264 encoders only libx264 needs no device.
        wanted = picture ? "libx264 (H.264)" : "aac";
        return av->avcodec_find_encoder_by_name(picture ? "libx264" : "aac");
    }
    wanted = picture ? "ffv1" : "flac";
    return av->avcodec_find_encoder(picture ? AV_CODEC_ID_FFV1 : AV_CODEC_ID_FLAC);
}

// Every packet the encoder has ready goes to the file.
bool drain(VideoFile& f, AVCodecContext* codec, AVStream* stream, std::string& why)
{
    VideoFileState& s = *f.state;
    for (;;) {
        int r = av->avcodec_receive_packet(codec, s.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            why = failure(f, "cannot encode", r);
            return false;
        }
        av->av_packet_rescale_ts(s.packet, codec->time_base, stream->time_base);
        s.packet->stream_index = stream->index;
        r = av->av_interleaved_write_frame(s.format, s.packet);
        if (r < 0) {
            why = failure(f, "cannot write", r);
            return false;
        }
    }
}

bool encode(VideoFile& f, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& why)
{
    const int r = av->avcodec_send_frame(codec, frame);
    if (r < 0 && !(r == AVERROR_EOF && !frame)) {
        why = failure(f, "cannot encode", r);
        return false;
    }
    return drain(f, codec, stream, why);
}

bool open_video(VideoFile& f, const VideoFileSettings& settings, std::string& why)
{
    VideoFileState& s = *f.state;
    const char* wanted;
    const AVCodec* encoder = find_encoder(s.container, true, wanted);
    if (!encoder) {
        why = f.name + ": this FFmpeg has no " + wanted + " encoder" +
              (s.container == VideoContainer::mp4 ? "; a .mkv file needs none that is missing" : "");
        return false;
    }
    s.video_stream = av->avformat_new_stream(s.format, nullptr);
    s.video = av->avcodec_alloc_context3(encoder);
    s.picture = av->av_frame_alloc();
    if (!s.video_stream || !s.video || !s.picture) {
        why = failure(f, "cannot start the pictures", AVERROR(ENOMEM));
        return false;
    }
    AVCodecContext* c = s.video;
    c->width = PICTURE_WIDTH;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, static_cast<int>(settings.fps)};
    c->framerate = AVRational{static_cast<int>(settings.fps), 1};
    c->sample_aspect_ratio = AVRational{PIXEL_ASPECT_WIDTH, PIXEL_ASPECT_HEIGHT};
    // The chip's colours: BT.601 weights; chroma centred in each 2 x 2 cell.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->chroma_sample_location = AVCHROMA_LOC_CENTER;
    if (s.container == VideoContainer::mp4) {
        c->color_range = AVCOL_RANGE_MPEG;
        av->av_opt_set(c->priv_data, "crf", "18", 0);
        av->av_opt_set(c->priv_data, "preset", "medium", 0);
    } else {
        c->color_range = AVCOL_RANGE_JPEG;
        c->gop_size = 1;  // every frame a key frame: an editor cuts anywhere
        av->av_opt_set_int(c->priv_data, "level", 3, 0);
    }
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = av->avcodec_open2(c, encoder, nullptr);
    if (r >= 0)
        r = av->avcodec_parameters_from_context(s.video_stream->codecpar, c);
    if (r < 0) {
        why = failure(f, "cannot start the pictures", r);
        return false;
    }
    s.video_stream->time_base = c->time_base;
    s.video_stream->avg_frame_rate = c->framerate;
    s.video_stream->sample_aspect_ratio = c->sample_aspect_ratio;

    s.picture->format = c->pix_fmt;
    s.picture->width = c->width;
    s.picture->height = c->height;
    r = av->av_frame_get_buffer(s.picture, 0);
    if (r < 0) {
        why = failure(f, "cannot start the pictures", r);
        return false;
    }
    if (s.container == VideoContainer::mp4) {
        // The ranges are set before the scaler starts, so that it converts
        // them rather than copying the planes as they are.
        s.to_limited = av->sws_alloc_context();
        if (!s.to_limited) {
            why = failure(f, "cannot start the pictures", AVERROR(ENOMEM));
            return false;
        }
        av->av_opt_set_int(s.to_limited, "srcw", PICTURE_WIDTH, 0);
        av->av_opt_set_int(s.to_limited, "srch", settings.height, 0);
        av->av_opt_set_int(s.to_limited, "dstw", PICTURE_WIDTH, 0);
        av->av_opt_set_int(s.to_limited, "dsth", settings.height, 0);
        av->av_opt_set_int(s.to_limited, "src_format", AV_PIX_FMT_YUV420P, 0);
        av->av_opt_set_int(s.to_limited, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av->av_opt_set_int(s.to_limited, "src_range", 1, 0);
        av->av_opt_set_int(s.to_limited, "dst_range", 0, 0);
        av->av_opt_set_int(s.to_limited, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND, 0);
        r = av->sws_init_context(s.to_limited, nullptr, nullptr);
        if (r < 0) {
            why = failure(f, "cannot start the pictures", r);
            return false;
        }
    }
    return true;
}

bool open_sound(VideoFile& f, const VideoFileSettings& settings, std::string& why)
{
    VideoFileState& s = *f.state;
    const char* wanted;
    const AVCodec* encoder = find_encoder(s.container, false, wanted);
    if (!encoder) {
        why = f.name + ": this FFmpeg has no " + wanted + " encoder";
        return false;
    }
    s.sound_stream = av->avformat_new_stream(s.format, nullptr);
    s.sound = av->avcodec_alloc_context3(encoder);
    s.samples = av->av_frame_alloc();
    if (!s.sound_stream || !s.sound || !s.samples) {
        why = failure(f, "cannot start the sound", AVERROR(ENOMEM));
        return false;
    }
    AVCodecContext* c = s.sound;
    const bool aac = s.container == VideoContainer::mp4;
    c->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    c->sample_rate = aac ? aac_rate_for(settings.sound_rate) : static_cast<int>(settings.sound_rate);
    av->av_channel_layout_default(&c->ch_layout, static_cast<int>(settings.channels));
    c->time_base = AVRational{1, c->sample_rate};
    if (aac)
        c->bit_rate = settings.channels == 2 ? 160000 : 96000;
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = av->avcodec_open2(c, encoder, nullptr);
    if (r >= 0)
        r = av->avcodec_parameters_from_context(s.sound_stream->codecpar, c);
    if (r < 0) {
        why = failure(f, "cannot start the sound", r);
        return false;
    }
    s.sound_stream->time_base = c->time_base;

    AVChannelLayout in_layout;
    av->av_channel_layout_default(&in_layout, static_cast<int>(settings.channels));
    r = av->swr_alloc_set_opts2(&s.resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &in_layout,
                                AV_SAMPLE_FMT_S16, static_cast<int>(settings.sound_rate), 0, nullptr);
    if (r >= 0)
        r = av->swr_init(s.resampler);
    const int frame_size = c->frame_size > 0 ? c->frame_size : 4096;
    s.fifo = av->av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, frame_size);
    if (r >= 0 && !s.fifo)
        r = AVERROR(ENOMEM);
    if (r < 0) {
        why = failure(f, "cannot start the sound", r);
        return false;
    }
    return true;
}

// Whole encoder frames from the FIFO; at the end also the last, shorter one.
bool encode_fifo(VideoFile& f, bool at_end, std::string& why)
{
    VideoFileState& s = *f.state;
    AVCodecContext* c = s.sound;
    const int frame_size = c->frame_size > 0 ? c->frame_size : 4096;
    while (av->av_audio_fifo_size(s.fifo) >= frame_size || (at_end && av->av_audio_fifo_size(s.fifo) > 0)) {
        const int n = std::min(frame_size, av->av_audio_fifo_size(s.fifo));
        av->av_frame_unref(s.samples);
        s.samples->nb_samples = n;
        s.samples->format = c->sample_fmt;
        s.samples->sample_rate = c->sample_rate;
        int r = av->av_channel_layout_copy(&s.samples->ch_layout, &c->ch_layout);
        if (r >= 0)
            r = av->av_frame_get_buffer(s.samples, 0);
        if (r >= 0 && av->av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.samples->data), n) != n)
            r = AVERROR(EIO);
        if (r < 0) {
            why = failure(f, "cannot encode", r);
            return false;
        }
        s.samples->pts = s.sample_frames;
        s.sample_frames += n;
        if (!encode(f, c, s.sound_stream, s.samples, why))
            return false;
    }
    return true;
}

// in: count sample frames, or none to flush the resampler.
bool resample(VideoFile& f, const int16_t* samples, size_t count, std::string& why)
{
    VideoFileState& s = *f.state;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int room = av->swr_get_out_samples(s.resampler, static_cast<int>(count));
    if (room <= 0)
        return true;
    uint8_t** out = nullptr;
    int r = av->av_samples_alloc_array_and_samples(&out, nullptr, s.sound->ch_layout.nb_channels, room,
                                                   s.sound->sample_fmt, 0);
    if (r >= 0)
        r = av->swr_convert(s.resampler, out, room, samples ? in : nullptr, static_cast<int>(count));
    if (r > 0 && av->av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), r) != r)
        r = AVERROR(ENOMEM);
    if (out)
        av->av_freep(&out[0]);
    av->av_freep(&out);
    if (r < 0) {
        why = failure(f, "cannot convert the sound", r);
        return false;
    }
    return true;
}

void release(VideoFileState& s)
{
    av->sws_freeContext(s.to_limited);
    av->swr_free(&s.resampler);
    if (s.fifo)
        av->av_audio_fifo_free(s.fifo);
    av->av_frame_free(&s.picture);
    av->av_frame_free(&s.samples);
    av->av_packet_free(&s.packet);
    av->avcodec_free_context(&s.video);
    av->avcodec_free_context(&s.sound);
    if (s.format) {
        if (s.format->pb)
            av->avio_closep(&s.format->pb);
        av->avformat_free_context(s.format);
    }
    s = VideoFileState();
}

}  // namespace

VideoContainer video_container_of(const std::string& name)
{
    if (name == "-")
        return VideoContainer::matroska;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return VideoContainer::none;
    const char* extension = name.c_str() + dot + 1;
    if (strcasecmp(extension, "mkv") == 0)
        return VideoContainer::matroska;
    if (strcasecmp(extension, "mp4") == 0)
        return VideoContainer::mp4;
    return VideoContainer::none;
}

bool video_file_is_open(const VideoFile& file)
{
    return file.state != nullptr;
}

bool video_file_open(VideoFile& f, const std::string& name, const VideoFileSettings& settings, std::string& why)
{
    f.name = name;
    av = video_libraries_load(why);
    if (!av) {
        why = (name == "-" ? std::string("standard output") : name) + ": " + why;
        return false;
    }
    av->av_log_set_callback(keep_first_error);
    library_said.clear();
    f.name = name;
    f.state = new VideoFileState;
    VideoFileState& s = *f.state;
    s.container = video_container_of(name);
    const bool mp4 = s.container == VideoContainer::mp4;
    int r = av->avformat_alloc_output_context2(&s.format, nullptr, mp4 ? "mp4" : "matroska", nullptr);
    s.packet = av->av_packet_alloc();
    if (r >= 0 && !s.packet)
        r = AVERROR(ENOMEM);
    if (r < 0) {
        why = failure(f, "cannot start", r);
        video_file_remove(f);
        return false;
    }
    if (!open_video(f, settings, why) || (settings.channels > 0 && !open_sound(f, settings, why))) {
        video_file_remove(f);
        return false;
    }
    // "file:" keeps a name with a colon in it a file name.
    const std::string url = name == "-" ? "pipe:1" : "file:" + name;
    r = av->avio_open(&s.format->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        why = failure(f, "cannot create", r);
        video_file_remove(f);
        return false;
    }
    s.made = name != "-" && is_plain_file(name);
    r = av->avformat_write_header(s.format, nullptr);
    if (r < 0) {
        why = failure(f, "cannot write", r);
        video_file_remove(f);
        return false;
    }
    return true;
}

bool video_file_picture(VideoFile& f, const Picture& p, std::string& why)
{
    VideoFileState& s = *f.state;
    int r = av->av_frame_make_writable(s.picture);
    if (r < 0) {
        why = failure(f, "cannot encode", r);
        return false;
    }
    const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
    const int strides[3] = {PICTURE_WIDTH, PICTURE_WIDTH / 2, PICTURE_WIDTH / 2};
    if (s.to_limited) {
        av->sws_scale(s.to_limited, planes, strides, 0, p.height, s.picture->data, s.picture->linesize);
    } else {
        for (int plane = 0; plane < 3; plane++) {
            const int lines = plane == 0 ? p.height : p.height / 2;
            for (int line = 0; line < lines; line++)
                memcpy(s.picture->data[plane] + line * s.picture->linesize[plane],
                       planes[plane] + line * strides[plane], strides[plane]);
        }
    }
    s.picture->pts = s.pictures++;
    return encode(f, s.video, s.video_stream, s.picture, why);
}

bool video_file_sound(VideoFile& f, const int16_t* samples, size_t count, std::string& why)
{
    if (!f.state->sound || count == 0)
        return true;
    return resample(f, samples, count, why) && encode_fifo(f, false, why);
}

bool video_file_finish(VideoFile& f, std::string& why)
{
    VideoFileState& s = *f.state;
    bool ok = true;
    if (s.sound)
        ok = resample(f, nullptr, 0, why) && encode_fifo(f, true, why) &&
             encode(f, s.sound, s.sound_stream, nullptr, why);
    ok = ok && encode(f, s.video, s.video_stream, nullptr, why);
    if (ok) {
        const int r = av->av_write_trailer(s.format);
        if (r < 0) {
            why = failure(f, "cannot write", r);
            ok = false;
        }
    }
    if (ok) {
        const int r = av->avio_closep(&s.format->pb);
        if (r < 0) {
            why = failure(f, "cannot write", r);
            ok = false;
        }
    }
    if (!ok) {
        video_file_remove(f);
        return false;
    }
    release(s);
    delete f.state;
    f.state = nullptr;
    return true;
}

void video_file_remove(VideoFile& f)
{
    if (!f.state)
        return;
    const bool made = f.state->made;
    release(*f.state);
    delete f.state;
    f.state = nullptr;
    if (made)
        unlink(f.name.c_str());
}
