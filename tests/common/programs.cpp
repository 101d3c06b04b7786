// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

ProcessResult run_tammix(const std::string& cwd, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {TAMMIX_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, cwd);
}

MakerOutput run_maker(const TempFolder& folder, const std::string& name, const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {MKDISC_BIN};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(folder / name);
    ProcessResult made = run_process(argv, folder.path());
    EXPECT_EQ(made.status, 0) << made.err;
    return parse_maker_output(made.out);
}

ProcessResult convert_in_folder(const TempFolder& folder, const std::string& sub, const std::string& image,
                                const MakerLine& movie)
{
    const std::string dir = folder / sub;
    EXPECT_EQ(mkdir(dir.c_str(), 0755), 0);
    return run_tammix(dir,
                      {"--cdrom=../" + image, "OUT.MIX", std::to_string(movie.block), std::to_string(movie.frames)});
}
