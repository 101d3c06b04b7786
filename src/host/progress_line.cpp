#include "host/progress_line.h"

void progress_line_update(const char*, uint64_t, uint64_t, const char*, uint64_t)
{
}

void progress_line_clear()
{
}
