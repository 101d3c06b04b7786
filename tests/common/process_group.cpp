// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct ProcessState {
    pid_t pid;
    char state;  // as /proc/PID/stat gives it: R, S, D, T, Z...
    pid_t group;
};

// Every process this test can see, as /proc lists them.
std::vector<ProcessState> all_processes()
{
    std::vector<ProcessState> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        // "PID (COMMAND) STATE PARENT GROUP ...": the command may hold
        // spaces and parentheses, so the fields are counted from its end.
        size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 1));
        ProcessState p = {static_cast<pid_t>(pid), '?', 0};
        long parent = 0;
        long group = 0;
        if (fields >> p.state >> parent >> group) {
            p.group = static_cast<pid_t>(group);
            found.push_back(p);
        }
    }
    closedir(proc);
    return found;
}

std::vector<ProcessState> members(pid_t group)
{
    std::vector<ProcessState> found;
    for (const ProcessState& p : all_processes()) {
        if (p.group == group) {
            found.push_back(p);
        }
    }
    return found;
}

bool ended(char state)
{
    return state == 'Z' || state == 'X';
}

bool any_running(pid_t group)
{
    for (const ProcessState& p : members(group)) {
        if (!ended(p.state)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> stopping_at_write(const std::string& file, long long bytes,
                                           const std::vector<std::string>& argv)
{
    // A sanitized program would object to a library loaded before its
    // runtime.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    std::string asan_options = std::string(sanitizer != nullptr ? sanitizer : "") +
                               (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") + "verify_asan_link_order=0";
    std::vector<std::string> all = {"/usr/bin/env", std::string("LD_PRELOAD=") + STOP_SHIM_LIB,
                                    "STOP_SHIM_FILE=" + file, "STOP_SHIM_BYTES=" + std::to_string(bytes),
                                    "ASAN_OPTIONS=" + asan_options};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

std::vector<std::string> waiting_at_write(const std::string& file, long long bytes, const std::string& fifo,
                                          const std::vector<std::string>& argv)
{
    std::vector<std::string> all = stopping_at_write(file, bytes, argv);
    all.insert(all.begin() + 1, "STOP_SHIM_FIFO=" + fifo);
    return all;
}

int open_when_read(const std::string& fifo)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        // Refused (ENXIO) while no process has it open for reading.
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

bool wait_until_one_stopped(pid_t group)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        bool running = false;
        for (const ProcessState& p : members(group)) {
            if (p.state == 'T') {
                return true;
            }
            running = running || !ended(p.state);
        }
        if (!running) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The bit of signal set in a mask line of /proc/PID/status ("SigPnd:"
// for the thread, "ShdPnd:" for the process), hexadecimal.
bool mask_has(const std::string& line, int signal)
{
    unsigned long long mask = strtoull(line.c_str() + line.find(':') + 1, nullptr, 16);
    return (mask >> (signal - 1)) & 1u;
}

bool wait_until_pending(pid_t group, int signal)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        for (const ProcessState& p : members(group)) {
            if (p.state != 'T') {
                continue;
            }
            std::ifstream status("/proc/" + std::to_string(p.pid) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) && mask_has(line, signal)) {
                    return true;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void continue_group(pid_t group)
{
    kill(-group, SIGCONT);
}

bool wait_until_group_ended(pid_t group)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (any_running(group)) {
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::vector<pid_t> group_members(pid_t group)
{
    std::vector<pid_t> pids;
    for (const ProcessState& p : members(group)) {
        pids.push_back(p.pid);
    }
    return pids;
}

std::vector<pid_t> processes_in_folder(const std::string& folder)
{
    std::vector<pid_t> pids;
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real) == nullptr) {
        return pids;
    }
    for (const ProcessState& p : all_processes()) {
        char cwd[PATH_MAX];
        std::string link = "/proc/" + std::to_string(p.pid) + "/cwd";
        ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
        if (n > 0) {
            cwd[n] = '\0';
            if (std::string(cwd) == real) {
                pids.push_back(p.pid);
            }
        }
    }
    return pids;
}

long long file_size(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
