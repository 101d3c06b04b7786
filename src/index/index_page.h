// SPDX-License-Identifier: GPL-3.0-or-later
// index.html: one page, with no script and nothing from the network, that
// shows an output folder's discs and movies from file:// as from a server.
#pragma once

#include <string>

#include "index/index_record.h"

// The page's HTML.
std::string index_page_html(const IndexRecord& record);

// Writes the page to path under a temporary name beside it, renamed to path
// only when whole. False with why set (the system's reason) when it cannot;
// nothing is left under either name then.
bool index_page_write(const std::string& path, const IndexRecord& record, std::string& why);
