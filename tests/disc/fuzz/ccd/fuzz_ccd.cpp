// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a CloneCD control file with its image and subchannel file
// (fuzz_input.h: the first record the .img, the second the .sub), through
// the parser and the whole open of the set, its sectors read.
#include "disc/ccd/ccd_sheet.h"
#include "disc/ccd/ccd_source.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "source_check.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    const SheetInput input = decode_sheet_input(data, size);
    CcdSheet sheet;
    std::string why;
    if (!parse_ccd_sheet(input.text, &sheet, &why)) {
        return why.empty() ? "the control file was refused without a reason" : "";
    }
    clear_fuzz_folder();
    const std::string path = write_fuzz_text("disc.ccd", input.text);
    const char* const members[] = {"disc.img", "disc.sub"};
    for (size_t i = 0; i < 2 && i < input.files.size(); i++) {
        write_faked_file(members[i], input.files[i]);
    }
    return check_opened_source(open_ccd_source(path.c_str(), &why));
}
