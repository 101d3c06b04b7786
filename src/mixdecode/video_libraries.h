// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's libraries for the video file, loaded when a run asks for one:
// linked into mixdecode they would be loaded, with the sixty libraries
// they need, by every run, some 25 MB resident before the first frame,
// against the decoder's 16 MB for any movie (bench/README.md).
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every function the video file calls, by the name it has in the library.
#define VIDEO_LIBRARY_CALLS(X)                                                                                         \
    /* libavutil */ X(av_audio_fifo_alloc) X(av_audio_fifo_free) X(av_audio_fifo_read) X(av_audio_fifo_size)           \
        X(av_audio_fifo_write) X(av_channel_layout_copy) X(av_channel_layout_default) X(av_frame_alloc)                \
            X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_unref) X(av_freep)            \
                X(av_log_set_callback) X(av_opt_set) X(av_opt_set_int) X(av_samples_alloc_array_and_samples)           \
                    X(av_strerror) /* libavcodec */ X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts)       \
                        X(avcodec_alloc_context3) X(avcodec_find_encoder) X(avcodec_find_encoder_by_name)              \
                            X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_from_context)                \
                                X(avcodec_receive_packet)                                                              \
                                    X(avcodec_send_frame) /* libavformat */ X(av_interleaved_write_frame)              \
                                        X(av_write_trailer) X(avformat_alloc_output_context2) X(avformat_free_context) \
                                            X(avformat_new_stream) X(avformat_write_header) X(avio_closep)             \
                                                X(avio_open) /* libswscale */ X(sws_alloc_context) X(sws_init_context) \
                                                    X(sws_scale)                                                       \
                                                        X(sws_freeContext) /* libswresample */ X(swr_alloc_set_opts2)  \
                                                            X(swr_convert) X(swr_free) X(swr_get_out_samples)          \
                                                                X(swr_init) /* end */

struct VideoLibraries {
#define VIDEO_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
    VIDEO_LIBRARY_CALLS(VIDEO_LIBRARY_POINTER)
#undef VIDEO_LIBRARY_POINTER
};

// The libraries of the major versions built against, loaded once; null
// with why (the loader's reason) when one or a function is missing.
const VideoLibraries* video_libraries_load(std::string& why);
