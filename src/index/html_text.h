// SPDX-License-Identifier: GPL-3.0-or-later
// Text and links for an HTML page made of names from the user's files.
#pragma once

#include <string>

// The text with &, <, >, " and ' as character references, for element
// content and quoted attribute values alike. Other bytes are kept: the page
// is UTF-8, and a browser shows a byte that is no part of UTF-8 as U+FFFD.
std::string html_escaped(const std::string& text);

// A relative path as a URL path: every byte but the unreserved ones
// (A-Z a-z 0-9 - . _ ~) and '/' percent-encoded, so that names with spaces,
// '#', '?', '%' or letters beyond ASCII (their UTF-8 bytes) link to the file
// they name from file:// as from anywhere.
std::string url_path_encoded(const std::string& path);
