// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --cdrom=FOLDER: every disc image beneath FOLDER in turn (see
// collection_discs.h), listed by --scan or --tracks, or converted by
// --convert-all each into a folder of its own beneath the current one,
// each movie with its contact sheet, and the page that shows them all,
// index.html, in the current folder.
#pragma once

#include <stdint.h>

enum class CollectionJob { tracks, scan, convert };

struct CollectionRequest {
    const char* folder;
    CollectionJob job;
    uint32_t min_frames;
    bool force;
    bool json;
    bool index = false;  // --index given: the page and the sheets are drawn anyway
};

#define COLLECTION_PAGE_NAME "index.html"

// True when source names a folder (a link to one too).
bool is_collection(const char* source);

// Returns the exit status: 0 when every disc's own run would have
// answered 0, 1 otherwise (a disc that is none tammix reads among them).
int run_collection(const CollectionRequest& request);
