// SPDX-License-Identifier: GPL-3.0-or-later
// The table of formats. Adding one is a folder beneath src/disc whose
// header declares its test and its opener, and a row here. Within one kind
// of evidence the rows are tried in order, and the formats tammix reads are
// named in this order when a file is none of them. The rows without an
// opener are images tammix knows and does not read: what their test or
// their extension finds is refused with what to give instead.
#include "disc/disc_formats.h"

#include <string.h>

#include "disc/ccd/ccd_source.h"
#include "disc/chd/chd_source.h"
#include "disc/cue/cue_source.h"
#include "disc/drive/cdio_source.h"
#include "disc/iso/iso_source.h"
#include "disc/nrg/nrg_source.h"
#include "disc/raw_search.h"
#include "disc/toc/toc_source.h"

namespace {

// Alcohol 120% images: a descriptor and the sectors in an .mdf file.
bool holds_mds_descriptor(const FileHead& file, std::string*)
{
    return file.length >= 16 && memcmp(file.bytes, "MEDIA DESCRIPTOR", 16) == 0;
}

const char* const MDS_REFUSAL = "it is an Alcohol 120% MDS descriptor; tammix does not read MDS/MDF images: convert "
                                "the MDF to CUE/BIN first (for instance: mdf2iso --cue IMAGE.mdf)";
const char* const MDS_REFUSAL_BY_NAME =
    "MDS/MDF images are not read: convert the MDF to CUE/BIN first (for instance: mdf2iso --cue IMAGE.mdf)";
const char* const RAW_REFUSAL_BY_NAME =
    "not a disc image by itself: give the cue sheet or the CloneCD .ccd file that goes with it";

}  // namespace

const DiscFormat DISC_FORMATS[] = {
    {BY_DEVICE, nullptr, nullptr, open_cdio_source},
    // A cue sheet and a TOC file share keywords: the cue sheet claims the
    // TRACK and FILE lines that are its own before the TOC file is tried.
    {BY_TEXT, holds_cue_sheet, "cue", open_cue_source},
    {BY_SIGNATURE, holds_chd_image, "chd", open_chd_source, true},
    {BY_SIGNATURE, holds_mds_descriptor, "mds mdf", nullptr, false, MDS_REFUSAL, MDS_REFUSAL_BY_NAME},
    {BY_SIGNATURE, begins_with_raw_sector, "img bin sub", nullptr, false, RAW_IMAGE_NEEDS_SHEET, RAW_REFUSAL_BY_NAME},
    {BY_TEXT, holds_ccd_sheet, "ccd", open_ccd_source},
    {BY_TEXT, holds_toc_file, "toc", open_toc_source},
    {BY_SIGNATURE, holds_nrg_image, "nrg", open_nrg_source, true},
    {BY_SECTORS, holds_iso_image, "iso", open_iso_source},
    {BY_SECTORS, holds_raw_sectors, nullptr, nullptr, false, RAW_IMAGE_NEEDS_SHEET},
};

const size_t DISC_FORMAT_COUNT = sizeof DISC_FORMATS / sizeof DISC_FORMATS[0];
