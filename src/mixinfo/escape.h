// SPDX-License-Identifier: GPL-3.0-or-later
// Showing raw bytes (a stored name, a path) safely on a terminal: no
// control byte or non-ASCII byte reaches it as it is. (JSON strings are
// written by json/json_string.h.)
#pragma once

#include <string>

namespace mixinfo {

// Printable ASCII as it is, '\' and '"' with a backslash, every other byte as \xNN.
std::string escape_for_text(const std::string& bytes);

}  // namespace mixinfo
