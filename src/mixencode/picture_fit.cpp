// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/picture_fit.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "codec/pixel_ratio.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// The J formats are their plain ones at full range.
AVPixelFormat plain_format(AVPixelFormat f, bool& full)
{
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: full = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: full = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: full = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: full = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: full = true; return AV_PIX_FMT_YUV411P;
    default: return f;
    }
}

// libswscale's matrix for a colour space; BT.601 for the untagged.
int matrix_of(int space)
{
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_ITU601;
    }
}

const char* matrix_name(int matrix)
{
    switch (matrix) {
    case SWS_CS_ITU709: return "BT.709";
    case SWS_CS_FCC: return "FCC";
    case SWS_CS_SMPTE240M: return "SMPTE 240M";
    case SWS_CS_BT2020: return "BT.2020";
    default: return "BT.601";
    }
}

void copy_plane(const uint8_t* from, int stride, uint8_t* to, int width, int lines)
{
    for (int y = 0; y < lines; y++)
        memcpy(to + static_cast<size_t>(y) * width, from + static_cast<ptrdiff_t>(y) * stride, width);
}

void copy_into(const uint8_t* from, int from_stride, uint8_t* to, int to_stride, int width, int lines)
{
    for (int y = 0; y < lines; y++)
        memcpy(to + static_cast<ptrdiff_t>(y) * to_stride, from + static_cast<ptrdiff_t>(y) * from_stride, width);
}

int even(double v)
{
    return 2 * static_cast<int>(lround(v / 2));
}

// A scaler whose ranges are set before it starts, so that it converts them
// even where it would otherwise copy the planes unchanged.
SwsContext* start_scaler(int w, int h, AVPixelFormat from, bool from_full, int from_matrix, int to_w, int to_h,
                         AVPixelFormat to)
{
    SwsContext* s = sws_alloc_context();
    if (!s)
        return nullptr;
    av_opt_set_int(s, "srcw", w, 0);
    av_opt_set_int(s, "srch", h, 0);
    av_opt_set_int(s, "src_format", from, 0);
    av_opt_set_int(s, "src_range", from_full, 0);
    av_opt_set_int(s, "dstw", to_w, 0);
    av_opt_set_int(s, "dsth", to_h, 0);
    av_opt_set_int(s, "dst_format", to, 0);
    av_opt_set_int(s, "dst_range", 1, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0 ||
        sws_setColorspaceDetails(s, sws_getCoefficients(from_matrix), from_full, sws_getCoefficients(SWS_CS_ITU601), 1,
                                 0, 1 << 16, 1 << 16) < 0) {
        sws_freeContext(s);
        return nullptr;
    }
    return s;
}

void free_scalers(PictureFit& fit)
{
    sws_freeContext(fit.first);
    sws_freeContext(fit.second);
    fit.first = fit.second = nullptr;
}

// The box for a picture of display shape `shape` (width over height) in
// a picture of the console's of h lines, and the note that tells it.
void place_box(PictureFit& fit, double shape, int h, std::string& note)
{
    const double screen = PICTURE_WIDTH * PIXEL_ASPECT_WIDTH / (static_cast<double>(PIXEL_ASPECT_HEIGHT) * h);
    fit.x = fit.y = 0;
    fit.width = PICTURE_WIDTH;
    fit.height = h;
    note.clear();
    // Within a percent the difference is rounding, not a shape.
    if (fabs(shape / screen - 1) < 0.01)
        return;
    char text[160];
    if (shape > screen) {
        fit.height = std::max(2, even(h * screen / shape));
        fit.y = even((h - fit.height) / 2.0);
        snprintf(text, sizeof text, ", letterboxed: %.2f:1 in %dx%d between black bars above and below", shape,
                 fit.width, fit.height);
    } else {
        fit.width = std::max(2, even(PICTURE_WIDTH * shape / screen));
        fit.x = even((PICTURE_WIDTH - fit.width) / 2.0);
        snprintf(text, sizeof text, ", pillarboxed: %.2f:1 in %dx%d between black bars left and right", shape,
                 fit.width, fit.height);
    }
    note = text;
    snprintf(text, sizeof text, " (the console's pixels are %d:%d, its %dx%d screen %.2f:1)", PIXEL_ASPECT_WIDTH,
             PIXEL_ASPECT_HEIGHT, PICTURE_WIDTH, h, screen);
    note += text;
}

// Black, full range, where the box leaves the picture uncovered.
void fill_bars(const PictureFit& fit, Picture& p)
{
    if (fit.width == PICTURE_WIDTH && fit.height == p.height)
        return;
    std::fill(p.y.begin(), p.y.end(), 0);
    std::fill(p.u.begin(), p.u.end(), 128);
    std::fill(p.v.begin(), p.v.end(), 128);
}

}  // namespace

