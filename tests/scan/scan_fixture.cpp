// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_fixture.h"

#include <gtest/gtest.h>

#include <regex>

#include "tammix/scan/shell_word.h"

MakerOutput make_disc(const TempFolder& folder, const std::string& name, const std::vector<std::string>& options)
{
    MakerOutput disc = run_maker(folder, name, options);
    for (const std::string& line : disc.other) {
        ADD_FAILURE() << "maker line: " << line;
    }
    return disc;
}

std::vector<Listed> table_rows(const std::string& out)
{
    static const std::regex heading(" *block  frames  video bytes/frame  audio bytes/frame  fps  command");
    static const std::regex row(" *([0-9]+) +([0-9]+)  ([0-9,]+(?: - [0-9,]+)?) +([0-9,]+(?: - [0-9,]+)?) +"
                                "(-|[0-9]+) +(tammix .*)");
    std::vector<Listed> rows;
    size_t at = out.find('\n');
    if (at == std::string::npos || !std::regex_match(out.substr(0, at), heading)) {
        ADD_FAILURE() << "no table heading:\n" << out;
        return rows;
    }
    while (at + 1 < out.size()) {
        size_t end = out.find('\n', at + 1);
        if (end == std::string::npos) {
            break;
        }
        std::string line = out.substr(at + 1, end - at - 1);
        at = end;
        if (line.empty()) {
            break;
        }
        std::smatch m;
        if (!std::regex_match(line, m, row)) {
            ADD_FAILURE() << "not a row: " << line;
            continue;
        }
        rows.push_back(Listed{std::stoi(m[1]), std::stoi(m[2]), m[6]});
    }
    return rows;
}

std::vector<MakerLine> placed_of(const std::vector<Listed>& rows)
{
    std::vector<MakerLine> placed;
    for (const Listed& r : rows) {
        placed.push_back(MakerLine{r.block, r.frames});
    }
    return placed;
}

ProcessResult run_printed(const std::string& cwd, const std::string& command)
{
    std::string script = "tammix() { " + shell_word(TAMMIX_BIN) + " \"$@\"; }; " + command;
    return run_process({"/bin/sh", "-c", script}, cwd);
}

std::vector<std::string> indented_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (line.compare(0, 9, "  tammix ") == 0) {
            lines.push_back(line.substr(2));
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}
