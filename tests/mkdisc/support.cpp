#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "mkdisc-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    path = name.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

std::vector<std::string> ScratchDir::entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static std::string read_text(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

RunResult run_program(const std::vector<std::string>& args, const std::string& dir) {
    RunResult result;
    // The outputs go to files beside the scratch folder, so that listing the
    // folder shows only what the program wrote.
    std::string out_path = dir + ".stdout", err_path = dir + ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !freopen(out_path.c_str(), "w", stdout) ||
            !freopen(err_path.c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin)) {
            _exit(127);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) {
        ADD_FAILURE() << "cannot run " << args[0];
        return result;
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return result;
}

RunResult run_mkdisc(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> all{MKDISC_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return run_program(all, dir);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<MovieLine> movie_lines(const std::string& out) {
    std::vector<MovieLine> movies;
    for (const std::string& line : split_lines(out)) {
        long long block = 0, frames = 0;
        char tail = 0;
        if (std::sscanf(line.c_str(), "block=%lld frames=%lld%c", &block, &frames, &tail) != 2) {
            ADD_FAILURE() << "unexpected output line: " << line;
            continue;
        }
        movies.push_back(MovieLine{block, frames});
    }
    return movies;
}
