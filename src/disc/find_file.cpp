// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/find_file.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

bool find_named_file(const std::string& folder, const std::string& name, std::string* path, std::string* why)
{
    const std::string written = name[0] == '/' ? name : folder + name;
    struct stat st;
    if (lstat(written.c_str(), &st) == 0) {
        *path = written;
        return true;
    }
    const int error = errno;
    const size_t slash = written.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : written.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? written : written.substr(slash + 1);
    std::vector<std::string> matches;
    if (error == ENOENT) {
        DIR* d = opendir(dir.empty() ? "." : dir.c_str());
        if (d != nullptr) {
            while (const dirent* entry = readdir(d)) {
                if (strcasecmp(entry->d_name, base.c_str()) == 0) {
                    matches.push_back(dir + entry->d_name);
                }
            }
            closedir(d);
        }
    }
    if (matches.size() == 1) {
        *path = matches[0];
        return true;
    }
    *path = written;
    if (matches.empty()) {
        *why = strerror(error);
        return false;
    }
    *why = "no file has that name, and " + std::to_string(matches.size()) + " differ from it only in case:";
    for (size_t i = 0; i < matches.size(); i++) {
        *why += (i == 0 ? " '" : ", '") + matches[i] + "'";
    }
    return false;
}
