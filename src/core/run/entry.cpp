// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/run/entry.h"

#include "base/version.h"

#include "base/print.h"
#include "core/run/run_conversion.h"

void print_usage()
{
    print_line("PC-FX CDROM Tamsel -> MIX file converter Version " TAMMIX_VERSION);
    print_line("Copyright (C) the tammix developers. Licence: GPL-3.0-or-later (see LICENSE).");
    print_line("Usage : tammix filename CDROM_block_address total_frames [FPS] [Sampling_rate]");
    print_line("Sampling rate = 0: no sound, 1: 3945, 2: 7890, 3: 15780, 4: 31560 (Mono)");
    print_line("                9: 3945, 10: 7890, 11: 15780, 12: 31560 (Stereo)");
}

int tammix_main(int argc, char** argv, const CdService* cd)
{
    if (argc < 4) {
        print_usage();
        return 1;
    }
    return run_conversion(argc, argv, cd);
}
