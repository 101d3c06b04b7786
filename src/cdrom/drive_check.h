// The drive checks that open every run, over the six CD-ROM operations.
#pragma once

#include <stdint.h>

enum { MSCDEX_MIN_VERSION = 0x020A };

// Finds the drive, checks the service version, the medium and the drive,
// and prints the disc line; ends the run at the first failed check.
void cd_check_drive();

// The drive letter number found by the first check; every device request
// is addressed to it.
extern int16_t cd_drive;

// Red Book address (frame in the lowest byte, then second, then minute; the
// fourth byte ignored) to an HSG sector number.
int32_t red_book_to_sector(uint32_t address);
