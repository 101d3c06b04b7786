// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a sheet's first lines, for telling one kind of sheet from
// another by what it holds.
#pragma once

#include <string>
#include <vector>

// The blank-separated words of one line; a "quoted" word keeps its quotes
// and the blanks between them.
std::vector<std::string> sheet_line_words(const std::string& line);

// The words of the first line of text (after a UTF-8 byte order mark) that
// can tell which kind of sheet it is: blank lines are passed over, and so
// are CATALOG and TITLE lines, which cue sheets and TOC files share. Empty
// when no line is left.
std::vector<std::string> first_telling_line(const std::string& text);

// True when word is a whole decimal number.
bool is_sheet_number(const std::string& word);
