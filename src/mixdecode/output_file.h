// SPDX-License-Identifier: GPL-3.0-or-later
// A file an output of mixdecode streams into: a name, or "-" for standard
// output, written through a large buffer; a plain file it made is removed
// again when the run fails.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

struct OutputFile {
    std::string name;  // as given
    FILE* file = nullptr;
    bool is_stdout = false;
    bool made = false;  // a plain file of this name, which a failed run removes
    std::vector<char> buffer;
};

// Opens `name` for writing; false with errno set when it cannot.
bool output_file_open(OutputFile& out, const std::string& name);
// The name as messages give it.
const char* output_file_shown(const OutputFile& out);
// Flushes and closes (standard output is flushed only); false when some
// byte did not get written.
bool output_file_close(OutputFile& out);
// Closes and removes the file when the run made it.
void output_file_remove(OutputFile& out);
