// SPDX-License-Identifier: GPL-3.0-or-later
// What every disc source an image reader opened must do with whatever image
// it came from: answer its table of contents, its data tracks and its track
// table, and read sectors or say why it cannot.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"

// Asks the source all a run asks of it, reading a bounded number of sectors
// of each data track (its first ones, its last, and those just outside the
// disc). What it did wrong, or "" when it held; "" too for a source that
// did not open (nullptr), its reader having
// returned why.
std::string check_opened_source(const std::unique_ptr<DiscSource>& opened);
