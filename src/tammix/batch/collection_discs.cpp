// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/collection_discs.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "disc/disc_formats.h"
#include "disc/disc_layout.h"
#include "disc/open_file.h"
#include "disc/open_source.h"
#include "progress/progress_line.h"

namespace {

// Finds the disc images beneath a folder and gives each an output folder name of its own. walk
// gathers the files that disc_file accepts as Found entries, in sorted order; collection_discs
// then opens those whose format is known by text, to learn which other files they name, and drops
// the named files from the list. What is left becomes the CollectionDisc entries, and name_folders
// runs last because it compares all of their names.
struct Found {
    std::string path;
    std::string relative;
    const DiscFormat* format;  // nullptr: none reads it
    std::string why;
};

// extensions is one string of words parted by single blanks, compared without regard to case. For
// "X.DE" and the list "abc de", the word of length 3 does not match, at moves on by 4, and "de"
// matches.
bool names_format(const std::string& name, const DiscFormat& format)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || format.extensions == nullptr) {
        return false;
    }
    const std::string extension = name.substr(dot + 1);
    for (const char* at = format.extensions; *at != '\0';) {
        const size_t length = strcspn(at, " ");
        if (length == extension.size() && strncasecmp(at, extension.c_str(), length) == 0) {
            return true;
        }
        // The blank is stepped over only where there is one, so that after the last word at stands
        // on the closing null and the loop ends.
        at += length + (at[length] == ' ');
    }
    return false;
}

// What the file is: a format's test claims it (perhaps an image tammix
// refuses, *why saying so), or its extension is one that always decides
// (a damaged CHD is still named as one). False for any other file.
bool disc_file(const std::string& path, const std::string& name, Found* found)
{
    int fd;
    int64_t size;
    if (!open_regular_file(path, &fd, &size, &found->why)) {
        return false;
    }
    // An empty file is not tested by content, but its extension may still decide below.
    found->format = size > 0 ? format_by_content(fd, size, &found->why) : nullptr;
    close(fd);
    // A reason without a format is kept as well: collection_discs passes it on, and the disc is
    // then told as one that is not read.
    if (found->format != nullptr || !found->why.empty()) {
        return true;
    }
    for (size_t i = 0; i < DISC_FORMAT_COUNT; ++i) {
        if (DISC_FORMATS[i].name_decides && DISC_FORMATS[i].open != nullptr && names_format(name, DISC_FORMATS[i])) {
            found->format = &DISC_FORMATS[i];
            return true;
        }
    }
    return false;
}

bool walk(const std::string& folder, const std::string& relative, std::vector<Found>* found, std::string* why)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        *why = "cannot read the folder " + folder + ": " + strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared first and saved before closedir can change it.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    const int error = errno;
    // All names are in memory by now, so no folder is held open while the walk goes deeper.
    closedir(dir);
    if (error != 0) {
        *why = "cannot read the folder " + folder + ": " + strerror(error);
        return false;
    }
    // readdir promises no order. Sorting fixes the order of the discs, and with it which of two
    // equal folder names gets a number.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const std::string below = relative.empty() ? name : relative + "/" + name;
        struct stat info;
        // An entry that cannot be looked at is passed over, whereas a folder beneath that cannot
        // be read ends the whole walk.
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        // A link to a folder is not followed: it could lead back up.
        if (S_ISDIR(info.st_mode)) {
            if (!walk(path, below, found, why)) {
                return false;
            }
            continue;
        }
        Found f{path, below, nullptr, ""};
        if (disc_file(path, name, &f)) {
            found->push_back(f);
        }
    }
    return true;
}

// A path that cannot be resolved is returned as given, so it can still be compared with others.
std::string real_path(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// "a/b.iso" gives "b". A leading dot is no extension, so ".iso" stays whole; "..x" would leave
// ".", and it stays whole too, since the result names a folder and must be neither the current one
// nor its parent.
std::string without_extension(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return stem == "." || stem == ".." ? name : stem;
}

std::string flattened(const std::string& relative)
{
    std::string name;
    for (char c : relative) {
        name += c == '/' ? std::string(" - ") : std::string(1, c);
    }
    return name;
}

// Counts the short names first, then hands them out: a lone "game.iso" gets "game", while
// "a/disc.iso" and "b/disc.iso" get "a - disc.iso" and "b - disc.iso".
void name_folders(std::vector<CollectionDisc>* discs)
{
    std::map<std::string, int> uses;
    for (const CollectionDisc& d : *discs) {
        ++uses[without_extension(d.relative)];
    }
    std::set<std::string> taken;
    for (CollectionDisc& d : *discs) {
        const std::string stem = without_extension(d.relative);
        std::string name = uses[stem] == 1 ? stem : flattened(d.relative);
        // Only a file named like another's whole path can still meet one.
        for (int n = 2; taken.count(name) != 0; ++n) {
            name = flattened(d.relative) + " (" + std::to_string(n) + ")";
        }
        taken.insert(name);
        d.folder = name;
    }
}

}  // namespace

bool collection_discs(const std::string& folder, std::vector<CollectionDisc>* discs, std::string* why)
{
    std::vector<Found> found;
    if (!walk(folder, "", &found, why)) {
        return false;
    }
    // A sheet is opened here once, for the files it names; one that cannot
    // be opened is told, and is a disc that failed.
    std::set<std::string> named;
    std::vector<bool> opened(found.size(), true);
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        if (f.format == nullptr || f.format->evidence != BY_TEXT) {
            continue;
        }
        std::string why;
        std::unique_ptr<DiscSource> disc = f.format->open(f.path.c_str(), &why);
        if (disc == nullptr) {
            progress_line_clear();
            fprintf(stderr, "tammix: %s\n", why.c_str());
            opened[i] = false;
            continue;
        }
        if (const DiscLayout* layout = disc->layout()) {
            for (const std::string& held : layout->held) {
                // A layout may list the sheet itself among its files; without this test the sheet
                // would be dropped along with the files it names.
                if (real_path(held) != real_path(f.path)) {
                    named.insert(real_path(held));
                }
            }
            if (!layout->subchannel.empty()) {
                named.insert(real_path(layout->subchannel));
            }
        }
    }
    discs->clear();
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        // Compared by resolved path, so a file reached through a link or spelled otherwise is
        // still known as part of another disc.
        if (named.count(real_path(f.path)) != 0) {
            continue;
        }
        CollectionDisc d;
        d.path = f.path;
        d.relative = f.relative;
        // An empty why is what lets run_collection run the disc. reported tells it that the reason
        // has been printed above and is not to be repeated.
        d.why = f.format == nullptr ? f.why : opened[i] ? "" : "it cannot be opened";
        d.reported = !opened[i];
        discs->push_back(d);
    }
    // Named only after the dropping above, so that "game.bin", named by "game.cue", does not count
    // as a second "game" and force the longer name.
    name_folders(discs);
    return true;
}
