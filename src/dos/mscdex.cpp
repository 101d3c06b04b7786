// SPDX-License-Identifier: GPL-3.0-or-later
// The six CD-ROM operations over MSCDEX: installation check, version query,
// and device driver requests (IOCTL INPUT, READ LONG) for the first CD-ROM
// drive. Every request header and control block is built afresh in the
// calling operation's own storage, in the driver request layout that MSCDEX
// publishes, with every field that is not named below left zero. Of an
// answer only bit 15 (error) of the status word is examined, and the
// control-block bytes that hold what was asked for.
#include "dos/mscdex.h"

#include "base/byte_order.h"
#include "base/cd_service.h"
#include "base/work_buffer.h"

namespace {

// Function numbers of interrupt 2Fh, group 15h.
constexpr uint16_t INSTALLATION_CHECK = 0x1500;
constexpr uint16_t VERSION_QUERY = 0x150C;
constexpr uint16_t SEND_DEVICE_REQUEST = 0x1510;

// Request header, common part: length, subunit, command code, status word,
// eight reserved bytes.
constexpr int REQUEST_LENGTH = 0;
constexpr int REQUEST_SUBUNIT = 1;
constexpr int REQUEST_COMMAND = 2;
constexpr int REQUEST_STATUS = 3;
constexpr uint16_t STATUS_ERROR = 0x8000;

// IOCTL INPUT: media descriptor, transfer address, transfer count, starting
// sector, volume pointer.
constexpr uint8_t IOCTL_INPUT = 3;
constexpr int IOCTL_HEADER_SIZE = 26;
constexpr int IOCTL_TRANSFER_ADDRESS = 14;
constexpr int IOCTL_TRANSFER_COUNT = 18;

// IOCTL INPUT control codes and the sizes of their control blocks.
constexpr uint8_t CONTROL_DEVICE_STATUS = 6;
constexpr uint16_t DEVICE_STATUS_SIZE = 5;  // code, 32-bit device parameters
constexpr uint8_t CONTROL_MEDIA_CHANGED = 9;
constexpr uint16_t MEDIA_CHANGED_SIZE = 2;  // code, media byte
constexpr uint8_t CONTROL_AUDIO_DISK_INFO = 10;
constexpr uint16_t AUDIO_DISK_INFO_SIZE = 7;  // code, lowest track, highest track, lead-out

// Device parameters: bit 0 set means the door is open, bit 4 set that the
// drive reads data and plays audio/video tracks.
constexpr uint32_t DOOR_OPEN = 0x01;
constexpr uint32_t PLAYS_AUDIO_VIDEO = 0x10;

// READ LONG: addressing mode, transfer address, sector count, starting
// sector, data read mode, interleave size, interleave skip factor.
constexpr uint8_t READ_LONG = 128;
constexpr int READ_LONG_HEADER_SIZE = 27;
constexpr int READ_TRANSFER_ADDRESS = 14;
constexpr int READ_SECTOR_COUNT = 18;
constexpr int READ_START_SECTOR = 20;
// The addressing mode (0, HSG), data read mode (0, cooked: 2048 bytes a
// sector) and both interleave fields (0) stay at the zero they start at.

// Hands one request header to MSCDEX for cd_drive, and tells whether the
// answer's status word has bit 15 clear.
bool send_request(uint8_t* header)
{
    uint32_t address = mscdex_far_address(header);
    MscdexRegs regs = {SEND_DEVICE_REQUEST, static_cast<uint16_t>(address & 0xFFFFu), static_cast<uint16_t>(cd_drive),
                       static_cast<uint16_t>(address >> 16)};
    mscdex_int2f(&regs);
    return (get_le16(header + REQUEST_STATUS) & STATUS_ERROR) == 0;
}

void clear(uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        bytes[i] = 0;
    }
}

void begin_request(uint8_t* header, int size, uint8_t command)
{
    clear(header, size);
    header[REQUEST_LENGTH] = static_cast<uint8_t>(size);
    header[REQUEST_SUBUNIT] = 0;
    header[REQUEST_COMMAND] = command;
}

