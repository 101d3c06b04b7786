// SPDX-License-Identifier: GPL-3.0-or-later
// One opened disc, an image or a drive. Each format's reader implements
// this interface; a program reads the disc through it alone.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "base/cd_service.h"

struct DiscLayout;

// The sectors of one data track a run can read: from its INDEX 01 to the
// sector after the last that a file holds.
struct TrackRange {
    int32_t first;
    int32_t end;
};

class DiscSource {
public:
    std::string name;  // the path it was opened from, for messages
    // Told the notes of a read that succeeded but the user should know of
    // (a sector mended, a read that took tries), one line each without the
    // program's name; may be null. The program prints them.
    void (*tell)(const std::string& line) = nullptr;

    virtual ~DiscSource() = default;
    // False, with *why, when a drive holds no disc at all; an image always
    // holds its own.
    virtual bool has_medium(std::string* why)
    {
        (void)why;
        return true;
    }
    // True when a disc is there to be read; images always are. Otherwise
    // false, with *why saying what the drive reports.
    virtual bool ready(std::string* why)
    {
        (void)why;
        return true;
    }
    // Fills first/last track and lead-out from the table of contents; false
    // (with *why) when there is none to read. An image answers from its
    // layout.
    virtual bool toc(DiscInfo* info, std::string* why);
    // Puts the 2048 user-data bytes of data sector lsn in out[0..2047];
    // false (with *why) for any other sector or a failed read.
    virtual bool read(int32_t lsn, uint8_t* out, std::string* why) = 0;
    // The same, answering with where the 2048 bytes stand: in the source's
    // own buffer where it holds them (valid until its next read), otherwise
    // in `scratch`. nullptr, with *why, on failure.
    virtual const uint8_t* read_in_place(int32_t lsn, uint8_t* scratch, std::string* why)
    {
        return read(lsn, scratch, why) ? scratch : nullptr;
    }
    // The bytes the image stores for `count` sectors from lsn, which lie in
    // one extent a file holds (see layout()): each sector as its track's
    // format stores it, whole, audio as little-endian samples, back to back
    // in out. False, with *why, when they cannot be read, and for a source
    // that does not hand out its sectors so (see why_not_stored).
    virtual bool read_stored(int32_t lsn, int32_t count, uint8_t* out, std::string* why);
    // Where the bytes read_stored hands out for `count` sectors from lsn
    // stand, unchanged, in one of the image's open files: its descriptor
    // and the offset of the first byte, for copying them without passing
    // them through the program. False where they are no plain run of a
    // file's bytes (a compressed image, audio whose bytes are swapped, a
    // drive); read_stored then hands them out.
    virtual bool stored_in_file(int32_t lsn, int32_t count, int* fd, int64_t* offset) const
    {
        (void)lsn;
        (void)count;
        (void)fd;
        (void)offset;
        return false;
    }
    // "" when read_stored hands out every sector the layout places in a
    // file; otherwise why it does not (a drive, an NRG image).
    virtual std::string why_not_stored() const { return ""; }
    // The data tracks, in disc order; an image answers from its layout.
    virtual std::vector<TrackRange> data_tracks() const;
    // The descriptors of the image files it reads, to tell them from the
    // files the run writes.
    virtual std::vector<int> image_files() const { return {}; }
    // Where its tracks and sectors lie, for the track list and for the
    // check that keeps the output off its files; nullptr for a drive.
    virtual const DiscLayout* layout() const { return nullptr; }
    // How many sectors it has handed out as they are stored because their
    // EDC and parity were never written (take_user_data), each counted
    // once: the program tells the user.
    int64_t unsealed_sectors() const { return unsealed_count; }

protected:
    void count_unsealed(int32_t lsn);
    // Hands line to tell.
    void note(const std::string& line) const
    {
        if (tell != nullptr) {
            tell(line);
        }
    }

private:
    std::vector<bool> unsealed_seen;
    int64_t unsealed_count = 0;
};

// Takes each raw track's address shift (LaidTrack::address_shift) from
// the headers of its first stored sectors, as source reads them.
void learn_address_shifts(DiscSource* source, DiscLayout* layout);
