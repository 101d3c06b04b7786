// Plain ISO images: nothing but 2048-byte sectors, one data track.
#include <unistd.h>

#include "host/cdrom/disc_source.h"
#include "host/cdrom/open_file.h"
#include "host/cdrom/report.h"
#include "host/cdrom/sector_read.h"

namespace {

class IsoSource : public DiscSource {
public:
    int fd = -1;
    int32_t sectors = 0;
    SectorReadAhead ahead;

    ~IsoSource() override
    {
        if (fd >= 0)
            close(fd);
    }

    std::vector<int> image_files() const override
    {
        return {fd};
    }

    bool toc(DiscInfo* info, std::string*) override
    {
        info->first_track = 1;
        info->last_track = 1;
        info->leadout_sector = sectors;
        return true;
    }

    bool read(int32_t lsn, uint8_t* out, std::string* why) override
    {
        if (lsn < 0 || lsn >= sectors) {
            *why = lsn < 0 ? "there are no sectors before sector 0"
                           : "it lies past the lead-out (sector " + std::to_string(sectors) + ")";
            return false;
        }
        const int64_t size = SECTOR_MODE1_2048.size;
        return read_user_data_ahead(&ahead, fd, lsn * size, sectors * size, SECTOR_MODE1_2048, name.c_str(), out, why);
    }

    int data_tracks(int32_t* first_lsn, int32_t* end_lsn, int max) override
    {
        put_data_track(0, 0, sectors, first_lsn, end_lsn, max);
        return 1;
    }
};

}  // namespace

std::unique_ptr<DiscSource> open_iso_source(const char* path)
{
    std::unique_ptr<IsoSource> source(new IsoSource);
    std::string why;
    int64_t size = 0;
    const int64_t sector_size = SECTOR_MODE1_2048.size;
    if (open_regular_file(path, &source->fd, &size, &why)) {
        if (size == 0)
            why = "the file is empty";
        else if (size % sector_size != 0)
            why = "its size is not a multiple of 2048 bytes (a raw image needs its cue sheet)";
        else if (size / sector_size > INT32_MAX)
            why = "it has more sectors than a sector number can count";
        else {
            source->sectors = (int32_t)(size / sector_size);
            source->name = path;
            return source;
        }
    }
    cdrom_report("cannot open '%s': %s", path, why.c_str());
    return nullptr;
}
