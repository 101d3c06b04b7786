// SPDX-License-Identifier: GPL-3.0-or-later
// RGB pictures as PNG files, through libpng.
#pragma once

#include <stdint.h>

#include <string>

// Writes width x height pixels of 3 bytes, rows in order, to path. False
// with why set when it cannot.
bool png_write_rgb(const std::string& path, const uint8_t* rgb, int width, int height, std::string& why);
