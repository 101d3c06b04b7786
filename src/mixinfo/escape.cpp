// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixinfo/escape.h"

#include <cstdio>

namespace mixinfo {
namespace {

bool printable_ascii(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// Backslash and quote escaped, other printable ASCII as it is, every other
// byte in the given hexadecimal form.
std::string escape_with(const std::string& bytes, const char* hex_form)
{
    std::string out;
    for (unsigned char byte : bytes) {
        if (byte == '\\' || byte == '"') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (printable_ascii(byte)) {
            out += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, hex_form, byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::string escape_for_text(const std::string& bytes)
{
    return escape_with(bytes, "\\x%02X");
}

}  // namespace mixinfo
