// SPDX-License-Identifier: GPL-3.0-or-later
// The common entry of both programs: the argument count check and the
// usage text, then the conversion run, reading the disc through cd.
// argv[0] is the program name.
#pragma once

#include "base/cd_service.h"

int tammix_main(int argc, char** argv, const CdService* cd);

// The five usage lines.
void print_usage();
