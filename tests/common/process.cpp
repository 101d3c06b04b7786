// SPDX-License-Identifier: GPL-3.0-or-later
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

StartedProcess start_process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out_path,
                             const std::string& err_path)
{
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    StartedProcess started = {fork(), out_path, err_path};
    if (started.pid == 0) {
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(cwd.c_str()) != 0) {
            _exit(127);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    if (started.pid < 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    // Also here, so that the group exists before this call returns.
    setpgid(started.pid, started.pid);
    return started;
}

ProcessResult finish_process(const StartedProcess& started)
{
    int wait_status = 0;
    if (waitpid(started.pid, &wait_status, 0) != started.pid) {
        throw std::runtime_error("lost a started program");
    }
    ProcessResult result;
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.killed_by = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    if (!started.out_path.empty()) {
        result.out = slurp(started.out_path);
    }
    result.err = slurp(started.err_path);
    return result;
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdout_path)
{
    TempFolder capture;
    StartedProcess started =
        start_process(argv, cwd, stdout_path.empty() ? capture / "out" : stdout_path, capture / "err");
    if (!stdout_path.empty()) {
        started.out_path.clear();
    }
    return finish_process(started);
}
