// SPDX-License-Identifier: GPL-3.0-or-later
// CD-ROM drives, through libcdio.
#include "disc/drive/cdio_source.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <cdio/mmc_ll_cmds.h>

#include "disc/disc_layout.h"
#include "disc/open_file.h"
#include "disc/report.h"

namespace {

// How often a drive is asked for a sector before the read counts as failed.
enum { DRIVE_READ_TRIES = 4 };

// libcdio logs its warnings ("++ WARN ...") as they happen; they are kept
// here, the last few, and shown only with a failure they may explain.
enum { KEPT_MESSAGES = 3 };
std::string kept_messages[KEPT_MESSAGES];
unsigned kept_count;
cdio_log_handler_t libcdio_handler;

void keep_message(cdio_log_level_t level, const char message[])
{
    if (level == CDIO_LOG_ASSERT) {
        libcdio_handler(level, message);  // libcdio's own state is broken: let it stop
        return;
    }
    if (level < CDIO_LOG_WARN) {
        return;
    }
    std::string text(message);
    text.erase(text.find_last_not_of(" \r\n") + 1);
    kept_messages[kept_count++ % KEPT_MESSAGES] = text;
}

// The kept messages, oldest first, as " (a; b)", and forgets them.
std::string take_messages()
{
    std::string text;
    const unsigned first = kept_count > KEPT_MESSAGES ? kept_count - KEPT_MESSAGES : 0;
    for (unsigned i = first; i < kept_count; i++) {
        text += (text.empty() ? " (libcdio: " : "; ") + kept_messages[i % KEPT_MESSAGES];
    }
    kept_count = 0;
    return text.empty() ? text : text + ")";
}

void install_log_handler()
{
    if (libcdio_handler == nullptr) {
        libcdio_handler = cdio_log_set_handler(keep_message);
    }
    take_messages();
}

class CdioSource : public DiscSource {
public:
    CdIo_t* cdio = nullptr;
    bool is_drive = false;
    mutable DiscLayout disc;  // the table of contents as libcdio reads it, once asked for

    // Tracks as libcdio places them; it tells no pregaps and no files.
    const DiscLayout* layout() const override
    {
        if (!disc.tracks.empty()) {
            return &disc;
        }
        const track_t first = cdio_get_first_track_num(cdio);
        const track_t last = cdio_get_last_track_num(cdio);
        const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
        if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || leadout == CDIO_INVALID_LSN) {
            return nullptr;
        }
        // Linux's table of contents tells data tracks from audio but not
        // Mode 1 from Mode 2, which the disc type of the drive's full TOC
        // does (CD-ROM XA).
        const bool xa_disc = is_drive && cdio_get_discmode(cdio) == CDIO_DISC_MODE_CD_XA;
        for (track_t t = first; t <= last; t++) {
            const track_format_t format = cdio_get_track_format(cdio, t);
            LaidTrack track;
            track.number = t;
            track.format = format == TRACK_FORMAT_AUDIO           ? &SECTOR_AUDIO
                           : format == TRACK_FORMAT_XA || xa_disc ? &SECTOR_MODE2_2048
                                                                  : &SECTOR_MODE1_2048;
            track.start = track.index1 = cdio_get_track_lsn(cdio, t);
            track.end = cdio_get_track_last_lsn(cdio, t) + 1;
            disc.tracks.push_back(track);
        }
        disc.leadout = leadout;
        if (!is_drive) {
            disc.held.push_back(name);
        }
        take_messages();
        return &disc;
    }

    ~CdioSource() override
    {
        if (cdio != nullptr) {
            cdio_destroy(cdio);
        }
    }

    // A drive answers TEST UNIT READY with MEDIUM NOT PRESENT (sense key 2,
    // code 3Ah) when it holds no disc; with the tray open (qualifier 2) the
    // device status tells that.
    bool has_medium(std::string* why) override
    {
        if (!is_drive) {
            return true;
        }
        take_messages();
        if (mmc_test_unit_ready(cdio, 0) == DRIVER_OP_SUCCESS) {
            return true;
        }
        cdio_mmc_request_sense_t* sense = nullptr;
        const int length = mmc_last_cmd_sense(cdio, &sense);
        const bool no_medium = length >= 14 && sense->sense_key == 2 && sense->asc == 0x3a && sense->ascq != 2;
        cdio_free(sense);
        if (!no_medium) {
            return true;
        }
        *why = "there is no disc in it";
        return false;
    }

    bool ready(std::string* why) override
    {
        if (!is_drive) {
            return true;
        }
        take_messages();
        if (mmc_get_tray_status(cdio) == 1) {
            *why = "the tray is open";
            return false;
        }
        // Not every drive speaks MMC; one that cannot say it is ready may
        // still show a table of contents.
        if (mmc_test_unit_ready(cdio, 0) == DRIVER_OP_SUCCESS || cdio_get_first_track_num(cdio) != CDIO_INVALID_TRACK) {
            return true;
        }
        *why = "no disc is ready in it" + take_messages();
        return false;
    }

