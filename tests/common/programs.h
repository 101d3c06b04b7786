// SPDX-License-Identifier: GPL-3.0-or-later
// The built tammix and test-disc maker, run from the tests.
#pragma once

#include <string>
#include <vector>

#include "maker_output.h"
#include "process.h"

// Runs tammix with these arguments in folder cwd.
ProcessResult run_tammix(const std::string& cwd, const std::vector<std::string>& args);

// Runs tammix on `image` (a path from folder) in folder/sub, made here,
// converting the movie into OUT.MIX there.
ProcessResult convert_in_folder(const TempFolder& folder, const std::string& sub, const std::string& image,
                                const MakerLine& movie);

// Runs the maker in folder with these options and OUT = folder/name, and
// answers what it printed; fails the test unless the maker succeeds.
MakerOutput run_maker(const TempFolder& folder, const std::string& name, const std::vector<std::string>& options);
