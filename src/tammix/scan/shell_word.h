// SPDX-License-Identifier: GPL-3.0-or-later
// Words of a command line printed for the user to run.
#pragma once

#include <string>

// The word as a POSIX shell reads it back unchanged: as it is when it holds
// only characters no shell treats specially, otherwise in single quotes
// (a quote inside written as '\'').
std::string shell_word(const std::string& word);

// Whether the word holds a control character, which a printed command
// cannot show faithfully.
bool has_control_character(const std::string& word);
