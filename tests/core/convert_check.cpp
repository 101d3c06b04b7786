// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert_check.h"

#include <algorithm>

#include "bytes.h"
#include "fake_platform.h"
#include "mix_check.h"
#include "movie_model.h"

namespace {

constexpr int32_t BLOCK = 460;
constexpr size_t SECTOR = 2048;
constexpr uint32_t MOST_FRAMES = 32766;  // size tables of at most 65,535 bytes

enum Ending { REFUSED, FIRST_READ_FAILS, OUT_OF_MEMORY, READ_ERROR, NO_FPS, COMPLETED };

// What a fault-free run must do, worked out from the case alone.
struct Account {
    std::string out;
    std::string out_after_extraction_begins;  // out up to and with the extraction line
    Ending ending;
    size_t sectors_read;
    std::vector<Frame> frames;                    // the whole frame records read
    std::vector<uint8_t> video_temp, audio_temp;  // every chunk byte read, in its file
    uint8_t segments = 0, fps = 0, sound_mode = 3;
};

uint16_t le16_at(const std::vector<uint8_t>& d, size_t at)
{
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& d, size_t at, size_t n)
{
    to.insert(to.end(), d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + n));
}

Account account_for(const ConvertCase& c, const std::vector<uint8_t>& disc)
{
    Account a;
    a.out = "start=1 end=2 total=1000\n";
    if (c.name == "DCT_DATA.TMP" || c.name == "ADPCMDAT.TMP") {
        a.out += "The output file must not be " + c.name + ".\n";
        a.ending = REFUSED;
        a.sectors_read = 0;
        return a;
    }
    a.out += std::to_string(BLOCK) + "\n";
    if (disc.empty()) {
        a.out += "Read error.\n";
        a.ending = FIRST_READ_FAILS;
        a.sectors_read = 1;
        return a;
    }
    if (c.total_frames > MOST_FRAMES) {
        a.out += "Out of memory.\n";
        a.ending = OUT_OF_MEMORY;
        a.sectors_read = 1;
        return a;
    }
    a.out += "CD-ROM analyzing & extracting...\n";
    a.out_after_extraction_begins = a.out;
    // Every byte the records need must be on the disc; the run reads the
    // sectors they lie in, and not one more.
    size_t at = 0;
    for (uint32_t i = 0; i < c.total_frames; ++i) {
        if (at + 4 > disc.size()) {
            a.ending = READ_ERROR;
            break;
        }
        size_t v = le16_at(disc, at);
        size_t n = le16_at(disc, at + 2);
        size_t video_have = std::min(v, disc.size() - (at + 4));
        append(a.video_temp, disc, at + 4, video_have);
        if (video_have < v) {
            a.ending = READ_ERROR;
            break;
        }
        size_t audio_have = std::min(n, disc.size() - (at + 4 + v));
        append(a.audio_temp, disc, at + 4 + v, audio_have);
        if (audio_have < n) {
            a.ending = READ_ERROR;
            break;
        }
        Frame frame;
        append(frame.video, disc, at + 4, v);
        append(frame.audio, disc, at + 4 + v, n);
        a.frames.push_back(frame);
        at += 4 + v + n;
    }
    if (a.frames.size() < c.total_frames) {
        a.out += "Read error.\n";
        a.sectors_read = disc.size() / SECTOR + 1;
        return a;
    }
    a.sectors_read = std::max<size_t>(1, (at + SECTOR - 1) / SECTOR);

    static const std::vector<uint8_t> none;
    a.segments = count_segments(a.frames.empty() ? none : a.frames[0].video);
    a.out += "RAINBOW block number=" + std::to_string(a.segments) + "\n";
    if (c.has_fps) {
        a.fps = static_cast<uint8_t>(c.fps_arg);
    } else {
        size_t first_audio = a.frames.empty() ? 0 : a.frames[0].audio.size();
        if (first_audio == 0) {
            a.out += "FPS can not be estimated: the first frame has no audio. Give FPS.\n";
            a.ending = NO_FPS;
            return a;
        }
        a.fps = expected_fps(static_cast<int>(first_audio));
        a.out += "FPS=" + std::to_string(a.fps) + "\n";
    }
    a.sound_mode = c.has_mode ? static_cast<uint8_t>(c.mode_arg) : 3;
    a.out += "MIX file making...\nCompleted.\n";
    a.ending = COMPLETED;
    return a;
}

std::vector<std::string> run_args(const ConvertCase& c)
{
    std::vector<std::string> args = {"tammix", c.name, std::to_string(BLOCK), std::to_string(c.total_frames)};
    if (c.has_fps) {
        args.push_back(std::to_string(c.fps_arg));
    }
    if (c.has_mode) {
        args.push_back(std::to_string(c.mode_arg));
    }
    if (c.extra_arg) {
        args.push_back("ignored");
    }
    return args;
}

