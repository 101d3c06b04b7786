// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/source_files.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>

#include "disc/disc_layout.h"
#include "disc/open_source.h"
#include "tammix/batch/file_sha1.h"

namespace {

// The image's files as the source reads them: a drive has none.
bool image_paths(const char* source, std::vector<std::string>* paths, std::string* why)
{
    if (source == nullptr) {
        *why = "a drive keeps no record of its files";
        return false;
    }
    std::string open_why;
    std::unique_ptr<DiscSource> disc = open_disc_source(source, &open_why);
    if (disc == nullptr) {
        *why = open_why.empty() ? "the source cannot be opened" : open_why;
        return false;
    }
    const DiscLayout* layout = disc->layout();
    // The source did open, but without a layout there is no list of files to compare.
    if (layout == nullptr) {
        *why = "a drive keeps no record of its files";
        return false;
    }
    paths->push_back(source);
    for (const std::string& held : layout->held) {
        // Keeps each path once, in the order first met: source a.cue with held files a.bin, a.bin
        // gives a.cue, a.bin. Paths are compared as text.
        bool seen = false;
        for (const std::string& p : *paths) {
            seen = seen || p == held;
        }
        if (!seen) {
            paths->push_back(held);
        }
    }
    return true;
}

// Compares position by position, so the same files in another order count as different. SHA-1 is
// left out because the quick pass has not computed any.
bool same_stats(const std::vector<RecordedFile>& now, const std::vector<RecordedFile>& then)
{
    if (now.size() != then.size()) {
        return false;
    }
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].name != then[i].name || now[i].size != then[i].size || now[i].mtime_ns != then[i].mtime_ns) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string base_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "discs/a.cue" gives "a.cue"; a path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool source_files(const char* source, bool with_sha1, std::vector<RecordedFile>* files, std::string* why)
{
    std::vector<std::string> paths;
    if (!image_paths(source, &paths, why)) {
        return false;
    }
    // Cleared only once the paths are known: a source that cannot be opened leaves the caller's
    // list as it was, while a later failure leaves the files read so far.
    files->clear();
    for (const std::string& path : paths) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            *why = "cannot read " + path + ": " + strerror(errno);
            return false;
        }
        RecordedFile f;
        // Only the name is kept, so a disc moved to another folder still matches its record.
        f.name = base_name(path);
        f.size = info.st_size;
        // Widened to 64 bits before the multiplication: 2 s and 5 ns become 2000000005.
        f.mtime_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        std::string reason;
        if (with_sha1 && !file_sha1(path, &f.sha1, &reason)) {
            *why = "cannot read " + path + ": " + reason;
            return false;
        }
        files->push_back(f);
    }
    return true;
}

SourceMatch match_source(const char* source, const DiscRecord& record, std::vector<RecordedFile>* files,
                         std::string* why)
{
    if (!source_files(source, false, files, why)) {
        return SOURCE_UNREAD;
    }
    // The quick pass has no SHA-1, so on a match the record's own entries, which carry them,
    // replace the list.
    if (same_stats(*files, record.files)) {
        *files = record.files;
        return SOURCE_SAME;
    }
    // Another count settles it without reading the images; *files then holds no SHA-1.
    if (files->size() != record.files.size()) {
        return SOURCE_CHANGED;
    }
    if (!source_files(source, true, files, why)) {
        return SOURCE_UNREAD;
    }
    for (size_t i = 0; i < files->size(); ++i) {
        // Name and time are ignored here: a renamed copy with the same bytes, in the same place in
        // the list, is still the same source.
        if ((*files)[i].size != record.files[i].size || (*files)[i].sha1 != record.files[i].sha1) {
            return SOURCE_CHANGED;
        }
    }
    return SOURCE_SAME;
}
