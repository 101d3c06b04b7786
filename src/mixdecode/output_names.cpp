// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/output_names.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace {

// Where a name leads.
struct Place {
    bool exists = false;  // then dev and ino say which file it is
    dev_t dev = 0;
    ino_t ino = 0;
    bool shared = false;   // a device or a FIFO: writing two streams there is the user's choice
    std::string resolved;  // links followed and the folder made absolute; empty when unknown
};

// Links followed, also dangling ones, whose target a create would make;
// then the folder made absolute.
std::string resolved_path(const std::string& name)
{
    std::string path = name;
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            break;
        target[n] = '\0';
        const size_t slash = path.rfind('/');
        path =
            target[0] == '/' || slash == std::string::npos ? std::string(target) : path.substr(0, slash + 1) + target;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string result;
    if (char* real = realpath(folder.c_str(), nullptr)) {
        result = real;
        free(real);
    } else if (errno == ENOENT && folder != "." && folder != "/") {
        // A folder still to be made (the PNG folder) is resolved the same way.
        result = resolved_path(folder);
    }
    if (result.empty())
        return std::string();
    return (result == "/" ? "" : result) + "/" + base;
}

Place place_of_status(const struct stat& info)
{
    Place p;
    p.exists = true;
    p.dev = info.st_dev;
    p.ino = info.st_ino;
    p.shared = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    return p;
}

Place place_of(const std::string& name)
{
    struct stat info;
    if (name == "-")
        return fstat(STDOUT_FILENO, &info) == 0 ? place_of_status(info) : Place();
    if (stat(name.c_str(), &info) == 0)
        return place_of_status(info);
    Place p;
    p.resolved = resolved_path(name);
    return p;
}

bool same_place(const Place& a, const Place& b)
{
    if (a.exists && b.exists)
        return a.dev == b.dev && a.ino == b.ino && !a.shared;
    return !a.exists && !b.exists && !a.resolved.empty() && a.resolved == b.resolved;
}

struct Named {
    std::string shown;  // "--y4m=a"
    Place place;
};

// The frame a PNG folder's file of this name holds, or 0 when no frame of
// first .. last is written under it.
uint32_t frame_of_name(const std::string& name, uint32_t first, uint32_t last)
{
    if (name.size() < 14 || name.compare(0, 5, "FRAME") != 0 || name.compare(name.size() - 4, 4, ".PNG") != 0)
        return 0;
    const std::string digits = name.substr(5, name.size() - 9);
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long frame = strtoul(digits.c_str(), nullptr, 10);
    char written[32];
    snprintf(written, sizeof written, "FRAME%05lu.PNG", frame);
    return frame >= first && frame <= last && name == written ? static_cast<uint32_t>(frame) : 0;
}

std::string frame_shown(const std::string& folder, const std::string& name)
{
    return "--png=" + folder + " (its " + name + ")";
}

// The PNG folder's frame files that are already there or that another
// output would make, as outputs of their own.
void add_frame_files(const std::string& folder, const std::vector<Named>& others, uint32_t first, uint32_t last,
                     std::vector<Named>& out)
{
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (frame_of_name(entry->d_name, first, last) != 0)
                out.push_back({frame_shown(folder, entry->d_name), place_of(folder + "/" + entry->d_name)});
        }
        closedir(dir);
    }
    const std::string resolved_folder = resolved_path(folder + "/.");
    if (resolved_folder.empty())
        return;
    const std::string prefix = resolved_folder.substr(0, resolved_folder.size() - 1);
    for (const Named& other : others) {
        const std::string& r = other.place.resolved;
        if (!other.place.exists && r.compare(0, prefix.size(), prefix) == 0 &&
            r.find('/', prefix.size()) == std::string::npos &&
            frame_of_name(r.substr(prefix.size()), first, last) != 0) {
            Place p;
            p.resolved = r;
            out.push_back({frame_shown(folder, r.substr(prefix.size())), p});
        }
    }
}

}  // namespace

std::string output_clash(const Options& o, const struct stat& input, uint32_t first, uint32_t last)
{
    std::vector<Named> outputs;
    const std::pair<const char*, const std::string*> files[] = {
        {"--y4m=", &o.y4m}, {"--wav=", &o.wav}, {"--video=", &o.video}, {"--sheet=", &o.sheet}, {"--png=", &o.png_dir}};
    for (const auto& file : files) {
        if (!file.second->empty())
            outputs.push_back({file.first + *file.second + (*file.second == "-" ? " (standard output)" : ""),
                               place_of(*file.second)});
    }
    if (!o.png_dir.empty() && last >= first) {
        const std::vector<Named> named = outputs;
        add_frame_files(o.png_dir, named, first, last, outputs);
    }

    const Place mix = place_of_status(input);
    for (size_t i = 0; i < outputs.size(); i++) {
        if (same_place(outputs[i].place, mix))
            return outputs[i].shown + " is the MIX file being decoded: an output must not overwrite it";
        for (size_t j = 0; j < i; j++) {
            if (same_place(outputs[i].place, outputs[j].place))
                return outputs[j].shown + " and " + outputs[i].shown + " are one file: each output needs its own";
        }
    }
    return std::string();
}
