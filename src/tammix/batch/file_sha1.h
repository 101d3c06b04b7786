// SPDX-License-Identifier: GPL-3.0-or-later
// The SHA-1 of a file's bytes, as sha1sum prints it, through nettle.
#pragma once

#include <string>

// Forty lower-case hex digits in *hex; false, with *why (the system's
// reason), when the file cannot be read to its end.
bool file_sha1(const std::string& path, std::string* hex, std::string* why);
