// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sheet_words.h"

#include <strings.h>

std::vector<std::string> sheet_line_words(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string::npos) {
            break;
        }
        size_t end = line[i] == '"' ? line.find('"', i + 1) : line.find_first_of(" \t\r", i);
        end = end == std::string::npos ? line.size() : end + (line[i] == '"');
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::vector<std::string> first_telling_line(const std::string& text)
{
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::vector<std::string> words = sheet_line_words(text.substr(start, end - start));
        start = end + 1;
        if (!words.empty() && strcasecmp(words[0].c_str(), "CATALOG") != 0 &&
            strcasecmp(words[0].c_str(), "TITLE") != 0) {
            return words;
        }
    }
    return {};
}

bool is_sheet_number(const std::string& word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}
