// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/output_place.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int LARGEST_LINK_CHAIN = 40;  // as the kernel's own limit

// The name with its symbolic links followed, dangling ones too (a create
// makes their target); false with errno when the chain does not end.
bool follow_links(const std::string& name, std::string& path)
{
    path = name;
    for (int hops = 0; hops < LARGEST_LINK_CHAIN; hops++) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            return false;
        target[n] = '\0';
        const size_t slash = path.rfind('/');
        path =
            target[0] == '/' || slash == std::string::npos ? std::string(target) : path.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return false;
}

// A name not there yet as the system would create it: links followed and
// its folder made absolute. Empty when the folder cannot be resolved.
std::string resolved_name(const std::string& name)
{
    std::string path;
    if (!follow_links(name, path))
        return std::string();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    char* real = realpath(folder.c_str(), nullptr);
    if (!real)
        return std::string();
    const std::string result = std::string(strcmp(real, "/") == 0 ? "" : real) + "/" + path.substr(slash + 1);
    free(real);
    return result;
}

struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string resolved;  // for a name not there yet
};

Identity identity_of(const std::string& name)
{
    Identity id;
    struct stat info;
    const bool found = name == "-" ? fstat(STDIN_FILENO, &info) == 0 : stat(name.c_str(), &info) == 0;
    if (found) {
        id.exists = true;
        id.dev = info.st_dev;
        id.ino = info.st_ino;
    } else if (name != "-") {
        id.resolved = resolved_name(name);
    }
    return id;
}

bool same_file(const Identity& a, const Identity& b)
{
    if (a.exists || b.exists)
        return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
    return !a.resolved.empty() && a.resolved == b.resolved;
}

}  // namespace

bool output_place_settle(const Options& o, OutputPlace& place, std::string& why)
{
    const Identity output = identity_of(o.output);
    const std::pair<const char*, const std::string*> inputs[] = {
        {"INPUT ", &o.input}, {"--audio=", &o.audio},         {"--like=", &o.like}, {"--sound-from=", &o.sound_from},
        {"--pace=", &o.pace}, {"--subtitles=", &o.subtitles},
    };
    for (const auto& input : inputs) {
        if (input.second->empty() || !same_file(output, identity_of(*input.second)))
            continue;
        why = o.output + ": is " + input.first + *input.second + (*input.second == "-" ? " (standard input)" : "") +
              ": NEW.MIX must not overwrite an input";
        return false;
    }

    struct stat info;
    const bool found = stat(o.output.c_str(), &info) == 0;
    if (!found || S_ISREG(info.st_mode)) {
        place.direct = false;
        if ((!found && errno != ENOENT) || !follow_links(o.output, place.path)) {
            why = o.output + ": cannot write: " + strerror(errno);
            return false;
        }
        return true;
    }
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        place.path = o.output;
        place.direct = true;
        return true;
    }
    why = o.output + (S_ISDIR(info.st_mode) ? ": is a folder" : ": is neither a file nor a FIFO or a device") +
          ": give the name of the MIX file to write";
    return false;
}
