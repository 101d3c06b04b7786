// SPDX-License-Identifier: GPL-3.0-or-later
// Decimal numbers in text: one digit reader under both of the program's
// number rules (the converter's positional arguments, and the strict whole
// numbers of options).
#pragma once

#include <stdint.h>

// A run of decimal digits at the start of some text.
template <typename T> struct DigitRun {
    T value;          // the digits' value, wrapped modulo 2^(bits of T)
    const char* end;  // the first character after the digits
    bool passed;      // the value is larger than the limit it was read against
};

template <typename T> DigitRun<T> read_digits(const char* text, T limit)
{
    DigitRun<T> run = {0, text, false};
    for (; *run.end >= '0' && *run.end <= '9'; ++run.end) {
        T digit = static_cast<T>(*run.end - '0');
        // value * 10 + digit > limit, without overflow; a digit above the
        // limit itself passes it at once.
        if (!run.passed && (digit > limit || run.value > (limit - digit) / 10)) {
            run.passed = true;
        }
        run.value = static_cast<T>(run.value * 10 + digit);
    }
    return run;
}

// A whole number written with digits only, from 0 to max: *value and true,
// or false (and *value untouched) for anything else.
template <typename T> bool read_whole_number(const char* text, T max, T* value)
{
    DigitRun<T> run = read_digits(text, max);
    if (run.end == text || *run.end != '\0' || run.passed) {
        return false;
    }
    *value = run.value;
    return true;
}
