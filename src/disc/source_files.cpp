// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/source_files.h"

#include <sys/stat.h>

#include "disc/disc_layout.h"

bool source_holds_file(const char* chosen, const DiscSource* source, const char* name)
{
    struct stat target;
    if (stat(name, &target) != 0) {
        return false;
    }
    struct stat file;
    if (chosen != nullptr && stat(chosen, &file) == 0 && file.st_dev == target.st_dev && file.st_ino == target.st_ino &&
        S_ISREG(target.st_mode)) {
        return true;
    }
    if (source == nullptr) {
        return false;
    }
    if (const DiscLayout* layout = source->layout()) {
        for (const std::string& path : layout->held) {
            if (stat(path.c_str(), &file) == 0 && file.st_dev == target.st_dev && file.st_ino == target.st_ino) {
                return true;
            }
        }
    }
    for (int fd : source->image_files()) {
        if (fstat(fd, &file) == 0 && file.st_dev == target.st_dev && file.st_ino == target.st_ino) {
            return true;
        }
    }
    return false;
}
