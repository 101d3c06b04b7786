// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_reader.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mix/mix_kind.h"

#include "base/byte_order.h"
#include "mix/mix_format.h"

namespace mix {
namespace {

constexpr std::size_t INPUT_BUFFER_SIZE = 64 * 1024;

// Forward-only buffered input that knows the file offset of its next byte,
// and reads no byte at or past its limit: what the header says the file
// holds bounds the reading of any source, also one that never ends.
struct Input {
    explicit Input(ByteSource& from) : source(from), buffer(INPUT_BUFFER_SIZE) {}
    ByteSource& source;
    std::vector<std::uint8_t> buffer;
    std::size_t position = 0;
    std::size_t length = 0;
    std::uint64_t offset = 0;
    std::uint64_t limit = MIX_HEADER_SIZE;
    bool at_end = false;
    bool failed = false;
    int failure_errno = 0;
};

// True when at least one byte is buffered; false at the end or after a failure.
bool input_fill(Input& in)
{
    if (in.position < in.length) {
        return true;
    }
    if (in.at_end || in.failed || in.offset >= in.limit) {
        return false;
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(in.buffer.size(), in.limit - in.offset));
    std::ptrdiff_t count = in.source.read(in.buffer.data(), wanted);
    if (count < 0) {
        in.failed = true;
        in.failure_errno = errno;
        return false;
    }
    if (count == 0) {
        in.at_end = true;
        return false;
    }
    in.position = 0;
    in.length = static_cast<std::size_t>(count);
    return true;
}

// Copies up to wanted bytes to out; fewer only at the end or on a failure.
std::size_t input_read(Input& in, std::uint8_t* out, std::size_t wanted)
{
    std::size_t got = 0;
    while (got < wanted && input_fill(in)) {
        std::size_t count = std::min(wanted - got, in.length - in.position);
        std::memcpy(out + got, in.buffer.data() + in.position, count);
        in.position += count;
        in.offset += count;
        got += count;
    }
    return got;
}

// Every rule of the format, each reported once however often it is broken.
enum Rule {
    RULE_LENGTH,
    RULE_MAGIC,
    RULE_NAME_TAIL,
    RULE_RESERVED_1,
    RULE_SOUND_MODE,
    RULE_RESERVED_2,
    RULE_ORDER,
    RULE_MONO_AUDIO_2,
    RULE_AUDIO_SIZE,
    RULE_NO_AUDIO_SIZE,
    RULE_CHANNELS,
    RULE_ODD_HALVES,
    RULE_END_SIZE,
    RULE_NO_END,
    RULE_INDEX_AREA,
    RULE_HEADER_BLOCKS,
    RULE_HEADER_FILL,
    RULE_PAD,
    RULE_DATA_BLOCKS,
    RULE_DATA_FILL,
    RULE_COUNT
};

struct RuleLog {
    std::string first_message[RULE_COUNT];
    std::uint64_t times[RULE_COUNT] = {};
    std::vector<Rule> first_seen;  // rules in the order the file first broke them
};

// Notes that rule is broken; only its first occurrence is described.
__attribute__((format(printf, 3, 4))) void broken(RuleLog& log, Rule rule, const char* format, ...)
{
    if (log.times[rule]++ > 0) {
        return;
    }
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log.first_message[rule] = line;
    log.first_seen.push_back(rule);
}

void log_to_errors(const RuleLog& log, std::vector<std::string>& errors)
{
    for (Rule rule : log.first_seen) {
        std::string line = log.first_message[rule];
        if (log.times[rule] > 1) {
            line += " (and " + std::to_string(log.times[rule] - 1) + " more like it)";
        }
        errors.push_back(line);
    }
}

std::uint64_t blocks_for(std::uint64_t bytes)
{
    return mix_blocks_for(bytes);
}

void check_header(const std::uint8_t* header, MixReport& report, RuleLog& log)
{
    if (std::memcmp(header + MIX_MAGIC_OFFSET, "MIX\0", MIX_MAGIC_SIZE) != 0) {
        broken(log, RULE_MAGIC,
               "bad magic: bytes 0-3 are %02X %02X %02X %02X, not 4D 49 58 00 (\"MIX\" and a zero byte)", header[0],
               header[1], header[2], header[3]);
    }
    const std::uint8_t* name = header + MIX_NAME_OFFSET;
    std::size_t name_length = 0;
    while (name_length < MIX_NAME_SIZE && name[name_length] != 0) {
        name_length++;
    }
    report.name.assign(reinterpret_cast<const char*>(name), name_length);
    for (std::size_t i = name_length; i < MIX_NAME_SIZE; i++) {
        if (name[i] != 0) {
            broken(log, RULE_NAME_TAIL,
                   "name field has a non-zero byte at offset %zu, after the name's end; the rest of the field must be "
                   "zero",
                   static_cast<std::size_t>(MIX_NAME_OFFSET) + i);
            break;
        }
    }
    if (header[MIX_RESERVED_1_OFFSET] != 0) {
        broken(log, RULE_RESERVED_1, "reserved byte 36 is 0x%02X, must be 0", header[MIX_RESERVED_1_OFFSET]);
    }
    report.rainbow_blocks = header[MIX_RAINBOW_OFFSET];
    report.fps = header[MIX_FPS_OFFSET];
    report.sound_mode = header[MIX_SOUND_OFFSET];
    if (report.sound_mode & MIX_SOUND_UNUSED_BITS) {
        broken(log, RULE_SOUND_MODE, "sound mode byte 39 is 0x%02X: its bits 3 to 6 must be 0", report.sound_mode);
    }
    report.header_blocks = get_le32(header + MIX_HEADER_BLOCKS_OFFSET);
    report.data_blocks = get_le32(header + MIX_DATA_BLOCKS_OFFSET);
    const std::uint8_t* reserved = header + MIX_RESERVED_2_OFFSET;
    if (get_le32(reserved) != 0) {
        broken(log, RULE_RESERVED_2, "reserved bytes 48-51 are %02X %02X %02X %02X, must be 0", reserved[0],
               reserved[1], reserved[2], reserved[3]);
    }
}

// Which entry the index expects next.
enum Slot { SLOT_FRAME_START, SLOT_CHANNEL_1, SLOT_CHANNEL_2, SLOT_AFTER_PAD };

enum IndexEnd { ENDED_BY_END_ENTRY, ENDED_BY_ZERO_ENTRY, ENDED_BY_AREA };

struct IndexState {
    Slot slot = SLOT_FRAME_START;
    std::uint64_t pad_entries = 0;
    std::uint64_t pad_bytes = 0;
    std::uint64_t data_bytes = 0;  // sizes of all entries but MIX_PAD: the pieces
    // The last channel-1 entry, for comparing a stereo frame's two channels.
    bool channel_1_seen = false;
    std::uint16_t channel_1_kind = 0;
    std::uint16_t channel_1_size = 0;
    std::uint64_t channel_1_entry = 0;
};

struct EntryName {
    char text[32];
};

EntryName entry_name(std::uint16_t kind)
{
    EntryName name;
    if (const char* known = mix_kind_name(kind)) {
        std::snprintf(name.text, sizeof name.text, "%s", known);
    } else {
        std::snprintf(name.text, sizeof name.text, "kind %u (unknown)", static_cast<unsigned>(kind));
    }
    return name;
}

// "MIX_AUDIO_1 of 1052 bytes" or "MIX_NO_AUDIO_2".
std::string channel_description(std::uint16_t kind, std::uint16_t size)
{
    std::string text = entry_name(kind).text;
    if (kind == MIX_AUDIO_1 || kind == MIX_AUDIO_2) {
        text += " of " + std::to_string(size) + " bytes";
    }
    return text;
}

bool expected_in(Slot slot, std::uint16_t kind)
{
    switch (slot) {
    case SLOT_FRAME_START: return kind == MIX_VIDEO || kind == MIX_PAD || kind == MIX_END;
    case SLOT_CHANNEL_1: return kind == MIX_AUDIO_1 || kind == MIX_NO_AUDIO_1;
    case SLOT_CHANNEL_2: return kind == MIX_AUDIO_2 || kind == MIX_NO_AUDIO_2;
    case SLOT_AFTER_PAD: return kind == MIX_END;
    }
    return false;
}

// The slot after an entry of this kind. The kind, not the slot, decides, so
// one missing or extra entry costs one order error rather than a cascade.
Slot slot_after(Slot slot, std::uint16_t kind)
{
    switch (kind) {
    case MIX_VIDEO: return SLOT_CHANNEL_1;
    case MIX_AUDIO_1:
    case MIX_NO_AUDIO_1: return SLOT_CHANNEL_2;
    case MIX_AUDIO_2:
    case MIX_NO_AUDIO_2: return SLOT_FRAME_START;
    case MIX_PAD: return SLOT_AFTER_PAD;
    default:  // an unknown kind takes the place it stands in
        if (slot == SLOT_CHANNEL_1) {
            return SLOT_CHANNEL_2;
        }
        if (slot == SLOT_CHANNEL_2) {
            return SLOT_FRAME_START;
        }
        return SLOT_CHANNEL_1;
    }
}

void check_entry(std::uint16_t size, std::uint16_t kind, std::uint64_t number, std::uint64_t offset, bool stereo,
                 IndexState& state, MixReport& report, RuleLog& log)
{
    const std::uint64_t frame = report.frames > 0 ? report.frames - 1 : 0;
    const EntryName name = entry_name(kind);

    switch (kind) {
    case MIX_VIDEO:
        report.frames++;
        report.video_bytes += size;
        break;
    case MIX_AUDIO_1:
    case MIX_AUDIO_2:
        report.audio_bytes += size;
        if (size == 0) {
            broken(log, RULE_AUDIO_SIZE,
                   "index entry %" PRIu64 " (offset %" PRIu64
                   "): %s of size 0; an audio entry stands for 1 or more bytes",
                   number, offset, name.text);
        }
        break;
    case MIX_NO_AUDIO_1:
    case MIX_NO_AUDIO_2:
        if (size != 0) {
            broken(log, RULE_NO_AUDIO_SIZE, "index entry %" PRIu64 " (offset %" PRIu64 "): %s of size %u, must be 0",
                   number, offset, name.text, static_cast<unsigned>(size));
        }
        break;
    case MIX_END:
        if (size != 0) {
            broken(log, RULE_END_SIZE, "index entry %" PRIu64 " (offset %" PRIu64 "): MIX_END of size %u, must be 0",
                   number, offset, static_cast<unsigned>(size));
        }
        break;
    case MIX_PAD:
        state.pad_entries++;
        state.pad_bytes += size;
        break;
    }
    if (kind != MIX_PAD) {
        state.data_bytes += size;
    }

    if (!expected_in(state.slot, kind)) {
        switch (state.slot) {
        case SLOT_FRAME_START:
            broken(log, RULE_ORDER,
                   "index entry %" PRIu64 " (offset %" PRIu64
                   "): %s where a frame's MIX_VIDEO (or MIX_PAD, MIX_END) belongs",
                   number, offset, name.text);
            break;
        case SLOT_CHANNEL_1:
        case SLOT_CHANNEL_2: {
            const int channel = state.slot == SLOT_CHANNEL_1 ? 1 : 2;
            broken(log, RULE_ORDER,
                   "index entry %" PRIu64 " (offset %" PRIu64 "): %s where frame %" PRIu64
                   "'s MIX_AUDIO_%d or MIX_NO_AUDIO_%d belongs",
                   number, offset, name.text, frame, channel, channel);
            break;
        }
        case SLOT_AFTER_PAD:
            broken(log, RULE_ORDER,
                   "index entry %" PRIu64 " (offset %" PRIu64
                   "): %s follows MIX_PAD, which must come right before MIX_END",
                   number, offset, name.text);
            break;
        }
    } else if (kind == MIX_PAD && state.pad_entries > 1) {
        broken(log, RULE_ORDER, "index entry %" PRIu64 " (offset %" PRIu64 "): a second MIX_PAD", number, offset);
    } else if (kind == MIX_AUDIO_2 && !stereo) {
        broken(log, RULE_MONO_AUDIO_2,
               "index entry %" PRIu64 " (offset %" PRIu64 "): MIX_AUDIO_2 in a mono file (bit 7 of byte 39 is clear)",
               number, offset);
    }

    // Both channels of a stereo frame are halves of one chunk: present together,
    // of one size, and even. A chunk is whole 4-byte groups, 2 bytes of each
    // channel in each; a half of an odd size comes from one that is not, lost
    // a byte of it in the split and cannot be joined back into it.
    if (kind == MIX_AUDIO_1 || kind == MIX_NO_AUDIO_1) {
        state.channel_1_seen = true;
        state.channel_1_kind = kind;
        state.channel_1_size = size;
        state.channel_1_entry = number;
        state.slot = slot_after(state.slot, kind);
        return;
    }
    if ((kind == MIX_AUDIO_2 || kind == MIX_NO_AUDIO_2) && stereo && state.channel_1_seen) {
        const bool both_audio = state.channel_1_kind == MIX_AUDIO_1 && kind == MIX_AUDIO_2;
        const bool both_silent = state.channel_1_kind == MIX_NO_AUDIO_1 && kind == MIX_NO_AUDIO_2;
        if (!both_silent && !(both_audio && state.channel_1_size == size)) {
            broken(log, RULE_CHANNELS,
                   "frame %" PRIu64 " (index entries %" PRIu64 " and %" PRIu64
                   "): %s but %s; a stereo frame's two channels are halves of one chunk, of one size",
                   frame, state.channel_1_entry, number,
                   channel_description(state.channel_1_kind, state.channel_1_size).c_str(),
                   channel_description(kind, size).c_str());
        } else if (both_audio && size % 2 != 0) {
            broken(log, RULE_ODD_HALVES,
                   "frame %" PRIu64 " (index entries %" PRIu64 " and %" PRIu64
                   "): stereo channels of %u bytes each; a stereo chunk is whole 4-byte groups, so each half is "
                   "even: an odd half lost a byte of its chunk and cannot be joined back into it",
                   frame, state.channel_1_entry, number, static_cast<unsigned>(size));
        }
    }
    state.channel_1_seen = false;
    state.slot = slot_after(state.slot, kind);
}

// A range of offsets that must hold only zero bytes, and what was found there.
struct ZeroRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t first_nonzero = 0;
    std::uint64_t nonzero_bytes = 0;
};

void scan_zero_range(ZeroRange& range, const std::uint8_t* bytes, std::uint64_t offset, std::size_t count)
{
    const std::uint64_t low = std::max(range.begin, offset);
    const std::uint64_t high = std::min(range.end, offset + count);
    for (std::uint64_t at = low; at < high; at++) {
        if (bytes[at - offset] != 0) {
            if (range.nonzero_bytes++ == 0) {
                range.first_nonzero = at;
            }
        }
    }
}

// A MIX_VIDEO entry of size 0 is a frame with no picture: a valid file, but
// worth telling, since a wrong start or frame count gives such frames.
void count_frame_without_video(std::uint16_t size, std::uint16_t kind, MixReport& report)
{
    if (kind != MIX_VIDEO || size != 0) {
        return;
    }
    if (report.frames_without_video++ == 0) {
        report.first_frame_without_video = report.frames - 1;
    }
}

// The input stopped at its limit: the file's length is then its size when
// the source knows one, else one byte more tells whether it goes on. False
// when that read fails.
bool measure_rest(Input& in, MixReport& report)
{
    std::uint64_t size = 0;
    if (in.source.known_size(size)) {
        report.file_bytes = std::max(size, in.offset);
        return true;
    }
    in.limit = in.offset + 1;
    if (input_fill(in)) {
        report.file_bytes_exact = false;
        return true;
    }
    return !in.failed;
}

// Passes over the bytes from in's offset to the first one either range
// still wants, or to the end of what the source holds, where the source
// can do so unread. Only an empty buffer is passed over.
void skip_to_ranges(Input& in, const ZeroRange& a, const ZeroRange& b)
{
    std::uint64_t size = 0;
    if (in.position < in.length || !in.source.known_size(size)) {
        return;
    }
    std::uint64_t next = std::min(in.limit, size);
    for (const ZeroRange* range : {&a, &b}) {
        if (range->begin < range->end && range->end > in.offset) {
            next = std::min(next, std::max(range->begin, in.offset));
        }
    }
    if (next > in.offset && in.source.skip(next - in.offset)) {
        in.offset = next;
    }
}

MixReadResult read_failure(Input& in, MixReadResult& result)
{
    result.read_ok = false;
    result.read_errno = in.failure_errno;
    return result;
}

}  // namespace

