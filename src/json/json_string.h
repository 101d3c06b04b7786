// SPDX-License-Identifier: GPL-3.0-or-later
// A name or a path as a JSON string. Such bytes need not be UTF-8 (a file
// name is whatever the disc or the file system holds), yet the JSON text
// must be: valid UTF-8 is written as it is, and every byte that is no part
// of a valid UTF-8 sequence as U+FFFD, so a reader sees where a byte could
// not be shown. '"' and '\' take a backslash, control characters (below
// 0x20, and 0x7F) a \u00NN escape.
#pragma once

#include <string>

// Appends the bytes as a JSON string, quotes included.
void json_append_string(std::string* out, const std::string& bytes);

// The bytes as a JSON string, quotes included.
std::string json_quoted(const std::string& bytes);
