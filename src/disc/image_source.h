// SPDX-License-Identifier: GPL-3.0-or-later
// A disc image whose sectors lie in plain files as a DiscLayout places them:
// what cue sheets, cdrdao TOC files, CloneCD sets and ISO images become
// once their reader has laid them out.
#pragma once

#include <memory>

#include "disc/disc_layout.h"
#include "disc/disc_source.h"

// Opens every file of the layout and checks that each data track holds the
// sectors its format says (raw sectors begin with the sync pattern and
// carry the track's mode; 2048-byte tracks do not hold raw sectors). On
// failure nullptr, with *why the line that says why `path` cannot be
// opened.
std::unique_ptr<DiscSource> open_layout_source(const char* path, DiscLayout layout, std::string* why);
