// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole or not at all: its bytes go to a temporary name
// beside it, are synced, and only then take its name.
#pragma once

#include <string>

// False, with *why (the call and the system's reason), when the text could
// not be written; then nothing is left under the temporary name, and a file
// already under name is as it was.
bool write_whole_file(const std::string& name, const std::string& text, std::string* why);
