// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupts/interrupts.h"
#include "mix/mix_layout.h"

namespace {

mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

const std::string& written_name(const MixOutput& out)
{
    return out.direct ? out.path : out.temporary;
}

// True when path still names a plain file or nothing: what a rename may
// replace.
bool replaceable(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// The file written: the FIFO or device itself, or a new temporary file
// beside path with the mode any new file of this user gets.
int open_written(MixOutput& out, const std::string& path, std::string& why)
{
    if (out.direct) {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            why = path + ": cannot open: " + strerror(errno);
        return fd;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    // Made and tracked in one step: a signal from now on deletes it before
    // the process dies of it.
    interrupts_clean_up_run("mixencode");
    interrupts_hold();
    const int fd = mkstemp(&pattern[0]);
    if (fd >= 0) {
        interrupts_track_file(pattern.c_str(), fd, true);
    }
    interrupts_let_go();
    if (fd < 0) {
        why = path + ": cannot create a file beside it: " + strerror(errno);
        return -1;
    }
    out.temporary = pattern;
    // mkstemp makes the file for its owner alone; the MIX file gets the
    // mode any file this user creates gets (0666 less the umask).
    if (fchmod(fd, new_file_mode()) != 0) {
        why = out.temporary + ": cannot set its mode: " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

bool write_all(MixOutput& out, const void* data, size_t n, std::string& why)
{
    if (n != 0 && fwrite(data, 1, n, out.file) != n) {
        why = written_name(out) + ": cannot write: " + strerror(errno);
        return false;
    }
    return true;
}

bool write_zeros(MixOutput& out, size_t n, std::string& why)
{
    const std::vector<uint8_t> zeros(n, 0);
    return write_all(out, zeros.data(), n, why);
}

}  // namespace

bool mix_output_begin(MixOutput& out, const std::string& path, bool direct, const std::string& name,
                      const MixOutputHeader& h, const std::vector<uint16_t>& video_bytes,
                      const std::vector<uint16_t>& sound_bytes, std::string& why)
{
    out.path = path;
    out.direct = direct;
    const int fd = open_written(out, path, why);
    if (fd < 0)
        return false;
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        why = written_name(out) + ": cannot write: " + strerror(errno);
        close(fd);
        return false;
    }
    out.buffer.resize(256 * 1024);
    setvbuf(out.file, out.buffer.data(), _IOFBF, out.buffer.size());

    const bool stereo = sound_mode_is_stereo(h.sound_mode);
    const uint32_t frames = static_cast<uint32_t>(video_bytes.size());
    uint64_t total = 0;
    for (uint32_t i = 0; i < frames; i++) {
        // Halves of whole 4-byte groups only: any other stereo chunk loses
        // a byte in the split, and its halves cannot be joined back.
        if (stereo && sound_bytes[i] % 4 != 0) {
            why = path + ": frame " + std::to_string(i + 1) + "'s stereo sound of " + std::to_string(sound_bytes[i]) +
                  " bytes is not whole 4-byte groups";
            return false;
        }
        total += video_bytes[i] + mix_audio_bytes(sound_bytes[i], stereo);
    }
    if (total > UINT32_MAX) {
        why = path + ": the movie's pieces take more than a MIX file holds (4 GiB)";
        return false;
    }
    const MixLayout layout = mix_layout_for(frames, static_cast<uint32_t>(total));
    out.data_pad = layout.data_pad;
    uint8_t header[MIX_HEADER_SIZE];
    mix_build_header(header, name.c_str(), h.rainbow_blocks, h.fps, h.sound_mode, &layout);
    if (!write_all(out, header, sizeof header, why))
        return false;
    uint8_t entries[3 * MIX_ENTRY_SIZE];
    for (uint32_t i = 0; i < frames; i++) {
        mix_frame_entries(entries, video_bytes[i], sound_bytes[i], stereo);
        if (!write_all(out, entries, sizeof entries, why))
            return false;
    }
    const uint32_t end = mix_index_end(entries, &layout);
    return write_all(out, entries, end * MIX_ENTRY_SIZE, why) && write_zeros(out, layout.header_pad, why);
}

bool mix_output_frame(MixOutput& out, const std::vector<uint8_t>& video, const std::vector<uint8_t>& channel1,
                      const std::vector<uint8_t>& channel2, std::string& why)
{
    return write_all(out, video.data(), video.size(), why) && write_all(out, channel1.data(), channel1.size(), why) &&
           write_all(out, channel2.data(), channel2.size(), why);
}

bool mix_output_finish(MixOutput& out, std::string& why)
{
    if (!write_zeros(out, out.data_pad, why))
        return false;
    // A FIFO or a terminal takes no fsync; what it was handed is written.
    const bool flushed = fflush(out.file) == 0 && (out.direct || fsync(fileno(out.file)) == 0);
    const int flush_errno = errno;
    const bool closed = fclose(out.file) == 0;
    out.file = nullptr;
    if (!flushed || !closed) {
        why = written_name(out) + ": cannot write: " + strerror(flushed ? errno : flush_errno);
        return false;
    }
    if (out.direct)
        return true;
    // Whatever took the name meanwhile, unless a plain file, stays as it is.
    if (!replaceable(out.path)) {
        why = out.path + ": is no longer a plain file: the MIX file is not renamed over it";
        return false;
    }
    interrupts_hold();
    if (rename(out.temporary.c_str(), out.path.c_str()) != 0) {
        interrupts_let_go();
        why = out.path + ": cannot rename " + out.temporary + " to it: " + strerror(errno);
        return false;
    }
    interrupts_forget_file(out.temporary.c_str());
    interrupts_let_go();
    out.temporary.clear();
    return true;
}

void mix_output_abandon(MixOutput& out)
{
    if (out.file)
        fclose(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) {
        unlink(out.temporary.c_str());
        interrupts_forget_file(out.temporary.c_str());
    }
    out.temporary.clear();
}
