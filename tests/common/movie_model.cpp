// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie_model.h"

#include <math.h>

namespace {

uint32_t next_random(uint32_t* state)
{
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

std::vector<Frame> make_frames(const std::vector<std::pair<int, int>>& sizes, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    std::vector<Frame> frames;
    for (const auto& size : sizes) {
        Frame frame;
        // Segments: length, body, marker, one more byte; cut at the size.
        // The chunk begins as a strip: the marker, a type, a first body
        // within the chunk.
        next_random(&state);
        frame.video.push_back(0xFF);
        frame.video.push_back((next_random(&state) & 1) != 0 ? 0xFF : 0xF8);
        while (static_cast<int>(frame.video.size()) < size.first) {
            int length = static_cast<int>(next_random(&state) % 300);
            if (frame.video.size() == 2 && size.first >= 4 && length > size.first - 4) {
                length = size.first - 4;
            }
            frame.video.push_back(static_cast<uint8_t>(length >> 8));
            frame.video.push_back(static_cast<uint8_t>(length & 0xFF));
            for (int i = 0; i < length; ++i) {
                frame.video.push_back(static_cast<uint8_t>(next_random(&state)));
            }
            frame.video.push_back(0x12);
            frame.video.push_back(0xFF);
            frame.video.push_back(0x00);
        }
        frame.video.resize(static_cast<size_t>(size.first));
        for (int i = 0; i < size.second; ++i) {
            frame.audio.push_back(static_cast<uint8_t>(next_random(&state)));
        }
        frames.push_back(frame);
    }
    return frames;
}

std::vector<uint8_t> make_stream(const std::vector<Frame>& frames)
{
    std::vector<uint8_t> stream;
    for (const Frame& frame : frames) {
        put16(stream, static_cast<uint32_t>(frame.video.size()));
        put16(stream, static_cast<uint32_t>(frame.audio.size()));
        stream.insert(stream.end(), frame.video.begin(), frame.video.end());
        stream.insert(stream.end(), frame.audio.begin(), frame.audio.end());
    }
    return stream;
}

std::vector<Frame> parse_stream(const std::vector<uint8_t>& stream, size_t frame_count)
{
    std::vector<Frame> frames;
    size_t at = 0;
    for (size_t i = 0; i < frame_count; ++i) {
        size_t v = stream.at(at) + 256u * stream.at(at + 1);
        size_t a = stream.at(at + 2) + 256u * stream.at(at + 3);
        at += 4;
        Frame frame;
        frame.video.assign(stream.begin() + at, stream.begin() + at + v);
        at += v;
        frame.audio.assign(stream.begin() + at, stream.begin() + at + a);
        at += a;
        frames.push_back(frame);
    }
    return frames;
}

uint8_t count_segments(const std::vector<uint8_t>& b)
{
    size_t n = b.size();
    size_t p = 2;
    uint8_t count = 0;
    for (;;) {
        count = static_cast<uint8_t>(count + 1);
        if (p + 2 > n) {
            break;
        }
        size_t s = p + 2 + 256u * b[p] + b[p + 1];
        if (s >= n) {
            break;
        }
        size_t t = s;
        while (t < n && b[t] != 0xFF) {
            ++t;
        }
        if (t == n) {
            break;
        }
        p = t + 2;
        if (p >= n) {
            break;
        }
    }
    return count;
}

uint8_t expected_fps(int a)
{
    return static_cast<uint8_t>(static_cast<long>(15780.0 / a + 0.5) & 0xFF);
}

int64_t model_rate_hz(int sound_mode)
{
    // The chip's 4,500,000 / 143 Hz halved for each code below 4, to the
    // nearest hertz.
    static const int64_t rates[8] = {0, 3934, 7867, 15734, 31469, 0, 0, 0};
    return rates[sound_mode & 7];
}

int64_t model_samples(int64_t bytes, int sound_mode)
{
    return (sound_mode & 8) != 0 ? bytes : 2 * bytes;
}

bool model_pace_disagrees(int64_t frames, int64_t bytes, int sound_mode, int64_t fps)
{
    int64_t rate = model_rate_hz(sound_mode);
    int64_t samples = model_samples(bytes, sound_mode);
    if (rate == 0 || samples == 0) {
        return false;
    }
    int64_t gap = frames * rate - samples * fps;  // (pictures - sound) x fps x rate
    return fps == 0 || (gap < 0 ? -gap : gap) > rate;
}

int64_t model_matching_fps(int64_t frames, int64_t bytes, int sound_mode)
{
    int64_t samples = model_samples(bytes, sound_mode);
    return samples == 0 ? 0 : (2 * frames * model_rate_hz(sound_mode) + samples) / (2 * samples);
}

std::vector<uint8_t> joined(const std::vector<Frame>& frames, bool video)
{
    std::vector<uint8_t> bytes;
    for (const Frame& f : frames) {
        const std::vector<uint8_t>& chunk = video ? f.video : f.audio;
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

std::vector<uint8_t> expected_mix(const std::vector<Frame>& frames, const std::string& name, uint8_t rainbow_blocks,
                                  uint8_t fps, uint8_t sound_mode)
{
    bool stereo = (sound_mode & 8) != 0;
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
    for (const Frame& frame : frames) {
        put16(index, static_cast<uint32_t>(frame.video.size()));
        put16(index, 3);
        data.insert(data.end(), frame.video.begin(), frame.video.end());
        size_t a = frame.audio.size();
        if (!stereo) {
            put16(index, static_cast<uint32_t>(a));
            put16(index, a != 0 ? 1 : 6);
            put16(index, 0);
            put16(index, 7);
            data.insert(data.end(), frame.audio.begin(), frame.audio.end());
            continue;
        }
        size_t half = a / 2;
        put16(index, static_cast<uint32_t>(half));
        put16(index, half != 0 ? 1 : 6);
        put16(index, static_cast<uint32_t>(half));
        put16(index, half != 0 ? 2 : 7);
        // Channel c holds bytes 2c and 2c + 1 of every 4-byte group; bytes a
        // chunk cut inside a group does not have are zero.
        for (size_t channel = 0; channel < 2; ++channel) {
            for (size_t k = 0; k < half; ++k) {
                size_t source = 4 * (k / 2) + 2 * channel + (k % 2);
                data.push_back(source < a ? frame.audio[source] : 0);
            }
        }
    }
    size_t data_pad = (2048 - data.size() % 2048) % 2048;
    if (data_pad != 0) {
        put16(index, static_cast<uint32_t>(data_pad));
        put16(index, 4);
    }
    put16(index, 0);
    put16(index, 5);
    size_t header_bytes = 52 + index.size();
    size_t header_blocks = (header_bytes + 2047) / 2048;
    size_t data_blocks = (data.size() + 2047) / 2048;

    std::vector<uint8_t> mix(52, 0);
    mix[0] = 'M';
    mix[1] = 'I';
    mix[2] = 'X';
    for (size_t i = 0; i < name.size() && i < 32; ++i) {
        mix[4 + i] = static_cast<uint8_t>(name[i]);
    }
    mix[37] = rainbow_blocks;
    mix[38] = fps;
    mix[39] = static_cast<uint8_t>((sound_mode & 7) | (stereo ? 0x80 : 0));
    for (int i = 0; i < 4; ++i) {
        mix[40 + i] = static_cast<uint8_t>(header_blocks >> (8 * i));
        mix[44 + i] = static_cast<uint8_t>(data_blocks >> (8 * i));
    }
    mix.insert(mix.end(), index.begin(), index.end());
    mix.resize(header_blocks * 2048, 0);
    mix.insert(mix.end(), data.begin(), data.end());
    mix.resize((header_blocks + data_blocks) * 2048, 0);
    return mix;
}
