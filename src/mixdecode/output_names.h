// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs of a run, checked before any is opened for writing: none may
// be the MIX file being decoded, and no two may be one file. Names are
// compared as the system sees them, by device and inode through links, and
// by folder and name (links followed) for files that do not exist yet.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include <string>

#include "mixdecode/options.h"

// Empty when the outputs are apart; else the line that says which clash.
// input is the open MIX file's status; first and last are the frames that
// go to the PNG folder.
std::string output_clash(const Options& options, const struct stat& input, uint32_t first, uint32_t last);
