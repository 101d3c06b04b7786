// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <utility>

#include "mix/byte_source.h"
#include "mix/mix_format.h"
#include "mix/mix_reader.h"

// Opens a MIX file in stages, each of which can end the call with false and a one-line reason in
// why. The path is opened, anything but a regular file is refused, mix_read checks the contents,
// and the pieces are opened on a duplicate of the descriptor. The report and status are stored
// only when all of this has succeeded; mix_file_close then releases the pieces.
bool mix_file_open(MixFile& file, const std::string& path, std::string& why, mix::MixCheck check)
{
    file = MixFile();
    mix::FileSource source;
    if (!source.open(path.c_str())) {
        why = path + ": cannot open: " + strerror(errno);
        return false;
    }
    if (const char* refusal = mix::source_kind_refusal(source.status(), false)) {
        why = path + ": cannot read: " + refusal;
        return false;
    }
    mix::MixReadResult checked = mix::mix_read(source, check);
    if (!checked.read_ok) {
        why = path + ": cannot read: " + strerror(checked.read_errno);
        return false;
    }
    if (!checked.report.valid()) {
        why = path + ": not a valid MIX file: " + checked.report.errors.front();
        return false;
    }
    // The pieces keep a descriptor of their own; the source's closes with it.
    errno = 0;
    if (!mix_pieces_open(file.pieces, fcntl(source.descriptor(), F_DUPFD_CLOEXEC, 0))) {
        // errno was cleared before the call, so zero here means that no system call gave a reason,
        // and EIO is reported instead of "Success".
        why = path + ": cannot read: " + strerror(errno != 0 ? errno : EIO);
        mix_pieces_close(file.pieces);
        return false;
    }
    file.report = std::move(checked.report);
    file.status = source.status();
    return true;
}

void mix_file_close(MixFile& file)
{
    mix_pieces_close(file.pieces);
}

bool mix_file_stereo(const MixFile& file)
{
    return (file.report.sound_mode & MIX_STEREO_BIT) != 0;
}
