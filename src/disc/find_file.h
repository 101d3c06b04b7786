// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the files a sheet names the way the sheets' makers meant them:
// many were written on systems that do not tell upper from lower case.
#pragma once

#include <string>

// The path of `name` (relative to `folder`, which is "" or ends in '/',
// unless name is absolute). When no file has that name as written, each
// of its folders and then the file is taken as written where it exists,
// else as the one entry of its folder whose name differs from it only in
// case. False, with *why, when a part has no such entry, or two or more
// (naming them).
bool find_named_file(const std::string& folder, const std::string& name, std::string* path, std::string* why);