// The arguments as a run sees them after the program name.
int run_core(const std::vector<std::string>& args)
{
    return fake_run(std::vector<std::string>(args.begin() + 1, args.end()));
}

std::vector<std::string> file_names()
{
    std::vector<std::string> names;
    for (const auto& f : fake.files) {
        names.push_back(f.first);
    }
    return names;
}

// The run placed the chunks straight into the output, as the platform
// offered (sys_output_begin) for a frame count that alone fixes the
// header area: 56 + 12 N bytes of header and index without the padding's
// entry, 4 more with it, the same number of blocks unless the first fills
// whole blocks.
bool placed_run(const ConvertCase& c, bool place_output)
{
    return place_output && c.total_frames <= MOST_FRAMES &&
           (56 + 12 * static_cast<uint32_t>(c.total_frames)) % 2048 != 0;
}

std::string check_fault_free(const ConvertCase& c, const Account& a, int status, bool placed)
{
    if (fake.out != a.out) {
        return "output\n--- got\n" + fake.out + "--- wanted\n" + a.out;
    }
    if (status != (a.ending == COMPLETED ? 0 : 1)) {
        return "exit status " + std::to_string(status);
    }
    if (fake.disc.reads.size() != a.sectors_read) {
        return "read " + std::to_string(fake.disc.reads.size()) + " sectors, not " + std::to_string(a.sectors_read);
    }
    for (size_t i = 0; i < fake.disc.reads.size(); ++i) {
        if (fake.disc.reads[i] != BLOCK + static_cast<int32_t>(i)) {
            return "sectors not read in order, once each";
        }
    }
    std::vector<std::string> temps = {"ADPCMDAT.TMP", "DCT_DATA.TMP"};
    if (placed && (a.ending == READ_ERROR || a.ending == NO_FPS)) {
        // No temporary files: the chunks read are in the output, which
        // the platform deletes as unfinished.
        return file_names() == std::vector<std::string>{c.name} ? "" : "a placed run left other files than its output";
    }
    switch (a.ending) {
    case REFUSED:
    case FIRST_READ_FAILS: return fake.files.empty() ? "" : "files left before the extraction";
    case OUT_OF_MEMORY:
        if (file_names() != temps || !fake.files["DCT_DATA.TMP"].bytes.empty() ||
            !fake.files["ADPCMDAT.TMP"].bytes.empty()) {
            return "after Out of memory: not two empty temporary files";
        }
        return "";
    case READ_ERROR:
        if (file_names() != temps || fake.files["DCT_DATA.TMP"].bytes != a.video_temp ||
            fake.files["ADPCMDAT.TMP"].bytes != a.audio_temp) {
            return "after Read error: temporary files do not hold the chunk bytes read";
        }
        return "";
    case NO_FPS: {
        std::vector<std::string> names = temps;
        names.push_back(c.name);
        std::sort(names.begin(), names.end());
        if (file_names() != names || !fake.files[c.name].bytes.empty() ||
            fake.files["DCT_DATA.TMP"].bytes != a.video_temp || fake.files["ADPCMDAT.TMP"].bytes != a.audio_temp) {
            return "after the FPS line: not complete temporary files and an empty output";
        }
        return "";
    }
    case COMPLETED: break;
    }
    if (file_names() != std::vector<std::string>{c.name}) {
        return "a completed run leaves more than its MIX file";
    }
    const std::vector<uint8_t>& mix = fake.files[c.name].bytes;
    std::string wrong = check_mix(mix, a.frames, {c.name, a.segments, a.fps, a.sound_mode});
    if (!wrong.empty()) {
        return "MIX file: " + wrong;
    }
    if (mix != expected_mix(a.frames, c.name, a.segments, a.fps, a.sound_mode)) {
        return "MIX file differs from the model's";
    }
    return "";
}

// Which of the other faults the case arranges, and whether a fault-free
// run would come to it.
enum OtherFault { CLOSE_VIDEO, CLOSE_AUDIO, CLOSE_MIX, SHORT_VIDEO, SHORT_AUDIO };

bool other_fault_met(OtherFault f, const Account& a, bool placed)
{
    if (placed && f != CLOSE_MIX) {
        return false;  // no temporary files
    }
    bool extracted = a.ending == NO_FPS || a.ending == COMPLETED;
    switch (f) {
    case CLOSE_VIDEO:
    case CLOSE_AUDIO: return extracted;
    case CLOSE_MIX: return a.ending == COMPLETED;
    // The first chunk's segments are counted as it is read, so the
    // temporary files are read only by the MIX writer.
    case SHORT_VIDEO: return a.ending == COMPLETED && !a.video_temp.empty();
    case SHORT_AUDIO: return a.ending == COMPLETED && !a.audio_temp.empty();
    }
    return false;
}

