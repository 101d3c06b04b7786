// SPDX-License-Identifier: GPL-3.0-or-later
// The run's one work buffer: the sector read (where the CD-ROM service reads
// into it) during the extraction, then one chunk at a time. 32,767 bytes,
// not 32,768.
#pragma once

#include <stdint.h>

#include "base/cd_service.h"

constexpr uint32_t WORK_BUFFER_SIZE = 32767;

extern uint8_t work_buffer[WORK_BUFFER_SIZE];
