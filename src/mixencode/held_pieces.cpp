// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/held_pieces.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Keeps the frames' video and sound pieces in a temporary file and gives them back in the order
// they came. held_open comes first, then held_add for each frame, held_rewind, and held_next at
// most once per frame added, since it does not check for the end. The file holds the bytes back to
// back; the sizes that separate them stay in memory in HeldPieces.
bool held_open(HeldPieces& h, const std::string& output, std::string& why)
{
    const size_t slash = output.rfind('/');
    std::string pattern = (slash == std::string::npos ? "" : output.substr(0, slash + 1)) + ".mixencode-pieces.XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) {
        why = output + ": cannot create a file beside it for the encoded pieces: " + strerror(errno);
        return false;
    }
    h.shown = pattern;
    // The name goes while the descriptor is open, so the system frees the data once the file is
    // closed, even by a crash. h.shown keeps the name for messages.
    if (unlink(pattern.c_str()) != 0) {
        why = pattern + ": cannot remove its name: " + strerror(errno);
        close(fd);
        unlink(pattern.c_str());
        return false;
    }
    h.file = fdopen(fd, "w+b");
    if (!h.file) {
        why = h.shown + ": cannot open: " + strerror(errno);
        close(fd);
        return false;
    }
    h.buffer.resize(256 * 1024);
    // The stream works in this buffer until fclose, so h.buffer must not be resized while the file
    // is open.
    setvbuf(h.file, h.buffer.data(), _IOFBF, h.buffer.size());
    return true;
}

namespace {

bool put(HeldPieces& h, const std::vector<uint8_t>& bytes, std::string& why)
{
    if (bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), h.file) == bytes.size())
        return true;
    why = h.shown + ": cannot write: " + strerror(errno);
    return false;
}

bool take(HeldPieces& h, std::vector<uint8_t>& bytes, size_t size, std::string& why)
{
    bytes.resize(size);
    if (size == 0 || fread(bytes.data(), 1, size, h.file) == size)
        return true;
    why = h.shown + ": cannot read: " + (ferror(h.file) ? strerror(errno) : "it ends early");
    return false;
}

}  // namespace

bool held_add(HeldPieces& h, const std::vector<uint8_t>& video, const std::vector<uint8_t>& channel1,
              const std::vector<uint8_t>& channel2, std::string& why)
{
    // Sizes are held in 16 bits: the video chunk, and the two sound pieces together, must each be
    // at most 65535 bytes.
    h.video_sizes.push_back(static_cast<uint16_t>(video.size()));
    h.sound_sizes.push_back(static_cast<uint16_t>(channel1.size() + channel2.size()));
    h.first_channel.push_back(static_cast<uint16_t>(channel1.size()));
    return put(h, video, why) && put(h, channel1, why) && put(h, channel2, why);
}

bool held_rewind(HeldPieces& h, std::string& why)
{
    h.next = 0;
    // Buffered writes can fail as late as this flush, hence a message about writing.
    if (fflush(h.file) == 0 && fseek(h.file, 0, SEEK_SET) == 0)
        return true;
    why = h.shown + ": cannot write: " + strerror(errno);
    return false;
}

bool held_next(HeldPieces& h, std::vector<uint8_t>& video, std::vector<uint8_t>& channel1,
               std::vector<uint8_t>& channel2, std::string& why)
{
    const size_t f = h.next++;
    return take(h, video, h.video_sizes[f], why) && take(h, channel1, h.first_channel[f], why) &&
           take(h, channel2, h.sound_sizes[f] - h.first_channel[f], why);
}

void held_close(HeldPieces& h)
{
    if (h.file)
        fclose(h.file);
    h.file = nullptr;
}
