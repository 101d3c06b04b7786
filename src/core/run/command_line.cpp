// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/run/command_line.h"

#include "base/decimal.h"

static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

DecimalReading read_decimal(const char* text)
{
    DecimalReading reading = {0, false, false};
    const char* p = text;
    while (is_space(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The magnitude modulo 2^32; overflowed when it leaves the range of a
    // signed 32-bit number.
    DigitRun<uint32_t> digits = read_digits(p, negative ? 0x80000000u : 0x7FFFFFFFu);
    uint32_t magnitude = digits.value;
    reading.has_digits = digits.end != p;
    reading.overflowed = digits.passed;
    uint32_t bits = negative ? 0u - magnitude : magnitude;
    reading.value = static_cast<int32_t>(bits);
    return reading;
}

uint8_t read_byte_argument(const char* text)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(read_decimal(text).value) & 0xFFu);
}

RunSettings parse_command_line(int argc, char** argv)
{
    RunSettings settings;
    settings.filename = argv[1];
    settings.start_block = read_decimal(argv[2]).value;
    settings.total_frames = read_decimal(argv[3]).value;
    settings.has_fps = argc > 4;
    settings.fps = settings.has_fps ? read_byte_argument(argv[4]) : 0;
    settings.sound_mode = argc > 5 ? read_byte_argument(argv[5]) : static_cast<uint8_t>(DEFAULT_SOUND_MODE);
    return settings;
}

static bool is_valid_count(const char* text)
{
    DecimalReading reading = read_decimal(text);
    return reading.has_digits && !reading.overflowed && reading.value >= 0;
}

const char* check_stream_numbers(char** argv)
{
    if (!is_valid_count(argv[2])) {
        return "Bad CDROM_block_address: give a whole number from 0 to 2147483647.";
    }
    if (!is_valid_count(argv[3])) {
        return "Bad total_frames: give a whole number from 0 to 2147483647.";
    }
    return nullptr;
}
