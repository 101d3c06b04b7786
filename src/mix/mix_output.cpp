// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_output.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupts/interrupts.h"
#include "mix/mix_layout.h"

namespace {

bool write_all(MixOutput& out, const void* data, size_t n, std::string& why)
{
    if (n != 0 && fwrite(data, 1, n, out.file) != n) {
        why = out.temporary + ": cannot write: " + strerror(errno);
        return false;
    }
    return true;
}

bool write_zeros(MixOutput& out, size_t n, std::string& why)
{
    const std::vector<uint8_t> zeros(n, 0);
    return write_all(out, zeros.data(), n, why);
}

mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool mix_output_begin(MixOutput& out, const std::string& path, const MixOutputHeader& h,
                      const std::vector<uint16_t>& video_bytes, const std::vector<uint16_t>& sound_bytes,
                      std::string& why)
{
    out.path = path;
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
        return false;
    }
    out.temporary = pattern;
    // mkstemp makes the file for its owner alone; the MIX file gets the
    // mode any file this user creates gets (0666 less the umask).
    if (fchmod(fd, new_file_mode()) != 0) {
        why = out.temporary + ": cannot set its mode: " + strerror(errno);
        close(fd);
        return false;
    }
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        why = out.temporary + ": cannot write: " + strerror(errno);
        close(fd);
        return false;
    }
    out.buffer.resize(256 * 1024);
    setvbuf(out.file, out.buffer.data(), _IOFBF, out.buffer.size());

    const bool stereo = sound_mode_is_stereo(h.sound_mode);
    const uint32_t frames = static_cast<uint32_t>(video_bytes.size());
    uint64_t total = 0;
    for (uint32_t i = 0; i < frames; i++)
        total += video_bytes[i] + mix_audio_bytes(sound_bytes[i], stereo);
    if (total > UINT32_MAX) {
        why = path + ": the movie's pieces take more than a MIX file holds (4 GiB)";
        return false;
    }
    const MixLayout layout = mix_layout_for(frames, static_cast<uint32_t>(total));
    out.data_pad = layout.data_pad;
    uint8_t header[MIX_HEADER_SIZE];
    mix_build_header(header, path.c_str(), h.rainbow_blocks, h.fps, h.sound_mode, &layout);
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
    const bool flushed = fflush(out.file) == 0 && fsync(fileno(out.file)) == 0;
    const int flush_errno = errno;
    const bool closed = fclose(out.file) == 0;
    out.file = nullptr;
    if (!flushed || !closed) {
        why = out.temporary + ": cannot write: " + strerror(flushed ? errno : flush_errno);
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
