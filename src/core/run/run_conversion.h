// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run: the nine phases in their order.
#pragma once

#include "base/cd_service.h"

// argc is at least 4 (program name and three arguments). Returns 0 after
// "Completed."; every failure ends the process through fail_run.
int run_conversion(int argc, char** argv, const CdService* cd);
