// Running the built programs from the tests.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int status;          // exit status, or 128 + signal
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs argv[0] (a path) with the arguments in folder cwd, no standard input.
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<unsigned char> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<unsigned char>& bytes);
// The names in a folder, sorted.
std::vector<std::string> list_folder(const std::string& path);