    bool toc(DiscInfo* info, std::string* why) override
    {
        take_messages();
        const track_t first = cdio_get_first_track_num(cdio);
        const track_t last = cdio_get_last_track_num(cdio);
        const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
        if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || leadout == CDIO_INVALID_LSN) {
            *why = "no table of contents can be read" + take_messages();
            return false;
        }
        info->first_track = first;
        info->last_track = last;
        info->leadout_sector = leadout;
        return true;
    }

    bool read(int32_t lsn, uint8_t* out, std::string* why) override
    {
        if (lsn < 0) {
            *why = why_off_disc(lsn, 0);
            return false;
        }
        take_messages();
        // cdio_read_data_sectors, unlike cdio_read_mode1_sector, refuses
        // audio sectors, pregaps and sectors past the lead-out. A drive
        // gives each sector's 2048 bytes of user data (Mode 1, or Mode 2
        // Form 1), checked by its own EDC and ECC; a read it fails is tried
        // again, as a scratch or dust may give way, unless the disc was
        // changed meanwhile: its sectors would come from another disc.
        driver_return_code_t result = DRIVER_OP_ERROR;
        int error = 0;  // the system's reason, where the device's read left one
        for (int attempt = 1; attempt <= (is_drive ? DRIVE_READ_TRIES : 1); attempt++) {
            errno = 0;
            result = cdio_read_data_sectors(cdio, out, lsn, CDIO_CD_FRAMESIZE, 1);
            error = errno;
            if (result == DRIVER_OP_SUCCESS) {
                if (attempt > 1) {
                    note(report_text("sector %ld of '%s' read at try %d", static_cast<long>(lsn), name.c_str(),
                                     attempt));
                }
                take_messages();
                return true;
            }
            if (refused(lsn, why)) {
                *why += take_messages();
                return false;
            }
            if (is_drive && cdio_get_media_changed(cdio) == 1) {
                *why = "the disc in the drive was changed" + take_messages();
                return false;
            }
        }
        *why = is_drive && error != 0 ? strerror(error) : cdio_driver_errmsg(result);
        if (is_drive) {
            *why += " in " + std::to_string(DRIVE_READ_TRIES) + " tries";
        }
        *why += take_messages();
        return false;
    }

    // True, with *why, for a sector that no read gives as data: past the
    // lead-out or in an audio track.
    bool refused(int32_t lsn, std::string* why) const
    {
        const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
        const track_t track = cdio_get_track(cdio, lsn);
        if (leadout != CDIO_INVALID_LSN && lsn >= leadout) {
            *why = why_off_disc(lsn, leadout);
            return true;
        }
        if (track != CDIO_INVALID_TRACK && track != 0 && cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO) {
            *why = "it lies in track " + std::to_string(track) + ", which is AUDIO";
            return true;
        }
        return false;
    }

    // libcdio reads a drive's sectors through the drive, and places them
    // on no file.
    std::string why_not_stored() const override
    {
        return is_drive ? "a drive's sectors are not copied: make an image of the disc first (for instance with "
                          "cdrdao read-cd) and give that"
                        : "libcdio places this image's sectors on no file: make a CUE/BIN image of it first and "
                          "give that";
    }

    std::vector<TrackRange> data_tracks() const override
    {
        std::vector<TrackRange> ranges;
        const track_t first = cdio_get_first_track_num(cdio);
        const track_t last = cdio_get_last_track_num(cdio);
        if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK) {
            return ranges;
        }
        for (track_t t = first; t <= last; t++) {
            const track_format_t format = cdio_get_track_format(cdio, t);
            if (format == TRACK_FORMAT_DATA || format == TRACK_FORMAT_XA) {
                ranges.push_back({cdio_get_track_lsn(cdio, t), cdio_get_track_last_lsn(cdio, t) + 1});
            }
        }
        return ranges;
    }
};

}  // namespace

std::unique_ptr<DiscSource> open_cdio_source(const char* path, std::string* why)
{
    install_log_handler();
    std::string device;
    if (path == nullptr) {
        char* found = cdio_get_default_device(nullptr);
        if (found == nullptr) {
            *why = report_text("no CD-ROM drive found%s", take_messages().c_str());
            return nullptr;
        }
        device = found;
        free(found);
        path = device.c_str();
    }
    std::unique_ptr<CdioSource> source(new CdioSource);
    source->cdio = cdio_open(path, DRIVER_UNKNOWN);
    if (source->cdio == nullptr) {
        *why = report_text("cannot open '%s': libcdio cannot open it%s", path, take_messages().c_str());
        return nullptr;
    }
    const driver_id_t driver = cdio_get_driver_id(source->cdio);
    source->is_drive = driver != DRIVER_CDRDAO && driver != DRIVER_BINCUE && driver != DRIVER_NRG;
    source->name = path;
    return source;
}
