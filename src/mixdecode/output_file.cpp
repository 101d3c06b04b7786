// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A plain file under the name itself (not a link, a device or a FIFO) is
// one a failed run may remove.
bool is_plain_file(const std::string& name)
{
    struct stat info;
    return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool output_file_open(OutputFile& out, const std::string& name)
{
    out.name = name;
    if (name == "-") {
        out.file = stdout;
        out.is_stdout = true;
    } else {
        out.file = fopen(name.c_str(), "wb");
        if (!out.file)
            return false;
        out.made = is_plain_file(name);
    }
    out.buffer.resize(256 * 1024);
    setvbuf(out.file, out.buffer.data(), _IOFBF, out.buffer.size());
    return true;
}

const char* output_file_shown(const OutputFile& out)
{
    return out.is_stdout ? "standard output" : out.name.c_str();
}

bool output_file_close(OutputFile& out)
{
    if (!out.file)
        return true;
    bool ok = fflush(out.file) == 0 && !ferror(out.file);
    if (!out.is_stdout && fclose(out.file) != 0)
        ok = false;
    out.file = nullptr;
    return ok;
}

// A run that fails leaves no output cut short under its name.
void output_file_remove(OutputFile& out)
{
    output_file_close(out);
    if (out.made)
        unlink(out.name.c_str());
    out.made = false;
}
