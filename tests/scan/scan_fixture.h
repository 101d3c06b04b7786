// Discs from the test-disc maker, tammix --scan on them, and the commands
// it prints run as a shell would run them.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "process.h"

struct Placed {
    int32_t block;
    int32_t frames;
    bool operator==(const Placed& o) const { return block == o.block && frames == o.frames; }
};

inline std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << "block " << p.block << " frames " << p.frames;
}

struct MadeDisc {
    std::vector<Placed> movies;  // in the maker's order
    std::vector<Placed> decoys;
};

// Runs the maker in folder with these options and OUT = folder/name.
MadeDisc make_disc(const TempFolder& folder, const std::string& name, const std::vector<std::string>& options);

ProcessResult run_tammix(const std::string& cwd, const std::vector<std::string>& args);

// A row of the scan's table.
struct Listed {
    int32_t block;
    int32_t frames;
    std::string command;
};

// The rows between the heading and the first empty line; fails the test on
// a line that is no row.
std::vector<Listed> table_rows(const std::string& out);
std::vector<Placed> placed_of(const std::vector<Listed>& rows);

// Runs a printed command line with /bin/sh in folder cwd, "tammix" being
// the program under test.
ProcessResult run_printed(const std::string& cwd, const std::string& command);

// The commands of the notes: lines that begin with two spaces and
// "tammix", without those spaces.
std::vector<std::string> indented_lines(const std::string& text);
