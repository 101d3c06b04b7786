// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a cdrdao TOC file and the files it names (fuzz_input.h, one
// record per distinct name in the order they first appear), through the
// parser and the whole open of the image, its tracks laid on the files and
// its sectors read.
#include <algorithm>

#include "disc/toc/toc_sheet.h"
#include "disc/toc/toc_source.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "source_check.h"

namespace {

const char SHEET[] = "disc.toc";

}  // namespace

std::string fuzz_check(const uint8_t* data, size_t size)
{
    const SheetInput input = decode_sheet_input(data, size);
    TocSheet sheet;
    std::string why;
    if (!parse_toc_sheet(input.text, &sheet, &why)) {
        return why.empty() ? "the TOC file was refused without a reason" : "";
    }
    std::vector<std::string> names;
    for (const TocTrack& track : sheet.tracks) {
        for (const TocPiece& piece : track.pieces) {
            if (piece.zero) {
                continue;
            }
            if (!plain_file_name(piece.file)) {
                return "";
            }
            if (std::find(names.begin(), names.end(), piece.file) == names.end()) {
                names.push_back(piece.file);
            }
        }
    }
    clear_fuzz_folder();
    const std::string path = write_fuzz_text(SHEET, input.text);
    for (size_t i = 0; i < names.size() && i < input.files.size(); i++) {
        if (names[i] != SHEET) {
            write_faked_file(names[i], input.files[i]);
        }
    }
    return check_opened_source(open_toc_source(path.c_str(), &why));
}
