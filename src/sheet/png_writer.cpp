// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/png_writer.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PngFailure {
    std::string message;
};

void on_error(png_structp png, png_const_charp message)
{
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The part that libpng may leave by longjmp: nothing with a destructor in it.
bool write_png(FILE* file, const uint8_t* rgb, int width, int height, PngFailure& failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    if (!png) {
        failure.message = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast compression: decoding a movie's frames should not wait on zlib.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int row = 0; row < height; row++) {
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(row) * width * 3));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_write_rgb(const std::string& path, const uint8_t* rgb, int width, int height, std::string& why)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        why = strerror(errno);
        return false;
    }
    PngFailure failure;
    bool ok = write_png(file, rgb, width, height, failure);
    if (!ok)
        why = failure.message;
    if (fflush(file) != 0 || ferror(file)) {
        if (ok)
            why = strerror(errno);
        ok = false;
    }
    if (fclose(file) != 0 && ok) {
        why = strerror(errno);
        ok = false;
    }
    // A picture cut short does not stay under its name; a link, a device or
    // a FIFO of that name is left as it is.
    struct stat info;
    if (!ok && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        unlink(path.c_str());
    return ok;
}
