// SPDX-License-Identifier: GPL-3.0-or-later
// Names as JSON strings: valid UTF-8 kept, every other byte U+FFFD, the
// characters JSON reserves escaped.
#include <gtest/gtest.h>

#include <string>

#include "json/json_string.h"

namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::string json;
};

TEST(JsonString, OneWayForEveryName)
{
    const std::string replaced = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain ASCII", "MOVIE1.MIX", "\"MOVIE1.MIX\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control bytes and DEL", std::string("\x01\t\n\x1F\x7F", 5), "\"\\u0001\\u0009\\u000A\\u001F\\u007F\""},
        {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"two-byte UTF-8", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"three-byte UTF-8", "\xE3\x83\xA0", "\"\xE3\x83\xA0\""},
        {"four-byte UTF-8", "\xF0\x9F\x8E\xA5", "\"\xF0\x9F\x8E\xA5\""},
        {"a Latin-1 byte", "caf\xE9", "\"caf" + replaced + "\""},
        {"a stray continuation byte", "a\x80z", "\"a" + replaced + "z\""},
        {"a sequence cut by the end", "a\xC3", "\"a" + replaced + "\""},
        {"a sequence cut by ASCII", "\xE3\x83z", "\"" + replaced + replaced + "z\""},
        {"an overlong slash", "\xC0\xAF", "\"" + replaced + replaced + "\""},
        {"an overlong three-byte form", "\xE0\x80\xAF", "\"" + replaced + replaced + replaced + "\""},
        {"a surrogate", "\xED\xA0\x80", "\"" + replaced + replaced + replaced + "\""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"" + replaced + replaced + replaced + replaced + "\""},
        {"the largest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        {"nothing", "", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_quoted(c.bytes), c.json) << c.what;
    }
}

TEST(JsonString, AppendsToWhatIsThere)
{
    std::string out = "{\"name\":";
    json_append_string(&out, "A\xFF");
    EXPECT_EQ(out, "{\"name\":\"A\xEF\xBF\xBD\"");
}

}  // namespace
