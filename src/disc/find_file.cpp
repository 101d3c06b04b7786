// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/find_file.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace {

// The paths of the entries of folder `dir` ("" for the current one, else
// ending in '/') whose names differ from `name` only in case.
std::vector<std::string> case_matches(const std::string& dir, const std::string& name)
{
    std::vector<std::string> matches;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d != nullptr) {
        while (const dirent* entry = readdir(d)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                matches.push_back(dir + entry->d_name);
            }
        }
        closedir(d);
    }
    return matches;
}

}  // namespace

bool find_named_file(const std::string& folder, const std::string& name, std::string* path, std::string* why)
{
    const bool absolute = name[0] == '/';
    *path = absolute ? name : folder + name;
    struct stat st;
    if (lstat(path->c_str(), &st) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        *why = strerror(errno);
        return false;
    }
    // Each folder of the name, and then the file, as written where it
    // exists, else the one entry that differs from it only in case.
    std::string found = absolute ? "/" : folder;
    for (size_t at = 0; at < name.size();) {
        size_t end = name.find('/', at);
        end = end == std::string::npos ? name.size() : end;
        const std::string part = name.substr(at, end - at);
        const bool last = end == name.size();
        at = end + 1;
        if (part.empty()) {
            continue;
        }
        std::string next = found + part;
        if (lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *why = strerror(errno);
                return false;
            }
            const std::vector<std::string> matches = case_matches(found, part);
            if (matches.empty()) {
                *why = strerror(ENOENT);
                return false;
            }
            if (matches.size() > 1) {
                *why = (last ? std::string("no file has that name") : "no folder is named '" + part + "'") + ", and " +
                       std::to_string(matches.size()) + " differ from it only in case:";
                for (size_t i = 0; i < matches.size(); i++) {
                    *why += (i == 0 ? " '" : ", '") + matches[i] + "'";
                }
                return false;
            }
            next = matches[0];
        }
        found = last ? next : next + "/";
    }
    *path = found;
    return true;
}
