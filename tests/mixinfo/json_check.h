// SPDX-License-Identifier: GPL-3.0-or-later
// A tiny strict JSON parser for checking mixinfo's --json output without
// any outside tool.
#pragma once

#include <map>
#include <string>
#include <vector>

struct JsonValue {
    enum Type { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
    bool boolean = false;
    std::string text;  // a number as written; a string's bytes (its \u escapes are all ASCII)
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;
    std::vector<std::string> member_order;
};

// Parses exactly one JSON value with nothing but white space around it.
// Returns false, with a reason in error, for anything that is not JSON.
bool parse_json(const std::string& input, JsonValue& value, std::string& error);
