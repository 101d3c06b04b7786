// SPDX-License-Identifier: GPL-3.0-or-later
// The bit reader against a plain model of its stream: the bytes one at a
// time, the byte after every FF dropped when unstuffing, zero bits past
// the end; read in pieces of every width, over data thick with FF bytes,
// so that both the eight-byte loads and the byte-at-a-time ones are met.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/bit_reader.h"

namespace {

struct ModelByte {
    unsigned value;
    size_t stored_end;  // the stored offset after it and its stuffing
};

// The bytes the reader delivers from start, and the first FF followed by
// something else than 00 (where that byte is; 0 when none).
std::vector<ModelByte> model_bytes(const std::vector<uint8_t>& data, size_t start, bool unstuff, size_t& bad_at)
{
    std::vector<ModelByte> bytes;
    bad_at = 0;
    size_t at = start;
    while (at < data.size()) {
        const unsigned value = data[at];
        const bool stuffed = unstuff && value == 0xFF;
        if (stuffed && at + 1 < data.size() && data[at + 1] != 0 && bad_at == 0)
            bad_at = at + 1;
        at += stuffed ? 2 : 1;
        bytes.push_back({value, at});
    }
    return bytes;
}

struct StreamCase {
    const char* name;
    size_t size;
    int ff_percent;  // bytes that are FF, most of them followed by 00
    bool unstuff;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class BitReaderStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(BitReaderStream, DeliversTheModelsBits)
{
    const StreamCase& c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.size * 131 + c.ff_percent));
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> data(c.size);
        for (size_t i = 0; i < data.size(); i++) {
            const unsigned roll = random() % 100;
            data[i] = static_cast<uint8_t>(roll < static_cast<unsigned>(c.ff_percent) ? 0xFF : random() % 256);
            if (data[i] == 0xFF && i + 1 < data.size() && random() % 8 != 0)
                data[++i] = 0;
        }
        const size_t start = data.empty() ? 0 : random() % (data.size() / 4 + 1);
        size_t bad_at = 0;
        const std::vector<ModelByte> bytes = model_bytes(data, start, c.unstuff, bad_at);
        BitReader r;
        bit_reader_start(r, data.data(), data.size(), start, c.unstuff);
        // Bits used so far; the model's bit b is bit 7 - b % 8 of byte b / 8.
        size_t used = 0;
        const size_t total = 8 * bytes.size() + 40;  // past the end too
        while (used < total) {
            // A peek of n bits uses m of them, as a code's look-up does,
            // so that bytes loaded before a fill may stay untouched.
            // (A take may be of 0 bits; a peek is of 1 to 32.)
            const bool peek_only = random() % 2 == 0;
            const int n = static_cast<int>(peek_only ? 1 + random() % 32 : random() % 33);
            const int m = peek_only ? static_cast<int>(random() % (n + 1)) : n;
            uint32_t want = 0;
            for (int i = 0; i < n; i++) {
                const size_t b = used + i;
                const unsigned byte = b / 8 < bytes.size() ? bytes[b / 8].value : 0;
                want = (want << 1) | ((byte >> (7 - b % 8)) & 1);
            }
            if (peek_only) {
                ASSERT_EQ(bit_reader_peek(r, n), want) << "round " << round << " at bit " << used;
                bit_reader_skip(r, m);
            } else {
                ASSERT_EQ(bit_reader_take(r, n), want) << "round " << round << " at bit " << used;
            }
            used += m;
            // The first byte none of whose bits were used.
            const size_t touched = (used + 7) / 8;
            const size_t consumed = touched == 0 ? start
                                    : touched <= bytes.size()
                                        ? bytes[touched - 1].stored_end
                                        : (bytes.empty() ? start : bytes.back().stored_end) + touched - bytes.size();
            ASSERT_EQ(bit_reader_consumed(r), consumed) << "round " << round << " at bit " << used;
            // A bad stuffing byte among those used is always told, and
            // where; one beyond may be seen ahead of time.
            if (bad_at != 0 && bad_at < consumed) {
                ASSERT_TRUE(r.bad_stuffing);
                ASSERT_EQ(r.bad_stuffing_at, bad_at);
            } else if (r.bad_stuffing) {
                ASSERT_EQ(r.bad_stuffing_at, bad_at);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, BitReaderStream,
                         ::testing::Values(StreamCase{"empty", 0, 0, true}, StreamCase{"short_plain", 5, 0, true},
                                           StreamCase{"short_ff", 7, 30, true}, StreamCase{"long_no_ff", 300, 0, true},
                                           StreamCase{"long_some_ff", 300, 3, true},
                                           StreamCase{"long_many_ff", 300, 40, true},
                                           StreamCase{"all_ff", 64, 100, true},
                                           StreamCase{"ff_kept_without_unstuffing", 300, 20, false}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
