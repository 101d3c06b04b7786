// SPDX-License-Identifier: GPL-3.0-or-later
#include "json_check.h"

#include <cctype>

namespace {

struct Parser {
    const std::string& in;
    std::size_t at = 0;
    std::string error;

    bool fail(const std::string& why)
    {
        if (error.empty()) {
            error = why + " at " + std::to_string(at);
        }
        return false;
    }
    void skip_space()
    {
        while (at < in.size() && (in[at] == ' ' || in[at] == '\n' || in[at] == '\r' || in[at] == '\t')) {
            at++;
        }
    }
    bool literal(const char* word)
    {
        const std::string w = word;
        if (in.compare(at, w.size(), w) != 0) {
            return fail("bad literal");
        }
        at += w.size();
        return true;
    }
    bool hex4(unsigned& code)
    {
        if (at + 4 > in.size()) {
            return fail("short \\u escape");
        }
        code = 0;
        for (int i = 0; i < 4; i++) {
            const char c = in[at++];
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                return fail("bad \\u escape");
            }
            code = code * 16 +
                   static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return true;
    }
    bool string(std::string& out)
    {
        if (at >= in.size() || in[at] != '"') {
            return fail("expected string");
        }
        at++;
        while (at < in.size() && in[at] != '"') {
            const unsigned char c = static_cast<unsigned char>(in[at++]);
            if (c < 0x20) {
                return fail("raw control byte in string");
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at >= in.size()) {
                return fail("short escape");
            }
            const char e = in[at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) {
                    return false;
                }
                if (code > 0x7F) {
                    return fail("a \\u escape beyond ASCII (the programs write such text as UTF-8)");
                }
                out += static_cast<char>(code);
                break;
            }
            default: return fail("bad escape");
            }
        }
        if (at >= in.size()) {
            return fail("unterminated string");
        }
        at++;
        return true;
    }
    bool number(std::string& out)
    {
        const std::size_t start = at;
        if (at < in.size() && in[at] == '-') {
            at++;
        }
        if (at >= in.size() || !std::isdigit(static_cast<unsigned char>(in[at]))) {
            return fail("bad number");
        }
        if (in[at] == '0' && at + 1 < in.size() && std::isdigit(static_cast<unsigned char>(in[at + 1]))) {
            return fail("leading zero");
        }
        while (at < in.size() && std::isdigit(static_cast<unsigned char>(in[at]))) {
            at++;
        }
        if (at < in.size() && in[at] == '.') {
            at++;
            if (at >= in.size() || !std::isdigit(static_cast<unsigned char>(in[at]))) {
                return fail("bad fraction");
            }
            while (at < in.size() && std::isdigit(static_cast<unsigned char>(in[at]))) {
                at++;
            }
        }
        out = in.substr(start, at - start);
        return true;
    }
    bool value(JsonValue& v)
    {
        skip_space();
        if (at >= in.size()) {
            return fail("expected value");
        }
        const char c = in[at];
        if (c == '{') {
            v.type = JsonValue::OBJECT;
            at++;
            skip_space();
            if (at < in.size() && in[at] == '}') {
                return ++at, true;
            }
            for (;;) {
                skip_space();
                std::string key;
                if (!string(key)) {
                    return false;
                }
                if (v.members.count(key)) {
                    return fail("duplicate key " + key);
                }
                skip_space();
                if (at >= in.size() || in[at] != ':') {
                    return fail("expected ':'");
                }
                at++;
                if (!value(v.members[key])) {
                    return false;
                }
                v.member_order.push_back(key);
                skip_space();
                if (at < in.size() && in[at] == ',') {
                    at++;
                    continue;
                }
                if (at < in.size() && in[at] == '}') {
                    return ++at, true;
                }
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.type = JsonValue::ARRAY;
            at++;
            skip_space();
            if (at < in.size() && in[at] == ']') {
                return ++at, true;
            }
            for (;;) {
                v.items.emplace_back();
                if (!value(v.items.back())) {
                    return false;
                }
                skip_space();
                if (at < in.size() && in[at] == ',') {
                    at++;
                    continue;
                }
                if (at < in.size() && in[at] == ']') {
                    return ++at, true;
                }
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.type = JsonValue::STRING;
            return string(v.text);
        }
        if (c == 't') {
            v.type = JsonValue::BOOLEAN;
            v.boolean = true;
            return literal("true");
        }
        if (c == 'f') {
            v.type = JsonValue::BOOLEAN;
            return literal("false");
        }
        if (c == 'n') {
            v.type = JsonValue::NUL;
            return literal("null");
        }
        v.type = JsonValue::NUMBER;
        return number(v.text);
    }
};

}  // namespace

bool parse_json(const std::string& input, JsonValue& value, std::string& error)
{
    Parser parser{input, 0, {}};
    bool ok = parser.value(value);
    if (ok) {
        parser.skip_space();
        if (parser.at != input.size()) {
            ok = parser.fail("text after the value");
        }
    }
    error = parser.error;
    return ok;
}
