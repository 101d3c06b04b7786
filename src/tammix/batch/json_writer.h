// SPDX-License-Identifier: GPL-3.0-or-later
// JSON text written value by value, commas and escapes taken care of.
#pragma once

#include <stdint.h>

#include <string>

struct JsonText {
    std::string out;
    bool need_comma = false;  // a value stands before the next one
};

// bracket '{' or '['; json_close takes the matching '}' or ']'.
void json_open(JsonText* json, char bracket);
void json_close(JsonText* json, char bracket);
// The member name of the value that follows, inside an object.
void json_key(JsonText* json, const char* key);
// Written as every program writes a name (json/json_string.h): valid UTF-8
// as it is, other bytes as U+FFFD, control characters as \u escapes.
void json_string(JsonText* json, const std::string& text);
void json_number(JsonText* json, int64_t value);
void json_bool(JsonText* json, bool value);
void json_null(JsonText* json);
