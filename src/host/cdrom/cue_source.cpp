// CUE/BIN images: the sheet parsed by libcue, the sectors placed on the BIN
// files here, since libcdio reads only sheets with a single BIN.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "host/cdrom/cue_layout.h"
#include "host/cdrom/disc_source.h"
#include "host/cdrom/open_file.h"
#include "host/cdrom/report.h"
#include "host/cdrom/sector_read.h"

namespace {

// A sheet is a few kilobytes; anything far larger is not one.
enum { MAX_SHEET_SIZE = 1 << 20 };

class CueSource : public DiscSource {
public:
    CueSheet sheet;
    CueLayout layout;
    std::vector<int> fds;            // one per sheet file, open for the whole run
    std::vector<std::string> paths;  // as opened, for messages
    SectorReadAhead ahead;

    ~CueSource() override
    {
        for (int fd : fds)
            close(fd);
    }

    std::vector<int> image_files() const override
    {
        return fds;
    }

    bool toc(DiscInfo* info, std::string*) override
    {
        info->first_track = (int16_t)sheet.tracks.front().number;
        info->last_track = (int16_t)sheet.tracks.back().number;
        info->leadout_sector = layout.leadout;
        return true;
    }

    bool read(int32_t lsn, uint8_t* out, std::string* why) override
    {
        const CueExtent* extent = find_extent(layout, lsn);
        if (extent == nullptr) {
            *why = lsn < 0 ? "there are no sectors before sector 0"
                           : "it lies past the lead-out (sector " + std::to_string(layout.leadout) + ")";
            return false;
        }
        const CueTrack& track = sheet.tracks[extent->track];
        if (extent->file < 0) {
            *why = "it lies in a gap of track " + std::to_string(track.number) + " that no file holds";
            return false;
        }
        if (!sector_is_data(*track.format)) {
            *why = "it lies in track " + std::to_string(track.number) + ", which is " + track.format->name;
            return false;
        }
        const int64_t size = track.format->size;
        const int64_t offset = extent->byte_offset + (lsn - extent->first_lsn) * size;
        const int64_t end = extent->byte_offset + extent->count * size;
        return read_user_data_ahead(&ahead, fds[extent->file], offset, end, *track.format,
                                    paths[extent->file].c_str(), out, why);
    }

    int data_tracks(int32_t* first_lsn, int32_t* end_lsn, int max) override
    {
        int n = 0;
        for (const CueExtent& e : layout.extents) {
            if (e.file >= 0 && sector_is_data(*sheet.tracks[e.track].format)) {
                put_data_track(n++, layout.track_lsn[e.track], e.first_lsn + e.count, first_lsn, end_lsn, max);
            }
        }
        return n;
    }
};

bool read_sheet(const char* path, std::string* text, std::string* why)
{
    int fd;
    int64_t size;
    if (!open_regular_file(path, &fd, &size, why))
        return false;
    if (size > MAX_SHEET_SIZE) {
        *why = "too large for a cue sheet";
        close(fd);
        return false;
    }
    text->resize((size_t)size);
    size_t done = 0;
    while (done < text->size()) {
        ssize_t n = ::read(fd, &(*text)[done], text->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = n < 0 ? strerror(errno) : "it shrank while being read";
            close(fd);
            return false;
        }
        done += (size_t)n;
    }
    close(fd);
    return true;
}

}  // namespace

std::unique_ptr<DiscSource> open_cue_source(const char* path)
{
    std::unique_ptr<CueSource> source(new CueSource);
    std::string text, why;
    if (!read_sheet(path, &text, &why) || !parse_cue_sheet(text.c_str(), &source->sheet, &why)) {
        cdrom_report("cannot open '%s': %s", path, why.c_str());
        return nullptr;
    }
    // FILE names are relative to the sheet's folder.
    const char* slash = strrchr(path, '/');
    const std::string folder = slash ? std::string(path, (size_t)(slash - path + 1)) : "";
    std::vector<int64_t> sizes;
    for (const std::string& name : source->sheet.files) {
        const std::string file = name[0] == '/' ? name : folder + name;
        int fd;
        int64_t size;
        if (!open_regular_file(file, &fd, &size, &why)) {
            cdrom_report("cannot open '%s', named in '%s': %s", file.c_str(), path, why.c_str());
            return nullptr;
        }
        source->fds.push_back(fd);
        source->paths.push_back(file);
        sizes.push_back(size);
    }
    if (!lay_out_cue(source->sheet, sizes, &source->layout, &why)) {
        cdrom_report("cannot open '%s': %s", path, why.c_str());
        return nullptr;
    }
    source->name = path;
    return source;
}
