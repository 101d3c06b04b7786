// SPDX-License-Identifier: GPL-3.0-or-later
#include "json/json_string.h"

#include <stdint.h>
#include <stdio.h>

namespace {

// Length of the UTF-8 sequence at text[at], or 0 when the bytes there are
// not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate, beyond U+10FFFF).
size_t utf8_length(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    uint32_t code;
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 could begin only overlong forms, so the range starts at 0xC2 and the overlong
    // test below needs no case for two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Tested before the loop, which would otherwise read past the end of the text on a cut
    // sequence.
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0u) != 0x80u) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (c & 0x3Fu);
    }
    // A code that fits a shorter form is refused: E0 80 AF decodes to 0x2F, below 0x800.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

}  // namespace

void json_append_string(std::string* out, const std::string& bytes)
{
    *out += '"';
    for (size_t at = 0; at < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        const size_t length = utf8_length(bytes, at);
        if (length == 0) {
            *out += "\xEF\xBF\xBD";  // U+FFFD
            // Moves on by one byte only, so that a valid character right after a broken lead
            // survives: E2 41 gives U+FFFD and then A.
            ++at;
        } else if (c == '"' || c == '\\') {
            *out += '\\';
            *out += static_cast<char>(c);
            ++at;
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04X", c);
            *out += escape;
            ++at;
        } else {
            out->append(bytes, at, length);
            at += length;
        }
    }
    *out += '"';
}

std::string json_quoted(const std::string& bytes)
{
    std::string out;
    json_append_string(&out, bytes);
    return out;
}