MixReadResult mix_read(ByteSource& source, MixCheck check)
{
    MixReadResult result;
    MixReport& report = result.report;
    RuleLog log;
    Input in(source);

    std::uint8_t header[MIX_HEADER_SIZE];
    const std::size_t header_got = input_read(in, header, sizeof header);
    if (in.failed) {
        return read_failure(in, result);
    }
    if (header_got < sizeof header) {
        report.file_bytes = header_got;
        broken(log, RULE_LENGTH, "file is truncated: %zu bytes, shorter than its 52-byte header", header_got);
        log_to_errors(log, report.errors);
        return result;
    }
    report.header_complete = true;
    check_header(header, report, log);

    const bool stereo = (report.sound_mode & MIX_STEREO_BIT) != 0;
    const std::uint64_t header_blocks = report.header_blocks;
    const std::uint64_t data_blocks = report.data_blocks;
    const std::uint64_t expected_length = MIX_BLOCK_SIZE * (header_blocks + data_blocks);
    // A header_blocks of 0 is reported below; the index is still read from the
    // one block that every file has.
    const std::uint64_t header_area_end = MIX_BLOCK_SIZE * std::max<std::uint64_t>(header_blocks, 1);

    IndexState state;
    IndexEnd index_end = ENDED_BY_AREA;
    in.limit = header_area_end;
    std::uint64_t zero_entry_offset = 0;
    while (in.offset < header_area_end) {
        std::uint8_t entry[MIX_ENTRY_SIZE];
        const std::size_t got = input_read(in, entry, sizeof entry);
        if (in.failed) {
            return read_failure(in, result);
        }
        if (got < sizeof entry) {
            report.file_bytes = in.offset;
            broken(log, RULE_LENGTH,
                   "file is truncated: %" PRIu64 " bytes, ending inside the index; its header gives %" PRIu64
                   " (2048 * (%" PRIu64 " + %" PRIu64 "))",
                   in.offset, expected_length, header_blocks, data_blocks);
            log_to_errors(log, report.errors);
            return result;
        }
        const std::uint16_t size = get_le16(entry);
        const std::uint16_t kind = get_le16(entry + 2);
        const std::uint64_t offset = in.offset - sizeof entry;
        if (size == 0 && kind == 0) {
            // No entry is all zero bytes: the index stopped without its MIX_END
            // and the header area's zero fill begins here.
            index_end = ENDED_BY_ZERO_ENTRY;
            zero_entry_offset = offset;
            break;
        }
        check_entry(size, kind, report.index_entries, offset, stereo, state, report, log);
        count_frame_without_video(size, kind, report);
        report.index_entries++;
        if (kind == MIX_END) {
            index_end = ENDED_BY_END_ENTRY;
            break;
        }
    }
    const bool index_known = index_end != ENDED_BY_AREA;

    // The rest of the file is only counted, apart from the two stretches of
    // zero bytes: after the index, and after the data's last piece.
    ZeroRange header_fill;
    header_fill.begin = in.offset;
    header_fill.end = header_area_end;
    ZeroRange data_fill;
    if (index_known) {
        data_fill.begin = header_area_end + state.data_bytes;
        data_fill.end = header_area_end + MIX_BLOCK_SIZE * blocks_for(state.data_bytes);
    }
    // No further than the header's length, or than the zero fill that the
    // index gives the data, whichever ends later.
    in.limit = std::max({expected_length, header_area_end, data_fill.end});
    for (;;) {
        if (check == MixCheck::pieces_read_later) {
            skip_to_ranges(in, header_fill, data_fill);
        }
        if (!input_fill(in)) {
            break;
        }
        const std::size_t count = in.length - in.position;
        const std::uint8_t* bytes = in.buffer.data() + in.position;
        scan_zero_range(header_fill, bytes, in.offset, count);
        scan_zero_range(data_fill, bytes, in.offset, count);
        in.position += count;
        in.offset += count;
    }
    if (in.failed) {
        return read_failure(in, result);
    }
    report.file_bytes = in.offset;
    if (!in.at_end && !measure_rest(in, report)) {
        return read_failure(in, result);
    }

    switch (index_end) {
    case ENDED_BY_END_ENTRY: {
        const std::uint64_t index_bytes = MIX_HEADER_SIZE + MIX_ENTRY_SIZE * report.index_entries;
        if (header_blocks != blocks_for(index_bytes)) {
            broken(log, RULE_HEADER_BLOCKS,
                   "header_blocks is %" PRIu64 ", but the header and its %" PRIu64 "-entry index (%" PRIu64
                   " bytes) need %" PRIu64,
                   header_blocks, report.index_entries, index_bytes, blocks_for(index_bytes));
        }
        break;
    }
    case ENDED_BY_ZERO_ENTRY:
        broken(log, RULE_NO_END,
               "index has no MIX_END entry: it stops after %" PRIu64 " entries, at offset %" PRIu64
               ", where zero bytes begin",
               report.index_entries, zero_entry_offset);
        break;
    case ENDED_BY_AREA:
        broken(log, RULE_INDEX_AREA,
               "index does not fit the header area: no MIX_END within %" PRIu64 " block(s), after %" PRIu64 " entries",
               header_blocks, report.index_entries);
        break;
    }
    if (header_fill.nonzero_bytes > 0) {
        broken(log, RULE_HEADER_FILL,
               "header area after the index is not all zero: %" PRIu64 " non-zero byte(s), the first at offset %" PRIu64
               "; only zero bytes may follow MIX_END",
               header_fill.nonzero_bytes, header_fill.first_nonzero);
    }

    if (index_known) {
        const std::uint64_t last_block_bytes = state.data_bytes % MIX_BLOCK_SIZE;
        const std::uint64_t pad_needed = last_block_bytes ? MIX_BLOCK_SIZE - last_block_bytes : 0;
        if (state.pad_entries == 0 && pad_needed != 0) {
            broken(log, RULE_PAD,
                   "no MIX_PAD entry, but the data's %" PRIu64 " bytes leave %" PRIu64
                   " bytes of their last block to pad",
                   state.data_bytes, pad_needed);
        } else if (state.pad_entries != 0 && pad_needed == 0) {
            broken(log, RULE_PAD, "MIX_PAD of %" PRIu64 " bytes, but the data's %" PRIu64 " bytes fill whole blocks",
                   state.pad_bytes, state.data_bytes);
        } else if (state.pad_bytes != pad_needed) {
            broken(log, RULE_PAD,
                   "MIX_PAD of %" PRIu64 " bytes, but the data's %" PRIu64 " bytes leave %" PRIu64
                   " bytes of their last block to pad",
                   state.pad_bytes, state.data_bytes, pad_needed);
        }
        if (data_blocks != blocks_for(state.data_bytes)) {
            broken(log, RULE_DATA_BLOCKS, "data_blocks is %" PRIu64 ", but the data's %" PRIu64 " bytes need %" PRIu64,
                   data_blocks, state.data_bytes, blocks_for(state.data_bytes));
        }
        if (data_fill.nonzero_bytes > 0) {
            broken(log, RULE_DATA_FILL,
                   "padding after the data is not all zero: %" PRIu64 " non-zero byte(s), the first at offset %" PRIu64,
                   data_fill.nonzero_bytes, data_fill.first_nonzero);
        }
    }

    if (!report.file_bytes_exact) {
        broken(log, RULE_LENGTH,
               "file goes on past its first %" PRIu64 " bytes, where reading stopped; its header gives %" PRIu64
               " (2048 * (%" PRIu64 " + %" PRIu64 "))",
               report.file_bytes, expected_length, header_blocks, data_blocks);
    } else if (report.file_bytes < expected_length) {
        broken(log, RULE_LENGTH,
               "file is truncated: %" PRIu64 " bytes, %" PRIu64 " fewer than the %" PRIu64 " (2048 * (%" PRIu64
               " + %" PRIu64 ")) its header gives",
               report.file_bytes, expected_length - report.file_bytes, expected_length, header_blocks, data_blocks);
    } else if (report.file_bytes > expected_length) {
        broken(log, RULE_LENGTH,
               "file is %" PRIu64 " bytes, %" PRIu64 " more than the %" PRIu64 " (2048 * (%" PRIu64 " + %" PRIu64
               ")) its header gives",
               report.file_bytes, report.file_bytes - expected_length, expected_length, header_blocks, data_blocks);
    }

    log_to_errors(log, report.errors);
    return result;
}

}  // namespace mix
