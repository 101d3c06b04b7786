// SPDX-License-Identifier: GPL-3.0-or-later
// What a file a batch would write over holds: a finished MIX file, or the
// part of one that a full disk or an interrupt cut short.
#pragma once

#include <string>

// Empty when file is a valid MIX file, and when it is not a plain file
// that can be opened (a pipe is never opened: that could wait forever);
// otherwise why it is not one: the first rule of the format it breaks, as
// mixinfo reports it, or why it could not be read.
std::string why_not_a_mix(const std::string& file);

// Whether anything stands under the name, a link to nothing included.
bool name_taken(const std::string& file);
