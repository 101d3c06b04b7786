// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/json_writer.h"

#include "json/json_string.h"

namespace {

// Builds JSON by appending to one string. The only state is need_comma: set after a value or
// closing bracket, cleared after an opening bracket or key, so a comma lands just between
// neighbours. Nesting is not tracked; callers must match their brackets.
void before_value(JsonText* json)
{
    if (json->need_comma) {
        json->out += ',';
    }
}

}  // namespace

void json_open(JsonText* json, char bracket)
{
    before_value(json);
    json->out += bracket;
    json->need_comma = false;
}

void json_close(JsonText* json, char bracket)
{
    json->out += bracket;
    json->need_comma = true;
}

// Going through json_string gives the key its escapes and the comma before it; clearing the flag
// keeps a comma from following the colon.
void json_key(JsonText* json, const char* key)
{
    json_string(json, key);
    json->out += ':';
    json->need_comma = false;
}

void json_string(JsonText* json, const std::string& text)
{
    before_value(json);
    json_append_string(&json->out, text);
    json->need_comma = true;
}

void json_number(JsonText* json, int64_t value)
{
    before_value(json);
    json->out += std::to_string(value);
    json->need_comma = true;
}

void json_bool(JsonText* json, bool value)
{
    before_value(json);
    json->out += value ? "true" : "false";
    json->need_comma = true;
}

void json_null(JsonText* json)
{
    before_value(json);
    json->out += "null";
    json->need_comma = true;
}