// A run that met a fault: it stops there with line, status 1, and every file
// holds a beginning of what a fault-free run puts in it.
std::string check_stopped(const ConvertCase& c, const Account& a, int status, const std::string& line,
                          bool mix_may_be_whole, bool placed)
{
    if (status != 1) {
        return "exit status " + std::to_string(status) + " after a fault";
    }
    if (fake.out.size() < line.size() || fake.out.compare(fake.out.size() - line.size(), line.size(), line) != 0) {
        return "the fault's line is not the last\n" + fake.out;
    }
    std::string before = fake.out.substr(0, fake.out.size() - line.size());
    if (a.out.compare(0, before.size(), before) != 0 || (!before.empty() && before.back() != '\n') ||
        before.find("Completed.") != std::string::npos) {
        return "output before the fault's line\n" + fake.out;
    }
    std::vector<uint8_t> mix;
    if (a.ending == COMPLETED) {
        mix = expected_mix(a.frames, c.name, a.segments, a.fps, a.sound_mode);
    }
    for (const auto& f : fake.files) {
        const std::vector<uint8_t>& bytes = f.second.bytes;
        bool sound =
            f.first == "DCT_DATA.TMP"   ? starts_with(a.video_temp, bytes)
            : f.first == "ADPCMDAT.TMP" ? starts_with(a.audio_temp, bytes)
            : f.first == c.name
                // Placed, it is written out of order, and the platform deletes it.
                ? placed || (starts_with(mix, bytes) && (mix_may_be_whole || bytes.size() < mix.size() || mix.empty()))
                : false;
        if (!sound) {
            return "after a fault, " + f.first + " holds bytes that do not belong there";
        }
    }
    return "";
}

std::string check_one_way(const ConvertCase& c, bool place_output)
{
    std::vector<uint8_t> disc = case_disc(c);
    Account a = account_for(c, disc);
    // The output is begun once the stream is open.
    bool placed = placed_run(c, place_output) && a.ending != REFUSED && a.ending != FIRST_READ_FAILS;

    fake_reset();
    fake.place_output = place_output;
    fake_disc_lay(BLOCK, disc);
    OtherFault other = static_cast<OtherFault>(c.fault_at % 5);
    // An empty name as the one file whose close fails would mean every file.
    bool arranged_other = c.fault == FAULT_OTHER && !(other == CLOSE_MIX && c.name.empty());
    if (c.fault == FAULT_WRITE || c.fault == FAULT_SHORT_WRITE) {
        fake.fail_write_at = c.fault_at;
        fake.short_write = c.fault == FAULT_SHORT_WRITE;
    } else if (arranged_other) {
        switch (other) {
        case CLOSE_VIDEO:
            fake.fail_close = true;
            fake.fail_close_name = "DCT_DATA.TMP";
            break;
        case CLOSE_AUDIO:
            fake.fail_close = true;
            fake.fail_close_name = "ADPCMDAT.TMP";
            break;
        case CLOSE_MIX:
            fake.fail_close = true;
            fake.fail_close_name = c.name;
            break;
        case SHORT_VIDEO: fake.short_read_name = "DCT_DATA.TMP"; break;
        case SHORT_AUDIO: fake.short_read_name = "ADPCMDAT.TMP"; break;
        }
    }
    int status = run_core(run_args(c));

    if ((c.fault == FAULT_WRITE || c.fault == FAULT_SHORT_WRITE) && fake.writes > c.fault_at) {
        if (fake.writes != c.fault_at + 1) {
            return "writes went on after the failed one";
        }
        return check_stopped(c, a, status, "Write error.\n", false, placed);
    }
    if (arranged_other && other_fault_met(other, a, placed)) {
        switch (other) {
        case CLOSE_VIDEO:
        case CLOSE_AUDIO:
            if (fake.out != a.out_after_extraction_begins + "Write error.\n") {
                return "a failed close of a temporary file\n" + fake.out;
            }
            return check_stopped(c, a, status, "Write error.\n", false, placed);
        case CLOSE_MIX:
            if (fake.out != a.out.substr(0, a.out.size() - 11) + "Write error.\n") {
                return "a failed close of the MIX file\n" + fake.out;
            }
            return check_stopped(c, a, status, "Write error.\n", true, placed);
        case SHORT_VIDEO:
        case SHORT_AUDIO:
            // The pieces still to come may all be empty (a stereo chunk of
            // one byte), so the MIX file may be whole when the read fails.
            return check_stopped(c, a, status, "Temporary file read error.\n", true, placed);
        }
    }
    if (fake.placed_offsets.size() != (placed ? 1u : 0u)) {
        return placed ? "the chunks were not placed in the output" : "the chunks were placed where they could not be";
    }
    return check_fault_free(c, a, status, placed);
}

}  // namespace

// Each case twice: with the temporary files, and where the platform offers
// to place the chunks in the output.
std::string check_conversion(const ConvertCase& c)
{
    std::string wrong = check_one_way(c, false);
    if (!wrong.empty()) {
        return wrong;
    }
    wrong = check_one_way(c, true);
    return wrong.empty() ? "" : "placed in the output: " + wrong;
}