bool picture_fit(PictureFit& fit, const AVFrame* f, AVRational aspect, Picture& p, std::string& why)
{
    const AVPixelFormat given = static_cast<AVPixelFormat>(f->format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(given);
    if (!d) {
        why = "pictures in an unknown format";
        return false;
    }
    const bool rgb = (d->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    bool full = f->color_range == AVCOL_RANGE_JPEG || rgb;
    const AVPixelFormat format = plain_format(given, full);
    const int matrix = rgb ? SWS_CS_ITU601 : matrix_of(f->colorspace);
    const int h = p.height;
    const bool console_size = f->width == PICTURE_WIDTH && f->height == h;
    if (aspect.num <= 0 || aspect.den <= 0 || console_size)
        aspect = console_size ? AVRational{PIXEL_ASPECT_WIDTH, PIXEL_ASPECT_HEIGHT} : AVRational{1, 1};
    const int from[7] = {f->width, f->height, format, full, matrix, aspect.num, aspect.den};
    if (memcmp(from, fit.from, sizeof from) != 0) {
        free_scalers(fit);
        memcpy(fit.from, from, sizeof from);
        std::string box;
        place_box(fit, static_cast<double>(f->width) * aspect.num / (static_cast<double>(f->height) * aspect.den), h,
                  box);
        fit.copy = console_size && format == AV_PIX_FMT_YUV420P && full && matrix == SWS_CS_ITU601;
        const bool through_rgb = !rgb && matrix != SWS_CS_ITU601;
        if (!fit.copy) {
            fit.first = start_scaler(f->width, f->height, format, full, matrix, fit.width, fit.height,
                                     through_rgb ? AV_PIX_FMT_RGB48 : AV_PIX_FMT_YUV420P);
            if (through_rgb) {
                fit.rgb.resize(static_cast<size_t>(fit.width) * fit.height * 3);
                fit.second = start_scaler(fit.width, fit.height, AV_PIX_FMT_RGB48, true, SWS_CS_ITU601, fit.width,
                                          fit.height, AV_PIX_FMT_YUV420P);
            }
            if (!fit.first || (through_rgb && !fit.second)) {
                why = std::string("cannot convert pictures of ") + av_get_pix_fmt_name(format) + " " +
                      std::to_string(f->width) + "x" + std::to_string(f->height);
                free_scalers(fit);
                fit.from[2] = -1;
                return false;
            }
        }
        const bool untagged = !rgb && f->color_range == AVCOL_RANGE_UNSPECIFIED && format == given &&
                              f->colorspace == AVCOL_SPC_UNSPECIFIED;
        char read[120];
        if (rgb)
            snprintf(read, sizeof read, "RGB");
        else
            snprintf(read, sizeof read, "%s%s range, %s", untagged ? "untagged, read as " : "",
                     full ? "full" : "limited", matrix_name(matrix));
        char text[200];
        snprintf(text, sizeof text, "pictures of %dx%d %s (%s) made %dx%d full-range 4:2:0", f->width, f->height,
                 av_get_pix_fmt_name(format), read, PICTURE_WIDTH, h);
        fit.notice = fit.copy ? std::string() : text + box;
    }

    if (fit.copy) {
        // Already what the strips take (as mixdecode writes it): unchanged.
        copy_plane(f->data[0], f->linesize[0], p.y.data(), PICTURE_WIDTH, h);
        copy_plane(f->data[1], f->linesize[1], p.u.data(), PICTURE_WIDTH / 2, h / 2);
        copy_plane(f->data[2], f->linesize[2], p.v.data(), PICTURE_WIDTH / 2, h / 2);
        return true;
    }
    // The scaler writes whole vector widths, past a line's end: into a
    // picture of the box's own, copied into the box.
    const int box_stride = (fit.width + 63) / 64 * 64;
    fit.box.resize(static_cast<size_t>(box_stride) * (fit.height + fit.height / 2) + 64);
    uint8_t* box_planes[4] = {fit.box.data(), fit.box.data() + static_cast<size_t>(box_stride) * fit.height,
                              fit.box.data() + static_cast<size_t>(box_stride) * fit.height + box_stride / 2, nullptr};
    const int box_strides[4] = {box_stride, box_stride, box_stride, 0};
    int lines;
    if (fit.second) {
        uint8_t* between[4] = {reinterpret_cast<uint8_t*>(fit.rgb.data()), nullptr, nullptr, nullptr};
        const int between_stride[4] = {fit.width * 6, 0, 0, 0};
        lines = sws_scale(fit.first, f->data, f->linesize, 0, f->height, between, between_stride);
        if (lines == fit.height)
            lines = sws_scale(fit.second, between, between_stride, 0, fit.height, box_planes, box_strides);
    } else {
        lines = sws_scale(fit.first, f->data, f->linesize, 0, f->height, box_planes, box_strides);
    }
    fill_bars(fit, p);
    copy_into(box_planes[0], box_stride, p.y.data() + fit.y * PICTURE_WIDTH + fit.x, PICTURE_WIDTH, fit.width,
              fit.height);
    for (int c = 1; c < 3; c++) {
        std::vector<uint8_t>& plane = c == 1 ? p.u : p.v;
        copy_into(box_planes[c], box_stride, plane.data() + (fit.y / 2) * (PICTURE_WIDTH / 2) + fit.x / 2,
                  PICTURE_WIDTH / 2, fit.width / 2, fit.height / 2);
    }
    if (lines != fit.height) {
        why = "cannot convert a picture";
        return false;
    }
    return true;
}

void picture_fit_free(PictureFit& fit)
{
    free_scalers(fit);
    fit = PictureFit();
}
