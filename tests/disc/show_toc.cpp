// SPDX-License-Identifier: GPL-3.0-or-later
#include "show_toc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "process.h"

bool show_toc(const std::string& dir, const std::string& toc, std::vector<ShownTrack>* tracks, std::string* said)
{
    ProcessResult shown = run_process({CDRDAO_PROGRAM, "show-toc", toc}, dir);
    *said = shown.err;
    size_t at = 0;
    while (at < shown.out.size()) {
        size_t end = shown.out.find('\n', at);
        const std::string line = shown.out.substr(at, end - at);
        at = end == std::string::npos ? shown.out.size() : end + 1;
        char word[16];
        if (sscanf(line.c_str(), " %15s", word) != 1) {
            continue;
        }
        const size_t paren = line.find('(');
        const int sector = paren == std::string::npos ? -1 : atoi(line.c_str() + paren + 1);
        if (strcmp(word, "TRACK") == 0) {
            tracks->push_back(ShownTrack());
        } else if (tracks->empty() || paren == std::string::npos) {
            continue;
        } else if (strcmp(word, "PREGAP") == 0) {
            tracks->back().pregap = sector;
        } else if (strcmp(word, "START") == 0) {
            tracks->back().start = sector;
        } else if (strcmp(word, "INDEX") == 0) {
            tracks->back().indexes.push_back(sector);
        } else if (strcmp(word, "END") == 0 || strcmp(word, "END*") == 0) {
            tracks->back().end = sector;
        }
    }
    return shown.status == 0 && shown.err.find("ERROR:") == std::string::npos && !tracks->empty();
}
