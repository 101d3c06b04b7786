// The run's one work buffer: the current sector during the extraction, then
// one chunk at a time. 32,767 bytes, not 32,768.
#pragma once

#include <stdint.h>

constexpr uint32_t WORK_BUFFER_SIZE = 32767;
constexpr uint32_t SECTOR_SIZE = 2048;

extern uint8_t work_buffer[WORK_BUFFER_SIZE];
