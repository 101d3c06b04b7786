// Running programs and handling files in a scratch folder, for the tests of
// tammix-mkdisc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct RunResult {
    int status = -1;   // exit status, -1 if the program did not exit normally
    std::string out;   // standard output
    std::string err;   // standard error
};

// A fresh folder, removed again when the object goes.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Names of the entries, sorted.
    std::vector<std::string> entries() const;
};

// Runs `args` (args[0] the program) without a shell, in `dir`.
RunResult run_program(const std::vector<std::string>& args, const std::string& dir);
// Runs tammix-mkdisc with `args` in `dir`.
RunResult run_mkdisc(const std::vector<std::string>& args, const std::string& dir);

struct MovieLine {
    int64_t block;
    int64_t frames;
};
// The `block=B frames=N` lines of a run; fails the test on any other line.
std::vector<MovieLine> movie_lines(const std::string& out);

Bytes read_file(const std::string& path);
std::vector<std::string> split_lines(const std::string& text);
