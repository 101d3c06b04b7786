// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/scan/shell_word.h"

#include <string.h>

namespace {

bool plain_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr("_./:@%+=,-", c) != nullptr;
}

}  // namespace

std::string shell_word(const std::string& word)
{
    bool plain = !word.empty();
    for (char c : word) {
        if (c == '\0' || !plain_character(c)) {
            plain = false;
        }
    }
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool has_control_character(const std::string& word)
{
    for (char c : word) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return true;
        }
    }
    return false;
}
