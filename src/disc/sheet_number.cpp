// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sheet_number.h"

#include "base/decimal.h"

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// Hex digits from text on, as read_digits reads decimal ones.
DigitRun<uint64_t> read_hex_digits(const char* text, uint64_t limit)
{
    DigitRun<uint64_t> run = {0, text, false};
    for (int digit; (digit = hex_digit(*run.end)) >= 0; ++run.end) {
        if (!run.passed && run.value > (limit - static_cast<uint64_t>(digit)) / 16) {
            run.passed = true;
        }
        run.value = run.value * 16 + static_cast<uint64_t>(digit);
    }
    return run;
}

}  // namespace

bool read_sheet_number(const std::string& word, int64_t min, int64_t max, int64_t* value, SheetNumberBase base)
{
    const char* p = word.c_str();
    const bool negative = min < 0 && *p == '-';
    p += negative;
    const bool hex = base == SHEET_DECIMAL_OR_HEX && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    p += hex ? 2 : 0;
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
    const DigitRun<uint64_t> run = hex ? read_hex_digits(p, limit) : read_digits(p, limit);
    // The word must end where the digits do (a NUL byte in it is no end).
    if (run.end == p || run.end != word.c_str() + word.size() || run.passed) {
        return false;
    }
    const int64_t number = negative ? -static_cast<int64_t>(run.value) : static_cast<int64_t>(run.value);
    if (number < min || number > max) {
        return false;
    }
    *value = number;
    return true;
}

bool read_sheet_msf(const std::string& word, int64_t* frames, std::string* why)
{
    static const struct {
        const char* name;
        int64_t below;
    } parts[] = {{"minutes", 100}, {"seconds", 60}, {"frames", 75}};
    int64_t total = 0;
    size_t at = 0;
    for (int i = 0; i < 3; i++) {
        const size_t end = i < 2 ? word.find(':', at) : word.size();
        int64_t part;
        if (end == std::string::npos || !read_sheet_number(word.substr(at, end - at), 0, INT64_MAX, &part)) {
            *why = "'" + word + "' is no time written mm:ss:ff";
            return false;
        }
        if (part >= parts[i].below) {
            *why = std::string("the ") + parts[i].name + " of mm:ss:ff must be below " + std::to_string(parts[i].below);
            return false;
        }
        total = total * (i == 2 ? 75 : 60) + part;
        at = end + 1;
    }
    *frames = total;
    return true;
}
