// SPDX-License-Identifier: GPL-3.0-or-later
// Where NEW.MIX goes, settled before anything is read. It must be none of
// the run's inputs: the same file by device and inode (links followed),
// or, for names not there yet, the same name once links are followed.
// A new name or a plain file is written under a temporary name beside it
// and renamed over it at the end. A FIFO or a device is written into, as
// mixdecode writes into them: there is no file to keep whole there, and a
// rename would put a plain file where the device or FIFO was.
#pragma once

#include <string>

#include "mixencode/options.h"

struct OutputPlace {
    std::string path;     // what is written: a symbolic link's target, never the link
    bool direct = false;  // a FIFO or a device: written into, not renamed over
};

// False with why (a whole line's reason) when NEW.MIX is an input or
// cannot take a MIX file.
bool output_place_settle(const Options& options, OutputPlace& place, std::string& why);
