// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a cue sheet and the files it names (fuzz_input.h), through
// the parser, the layout over files of the sizes the input gives, and the
// whole open of the CUE/BIN image with its sectors read.
#include "disc/cue/cue_layout.h"
#include "disc/cue/cue_sheet.h"
#include "disc/cue/cue_source.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "source_check.h"

namespace {

const char SHEET[] = "disc.cue";

// The layout alone, without a file opened.
std::string check_layout(const CueSheet& sheet, const SheetInput& input)
{
    DiscLayout layout;
    for (size_t i = 0; i < sheet.files.size(); i++) {
        ImageFile file;
        file.path = sheet.files[i].name;
        file.data_size = i < input.files.size() && input.files[i].size != FAKED_ABSENT ? input.files[i].size : 0;
        layout.files.push_back(file);
    }
    std::string why;
    if (!lay_out_cue(sheet, &layout, &why) && why.empty()) {
        return "the layout failed without a reason";
    }
    return "";
}

}  // namespace

std::string fuzz_check(const uint8_t* data, size_t size)
{
    const SheetInput input = decode_sheet_input(data, size);
    CueSheet sheet;
    std::string why;
    if (!parse_cue_sheet(input.text, &sheet, &why)) {
        return why.empty() ? "the sheet was refused without a reason" : "";
    }
    std::string wrong = check_layout(sheet, input);
    if (!wrong.empty()) {
        return wrong;
    }
    for (const CueFile& file : sheet.files) {
        if (!plain_file_name(file.name)) {
            return "";
        }
    }
    clear_fuzz_folder();
    const std::string path = write_fuzz_text(SHEET, input.text);
    for (size_t i = 0; i < sheet.files.size() && i < input.files.size(); i++) {
        if (sheet.files[i].name != SHEET) {
            write_faked_file(sheet.files[i].name, input.files[i]);
        }
    }
    return check_opened_source(open_cue_source(path.c_str(), &why));
}