// IOCTL INPUT with the given control block, already filled in by the caller.
bool ioctl_input(uint8_t* control, uint16_t control_size)
{
    uint8_t header[IOCTL_HEADER_SIZE];
    begin_request(header, IOCTL_HEADER_SIZE, IOCTL_INPUT);
    put_le32(header + IOCTL_TRANSFER_ADDRESS, mscdex_far_address(control));
    put_le16(header + IOCTL_TRANSFER_COUNT, control_size);
    return send_request(header);
}

}  // namespace

int16_t cd_drive = -1;

int32_t red_book_to_sector(uint32_t address)
{
    int32_t frame = static_cast<int8_t>(address & 0xFFu);
    int32_t second = static_cast<int8_t>((address >> 8) & 0xFFu);
    int32_t minute = static_cast<int8_t>((address >> 16) & 0xFFu);
    return (minute * 60 + second - 2) * 75 + frame;
}

namespace {

int16_t mscdex_find_drive(void*)
{
    MscdexRegs regs = {INSTALLATION_CHECK, 0, 0, 0};
    mscdex_int2f(&regs);
    // BX is the number of CD-ROM drive letters, CX the first of them.
    cd_drive = regs.bx == 0 ? static_cast<int16_t>(-1) : static_cast<int16_t>(regs.cx);
    return cd_drive;
}

uint16_t mscdex_get_version(void*)
{
    // A service that does not know the query leaves BX at 0.
    MscdexRegs regs = {VERSION_QUERY, 0, 0, 0};
    mscdex_int2f(&regs);
    return regs.bx;
}

int mscdex_media_changed(void*)
{
    // The media byte of the answer is not examined: the status word decides.
    uint8_t control[MEDIA_CHANGED_SIZE];
    clear(control, MEDIA_CHANGED_SIZE);
    control[0] = CONTROL_MEDIA_CHANGED;
    return ioctl_input(control, MEDIA_CHANGED_SIZE) ? 0 : -1;
}

int mscdex_device_status(void*)
{
    uint8_t control[DEVICE_STATUS_SIZE];
    clear(control, DEVICE_STATUS_SIZE);
    control[0] = CONTROL_DEVICE_STATUS;
    if (!ioctl_input(control, DEVICE_STATUS_SIZE)) {
        return -1;
    }
    uint32_t parameters = get_le32(control + 1);
    return (parameters & (DOOR_OPEN | PLAYS_AUDIO_VIDEO)) == PLAYS_AUDIO_VIDEO ? 0 : -1;
}

int mscdex_disk_info(void*, DiscInfo* info)
{
    uint8_t control[AUDIO_DISK_INFO_SIZE];
    clear(control, AUDIO_DISK_INFO_SIZE);
    control[0] = CONTROL_AUDIO_DISK_INFO;
    if (!ioctl_input(control, AUDIO_DISK_INFO_SIZE)) {
        return -1;
    }
    // The track numbers are bytes read as signed numbers.
    info->first_track = static_cast<int8_t>(control[1]);
    info->last_track = static_cast<int8_t>(control[2]);
    info->leadout_sector = red_book_to_sector(get_le32(control + 3));
    return 0;
}

// Reads sector into the work buffer.
bool read_sector(int32_t sector)
{
    uint8_t header[READ_LONG_HEADER_SIZE];
    begin_request(header, READ_LONG_HEADER_SIZE, READ_LONG);
    put_le32(header + READ_TRANSFER_ADDRESS, mscdex_far_address(work_buffer));
    put_le16(header + READ_SECTOR_COUNT, 1);
    put_le32(header + READ_START_SECTOR, static_cast<uint32_t>(sector));
    return send_request(header);
}

const uint8_t* mscdex_sector_data(void*, int32_t sector)
{
    return read_sector(sector) ? work_buffer : nullptr;
}

}  // namespace

const CdService mscdex_service = {
    nullptr,          mscdex_find_drive, mscdex_get_version, mscdex_media_changed, mscdex_device_status,
    mscdex_disk_info, mscdex_sector_data};
