// SPDX-License-Identifier: GPL-3.0-or-later
#include "index/html_text.h"

// Two encoders go through a string byte by byte and return a new one: the first replaces five
// characters special to HTML, the second percent-encodes bytes for a URL path. Neither reads its
// own output again, so an added ampersand or percent sign is not encoded twice.
std::string html_escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string url_path_encoded(const std::string& path)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // Unsigned, so that b >> 4 stays between 0 and 15 for bytes from 0x80 up: 0xE9 becomes
        // %E9.
        const unsigned char b = static_cast<unsigned char>(c);
        const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '.' || b == '_' || b == '~' || b == '/';
        if (kept) {
            out += c;
        } else {
            out += '%';
            out += HEX[b >> 4];
            out += HEX[b & 15];
        }
    }
    return out;
}
