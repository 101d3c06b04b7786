// SPDX-License-Identifier: GPL-3.0-or-later
// The host's CD-ROM access: the six CD-ROM operations of base/cd_service.h
// served from a disc source of the disc library (an image or a drive),
// chosen before the run, and the track list of that source.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/cd_service.h"
#include "disc/disc_source.h"

// Chooses the source the next find_drive of host_cdrom_service() opens: a CUE sheet, a cdrdao
// TOC, an NRG image, a plain 2048-byte ISO image or a device; nullptr means
// the first CD-ROM drive libcdio finds. Closes any source already open.
void host_cdrom_select(const char* source);

// The six CD-ROM operations over the chosen source, for the run and the
// scan; the source is opened by the first find_drive.
const CdService* host_cdrom_service();

// The data tracks of the opened source, in disc order; none when no source
// is open.
std::vector<TrackRange> host_cdrom_data_tracks();

struct DiscLayout;

// The source the first find_drive opened; nullptr before, or when it
// could not be opened.
DiscSource* host_cdrom_source();

// Where the opened source places its tracks; nullptr when none is open or
// it cannot tell (a drive without a table of contents).
const DiscLayout* host_cdrom_layout();

// True when name is the source that was chosen (an image, a cue sheet, a
// TOC) or one of the image files the opened source reads: writing it would
// destroy the disc being converted.
bool host_cdrom_holds_file(const char* name);

// tammix --tracks: opens the source chosen by host_cdrom_select and prints
// its track table on standard output. Returns the exit status: 0, or 1
// when the source cannot be opened (the reason is on standard error) or the
// table cannot be written.
int list_tracks();
