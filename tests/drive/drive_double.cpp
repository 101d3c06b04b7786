// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program, stands in for a CD-ROM drive below libcdio's
// Linux driver: the calls that driver makes of a device (stat, open, the
// CD-ROM ioctls of <linux/cdrom.h>, the MMC packets it sends through
// CDROM_SEND_PACKET, lseek and read of 2048-byte blocks) are answered for
// one path from a CUE/BIN image; every other call goes on to the C library.
//
//   DRIVE_DOUBLE_PATH   the device path answered (e.g. /dev/cdrom)
//   DRIVE_DOUBLE_CUE    the disc in it, a single-file raw CUE/BIN
//   DRIVE_DOUBLE_FAULT  faults, a comma list: no-disc, tray-open,
//                       not-ready, no-toc, changed-after=N (the medium
//                       changes after N sector reads), bad-sector=N[:K]
//                       (reads of sector N fail, the first K only when K is
//                       given), slow=MS (each read takes MS milliseconds)
//   DRIVE_DOUBLE_LOG    a file that gets one line per call answered
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/scsi.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "double_disc.h"

namespace {

enum { BLOCK = 2048 };

struct Faults {
    bool no_disc = false;
    bool tray_open = false;
    bool not_ready = false;
    bool no_toc = false;
    long changed_after = -1;
    long bad_sector = -1;
    long bad_times = -1;  // -1: every read of it fails
    long slow_ms = 0;
};

struct Drive {
    bool configured = false;
    std::string path;
    DoubleDisc disc;
    bool have_disc = false;
    Faults faults;
    int log_fd = -1;
    int fd = -1;  // the one descriptor open on the drive, -1 when none
    off_t offset = 0;
    long sector_reads = 0;
    bool unit_attention = false;  // the medium changed, not yet reported by a command
    bool changed_flag = false;    // not yet reported by CDROM_MEDIA_CHANGED
};

Drive drive;

template <typename F> F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void log_line(const char* format, ...)
{
    if (drive.log_fd < 0) {
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    n = std::min(n, static_cast<int>(sizeof text) - 2);
    text[n++] = '\n';
    ssize_t written = write(drive.log_fd, text, static_cast<size_t>(n));
    (void)written;
}

void parse_faults(const char* list, Faults* faults)
{
    std::string text = list != nullptr ? list : "";
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(',', begin);
        end = end == std::string::npos ? text.size() : end;
        const std::string item = text.substr(begin, end - begin);
        long a = 0;
        long b = 0;
        if (item == "no-disc") {
            faults->no_disc = true;
        } else if (item == "tray-open") {
            faults->tray_open = true;
        } else if (item == "not-ready") {
            faults->not_ready = true;
        } else if (item == "no-toc") {
            faults->no_toc = true;
        } else if (sscanf(item.c_str(), "changed-after=%ld", &a) == 1) {
            faults->changed_after = a;
        } else if (sscanf(item.c_str(), "bad-sector=%ld:%ld", &a, &b) == 2) {
            faults->bad_sector = a;
            faults->bad_times = b;
        } else if (sscanf(item.c_str(), "bad-sector=%ld", &a) == 1) {
            faults->bad_sector = a;
        } else if (sscanf(item.c_str(), "slow=%ld", &a) == 1) {
            faults->slow_ms = a;
        } else {
            fprintf(stderr, "drive double: unknown fault '%s'\n", item.c_str());
            abort();
        }
        begin = end + 1;
    }
}

void configure()
{
    if (drive.configured) {
        return;
    }
    drive.configured = true;
    const char* path = getenv("DRIVE_DOUBLE_PATH");
    drive.path = path != nullptr ? path : "";
    if (const char* log = getenv("DRIVE_DOUBLE_LOG")) {
        drive.log_fd =
            next<int (*)(const char*, int, ...)>("open")(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    parse_faults(getenv("DRIVE_DOUBLE_FAULT"), &drive.faults);
    const char* cue = getenv("DRIVE_DOUBLE_CUE");
    std::string why;
    if (cue != nullptr && *cue != '\0' && !drive.faults.no_disc && !drive.faults.tray_open) {
        if (!open_double_disc(cue, &drive.disc, &why)) {
            fprintf(stderr, "drive double: %s: %s\n", cue, why.c_str());
            abort();
        }
        drive.have_disc = true;
    }
}

bool is_drive_path(const char* path)
{
    configure();
    return path != nullptr && !drive.path.empty() && drive.path == path;
}

bool is_drive_fd(int fd)
{
    configure();
    return fd >= 0 && fd == drive.fd;
}

void fill_stat(struct stat* st)
{
    memset(st, 0, sizeof *st);
    st->st_mode = S_IFBLK | 0660;
    st->st_rdev = makedev(11, 0);  // where Linux numbers its first SCSI CD-ROM
    st->st_blksize = BLOCK;
    st->st_ino = 1;
    st->st_nlink = 1;
}

bool medium_present()
{
    return drive.have_disc && !drive.faults.not_ready;
}

// The error a command that needs the medium meets, or 0.
int medium_error()
{
    if (!drive.have_disc) {
        return ENOMEDIUM;
    }
    return drive.faults.not_ready ? EIO : 0;
}

void wait_ms(long ms)
{
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// One sector read of the cooked 2048 bytes of lsn; 0, or the errno the
// read fails with.
int read_block(int32_t lsn, uint8_t* out)
{
    if (drive.faults.changed_after >= 0 && drive.sector_reads == drive.faults.changed_after) {
        drive.unit_attention = true;
        drive.changed_flag = true;
    }
    drive.sector_reads++;
    if (drive.unit_attention) {
        drive.unit_attention = false;
        log_line("read %ld: medium changed", static_cast<long>(lsn));
        return EIO;
    }
    if (lsn == drive.faults.bad_sector && drive.faults.bad_times != 0) {
        if (drive.faults.bad_times > 0) {
            drive.faults.bad_times--;
        }
        log_line("read %ld: unrecovered read error", static_cast<long>(lsn));
        return EIO;
    }
    if (!cooked_sector(drive.disc, lsn, out)) {
        log_line("read %ld: illegal mode for this track", static_cast<long>(lsn));
        return EIO;
    }
    log_line("read %ld", static_cast<long>(lsn));
    return 0;
}

ssize_t drive_read(void* buffer, size_t size)
{
    if (int error = medium_error()) {
        errno = error;
        return -1;
    }
    if (drive.faults.slow_ms > 0) {
        wait_ms(drive.faults.slow_ms);
    }
    const off_t capacity = static_cast<off_t>(drive.disc.leadout) * BLOCK;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size && drive.offset < capacity) {
        uint8_t block[BLOCK];
        const int32_t lsn = static_cast<int32_t>(drive.offset / BLOCK);
        if (int error = read_block(lsn, block)) {
            if (done > 0) {
                break;
            }
            errno = error;
            return -1;
        }
        const size_t from = static_cast<size_t>(drive.offset % BLOCK);
        const size_t n = std::min(size - done, static_cast<size_t>(BLOCK) - from);
        memcpy(out + done, block + from, n);
        done += n;
        drive.offset += static_cast<off_t>(n);
    }
    return static_cast<ssize_t>(done);
}

const DoubleTrack* toc_track(int number)
{
    for (const DoubleTrack& track : drive.disc.tracks) {
        if (track.number == number) {
            return &track;
        }
    }
    return nullptr;
}

void set_address(union cdrom_addr* address, uint8_t format, int32_t lsn)
{
    if (format == CDROM_LBA) {
        address->lba = lsn;
        return;
    }
    const int32_t lba = lsn + 150;
    address->msf.minute = static_cast<uint8_t>(lba / (60 * 75));
    address->msf.second = static_cast<uint8_t>(lba / 75 % 60);
    address->msf.frame = static_cast<uint8_t>(lba % 75);
}

bool disc_is_xa()
{
    for (const DoubleTrack& track : drive.disc.tracks) {
        if (track.mode2) {
            return true;
        }
    }
    return false;
}

// The fixed-format sense data of a failed command.
void set_sense(struct cdrom_generic_command* command, uint8_t key, uint8_t asc, uint8_t ascq)
{
    if (command->sense == nullptr) {
        return;
    }
    uint8_t* sense = reinterpret_cast<uint8_t*>(command->sense);
    memset(sense, 0, sizeof(struct request_sense));
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
}

int packet_fails(struct cdrom_generic_command* command, uint8_t key, uint8_t asc, uint8_t ascq)
{
    set_sense(command, key, asc, ascq);
    command->stat = 2;  // CHECK CONDITION
    log_line("packet %02x: sense %x/%02x/%02x", command->cmd[0], key, asc, ascq);
    errno = EIO;
    return -1;
}

int packet_answers(struct cdrom_generic_command* command, const uint8_t* data, size_t size)
{
    if (command->buffer != nullptr) {
        memset(command->buffer, 0, command->buflen);
        memcpy(command->buffer, data, std::min(size, static_cast<size_t>(command->buflen)));
    }
    command->stat = 0;
    log_line("packet %02x", command->cmd[0]);
    return 0;
}

// The state of the drive as TEST UNIT READY reports it; 0 when ready.
int check_ready(struct cdrom_generic_command* command)
{
    if (drive.unit_attention) {
        drive.unit_attention = false;
        return packet_fails(command, 6, 0x28, 0);  // NOT READY TO READY CHANGE, MEDIUM MAY HAVE CHANGED
    }
    if (drive.faults.tray_open) {
        return packet_fails(command, 2, 0x3a, 2);  // MEDIUM NOT PRESENT - TRAY OPEN
    }
    if (!drive.have_disc) {
        return packet_fails(command, 2, 0x3a, 1);  // MEDIUM NOT PRESENT - TRAY CLOSED
    }
    if (drive.faults.not_ready) {
        return packet_fails(command, 2, 0x04, 1);  // BECOMING READY
    }
    return 0;
}

// The full TOC of session 1, addresses in MSF: the points A0 (first
// track, and the disc type: 20h for CD-ROM XA), A1 (last track), A2 (the
// lead-out), then one descriptor per track.
int send_full_toc(struct cdrom_generic_command* command)
{
    uint8_t data[4 + 11 * (3 + 99)] = {};
    size_t size = 4;
    auto descriptor = [&](uint8_t control, uint8_t point, uint8_t pmin, uint8_t psec, uint8_t pframe) {
        uint8_t* d = data + size;
        d[0] = 1;
        d[1] = static_cast<uint8_t>(0x10 | control);
        d[3] = point;
        d[8] = pmin;
        d[9] = psec;
        d[10] = pframe;
        size += 11;
    };
    const DoubleTrack& first = drive.disc.tracks.front();
    const DoubleTrack& last = drive.disc.tracks.back();
    const uint8_t first_control = first.audio ? 0 : CDROM_DATA_TRACK;
    const uint8_t last_control = last.audio ? 0 : CDROM_DATA_TRACK;
    descriptor(first_control, 0xa0, static_cast<uint8_t>(first.number), disc_is_xa() ? 0x20 : 0, 0);
    descriptor(last_control, 0xa1, static_cast<uint8_t>(last.number), 0, 0);
    union cdrom_addr address;
    set_address(&address, CDROM_MSF, drive.disc.leadout);
    descriptor(last_control, 0xa2, address.msf.minute, address.msf.second, address.msf.frame);
    for (const DoubleTrack& track : drive.disc.tracks) {
        set_address(&address, CDROM_MSF, track.start);
        descriptor(track.audio ? 0 : CDROM_DATA_TRACK, static_cast<uint8_t>(track.number), address.msf.minute,
                   address.msf.second, address.msf.frame);
    }
    data[0] = static_cast<uint8_t>((size - 2) >> 8);
    data[1] = static_cast<uint8_t>(size - 2);
    data[2] = 1;
    data[3] = 1;
    return packet_answers(command, data, size);
}

int send_packet(struct cdrom_generic_command* command)
{
    const uint8_t* cdb = command->cmd;
    switch (cdb[0]) {
    case 0x00:  // TEST UNIT READY
        if (int failed = check_ready(command)) {
            return failed;
        }
        return packet_answers(command, nullptr, 0);
    case 0x12: {  // INQUIRY
        uint8_t data[36] = {5, 0x80, 0, 0x32, 31};
        memcpy(data + 8, "TAMMIX  DRIVE DOUBLE    1.0 ", 28);
        return packet_answers(command, data, sizeof data);
    }
    case 0x43:  // READ TOC/PMA/ATIP
        if ((cdb[2] & 0x0f) != 2) {
            return packet_fails(command, 5, 0x24, 0);  // INVALID FIELD IN CDB: only the full TOC is served
        }
        if (int failed = check_ready(command)) {
            return failed;
        }
        return send_full_toc(command);
    case 0x4a: {  // GET EVENT STATUS NOTIFICATION, media class
        uint8_t data[8] = {0, 6, 4, 0x10, 0, 0, 0, 0};
        data[4] = drive.changed_flag ? 2 : 0;  // NewMedia
        data[5] = static_cast<uint8_t>((drive.faults.tray_open ? 1 : 0) | (drive.have_disc ? 2 : 0));
        return packet_answers(command, data, sizeof data);
    }
    default: return packet_fails(command, 5, 0x20, 0);  // INVALID COMMAND OPERATION CODE
    }
}

int drive_ioctl(unsigned long request, void* argument)
{
    switch (request) {
    case CDROM_GET_CAPABILITY:
        log_line("ioctl CDROM_GET_CAPABILITY");
        return CDC_CLOSE_TRAY | CDC_OPEN_TRAY | CDC_LOCK | CDC_SELECT_SPEED | CDC_MULTI_SESSION | CDC_MCN |
               CDC_MEDIA_CHANGED | CDC_PLAY_AUDIO | CDC_DRIVE_STATUS | CDC_GENERIC_PACKET;
    case CDROM_DRIVE_STATUS:
        log_line("ioctl CDROM_DRIVE_STATUS");
        return drive.faults.tray_open   ? CDS_TRAY_OPEN
               : !drive.have_disc       ? CDS_NO_DISC
               : drive.faults.not_ready ? CDS_DRIVE_NOT_READY
                                        : CDS_DISC_OK;
    case CDROM_MEDIA_CHANGED: {
        log_line("ioctl CDROM_MEDIA_CHANGED");
        const int changed = drive.changed_flag ? 1 : 0;
        drive.changed_flag = false;
        return changed;
    }
    case CDROM_DISC_STATUS:
        log_line("ioctl CDROM_DISC_STATUS");
        if (!medium_present()) {
            return drive.have_disc ? CDS_DRIVE_NOT_READY : CDS_NO_DISC;
        }
        // Linux counts a track as XA by a field its SCSI driver never sets.
        for (const DoubleTrack& track : drive.disc.tracks) {
            if (track.audio) {
                return drive.disc.tracks.size() == 1 ? CDS_AUDIO : CDS_MIXED;
            }
        }
        return CDS_DATA_1;
    case CDROMREADTOCHDR: {
        log_line("ioctl CDROMREADTOCHDR");
        if (int error = medium_error()) {
            errno = error;
            return -1;
        }
        if (drive.faults.no_toc) {
            errno = EIO;
            return -1;
        }
        struct cdrom_tochdr* header = static_cast<struct cdrom_tochdr*>(argument);
        header->cdth_trk0 = static_cast<uint8_t>(drive.disc.tracks.front().number);
        header->cdth_trk1 = static_cast<uint8_t>(drive.disc.tracks.back().number);
        return 0;
    }
    case CDROMREADTOCENTRY: {
        struct cdrom_tocentry* entry = static_cast<struct cdrom_tocentry*>(argument);
        log_line("ioctl CDROMREADTOCENTRY %d", entry->cdte_track);
        if (int error = medium_error()) {
            errno = error;
            return -1;
        }
        if (drive.faults.no_toc) {
            errno = EIO;
            return -1;
        }
        // As Linux answers it: the address in the format asked for, which
        // cdte_format keeps; the control nibble says data or audio.
        const DoubleTrack* track = toc_track(entry->cdte_track);
        if (entry->cdte_track == CDROM_LEADOUT) {
            entry->cdte_ctrl = drive.disc.tracks.back().audio ? 0 : CDROM_DATA_TRACK;
            set_address(&entry->cdte_addr, entry->cdte_format, drive.disc.leadout);
        } else if (track != nullptr) {
            entry->cdte_ctrl = track->audio ? 0 : CDROM_DATA_TRACK;
            set_address(&entry->cdte_addr, entry->cdte_format, track->start);
        } else {
            errno = EINVAL;
            return -1;
        }
        entry->cdte_adr = 1;
        entry->cdte_datamode = entry->cdte_ctrl & CDROM_DATA_TRACK ? 1 : 0;
        return 0;
    }
    case CDROMMULTISESSION: {
        log_line("ioctl CDROMMULTISESSION");
        if (int error = medium_error()) {
            errno = error;
            return -1;
        }
        struct cdrom_multisession* session = static_cast<struct cdrom_multisession*>(argument);
        session->xa_flag = disc_is_xa() ? 1 : 0;
        set_address(&session->addr, session->addr_format, 0);
        return 0;
    }
    case SCSI_IOCTL_GET_BUS_NUMBER:
        log_line("ioctl SCSI_IOCTL_GET_BUS_NUMBER");
        *static_cast<int*>(argument) = 0;
        return 0;
    case SCSI_IOCTL_GET_IDLUN:
        // Host 1, channel 0, target 0, LUN 0: the first drive of a second
        // adapter, as a SATA drive shows.
        log_line("ioctl SCSI_IOCTL_GET_IDLUN");
        static_cast<int*>(argument)[0] = 1 << 24;
        static_cast<int*>(argument)[1] = 0;
        return 0;
    case DVD_READ_STRUCT:
        // A CD drive, or a DVD drive holding a CD: the drive refuses it.
        log_line("ioctl DVD_READ_STRUCT");
        errno = EIO;
        return -1;
    case CDROM_SEND_PACKET: return send_packet(static_cast<struct cdrom_generic_command*>(argument));
    default:
        log_line("ioctl %#lx: not answered", request);
        errno = ENOTTY;
        return -1;
    }
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    static auto real_open = next<int (*)(const char*, int, ...)>("open");
    if (!is_drive_path(path)) {
        return real_open(path, flags, mode);
    }
    log_line("open %#o", flags);
    if ((flags & O_ACCMODE) != O_RDONLY) {
        errno = EROFS;
        return -1;
    }
    if (drive.fd >= 0) {
        errno = EBUSY;  // the double serves one opening at a time
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0 && medium_error() != 0) {
        errno = ENOMEDIUM;
        return -1;
    }
    drive.fd = real_open("/dev/null", O_RDONLY | (flags & O_CLOEXEC));
    drive.offset = 0;
    return drive.fd;
}

int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return open(path, flags, mode);
}

int close(int fd)
{
    static auto real_close = next<int (*)(int)>("close");
    if (is_drive_fd(fd)) {
        log_line("close");
        drive.fd = -1;
    }
    return real_close(fd);
}

ssize_t read(int fd, void* buffer, size_t size)
{
    static auto real_read = next<ssize_t (*)(int, void*, size_t)>("read");
    if (!is_drive_fd(fd)) {
        return real_read(fd, buffer, size);
    }
    return drive_read(buffer, size);
}

off_t lseek(int fd, off_t offset, int whence) noexcept
{
    static auto real_lseek = next<off_t (*)(int, off_t, int)>("lseek");
    if (!is_drive_fd(fd)) {
        return real_lseek(fd, offset, whence);
    }
    const off_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? drive.offset
                       : whence == SEEK_END ? static_cast<off_t>(drive.disc.leadout) * BLOCK
                                            : -1;
    if (base < 0 || base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    drive.offset = base + offset;
    return drive.offset;
}

off_t lseek64(int fd, off_t offset, int whence) noexcept
{
    return lseek(fd, offset, whence);
}

int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    static auto real_ioctl = next<int (*)(int, unsigned long, void*)>("ioctl");
    if (!is_drive_fd(fd)) {
        return real_ioctl(fd, request, argument);
    }
    return drive_ioctl(request, argument);
}

int stat(const char* path, struct stat* st) noexcept
{
    static auto real_stat = next<int (*)(const char*, struct stat*)>("stat");
    if (!is_drive_path(path)) {
        return real_stat(path, st);
    }
    log_line("stat");
    fill_stat(st);
    return 0;
}

int lstat(const char* path, struct stat* st) noexcept
{
    static auto real_lstat = next<int (*)(const char*, struct stat*)>("lstat");
    if (!is_drive_path(path)) {
        return real_lstat(path, st);
    }
    log_line("lstat");
    fill_stat(st);
    return 0;
}

int fstat(int fd, struct stat* st) noexcept
{
    static auto real_fstat = next<int (*)(int, struct stat*)>("fstat");
    if (!is_drive_fd(fd)) {
        return real_fstat(fd, st);
    }
    log_line("fstat");
    fill_stat(st);
    return 0;
}

int stat64(const char* path, struct stat64* st) noexcept
{
    return stat(path, reinterpret_cast<struct stat*>(st));
}

int lstat64(const char* path, struct stat64* st) noexcept
{
    return lstat(path, reinterpret_cast<struct stat*>(st));
}

int fstat64(int fd, struct stat64* st) noexcept
{
    return fstat(fd, reinterpret_cast<struct stat*>(st));
}

}  // extern "C"
