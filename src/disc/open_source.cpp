// SPDX-License-Identifier: GPL-3.0-or-later
// Which format a path holds: a device, or an image told by what it holds
// first and by its extension second, the formats tried as their table
// says.
#include "disc/open_source.h"

#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "disc/disc_formats.h"
#include "disc/open_file.h"
#include "disc/report.h"

namespace {

bool has_extension(const char* path, const char* extension, size_t length)
{
    const char* dot = strrchr(path, '.');
    return dot != nullptr && strchr(dot, '/') == nullptr && strlen(dot + 1) == length &&
           strncasecmp(dot + 1, extension, length) == 0;
}

// True when path ends in one of the blank-separated extensions.
bool has_any_extension(const char* path, const char* extensions)
{
    for (const char* at = extensions; at != nullptr && *at != '\0';) {
        const size_t length = strcspn(at, " ");
        if (has_extension(path, at, length)) {
            return true;
        }
        at += length + (at[length] == ' ');
    }
    return false;
}

const DiscFormat* format_for_devices()
{
    for (size_t i = 0; i < DISC_FORMAT_COUNT; i++) {
        if (DISC_FORMATS[i].evidence == BY_DEVICE) {
            return &DISC_FORMATS[i];
        }
    }
    return nullptr;
}

}  // namespace

const DiscFormat* format_by_content(int fd, int64_t size, std::string* why)
{
    uint8_t bytes[FILE_HEAD_SIZE];
    FileHead file;
    file.fd = fd;
    file.size = size;
    file.bytes = bytes;
    if (!read_file_at(fd, 0, bytes, sizeof bytes, &file.length, why)) {
        return nullptr;
    }
    if (memchr(bytes, '\0', file.length) == nullptr) {
        file.text.assign(reinterpret_cast<const char*>(bytes), file.length);
    }
    for (FormatEvidence evidence : {BY_SIGNATURE, BY_TEXT, BY_SECTORS}) {
        for (size_t i = 0; i < DISC_FORMAT_COUNT; i++) {
            const DiscFormat& format = DISC_FORMATS[i];
            if (format.evidence != evidence) {
                continue;
            }
            if (format.holds(file, why)) {
                if (format.open == nullptr) {
                    *why = format.refusal;
                    return nullptr;
                }
                return &format;
            }
            if (!why->empty()) {
                return nullptr;
            }
        }
    }
    return nullptr;
}

namespace {

// The format its extension names, for a file whose content told nothing.
const DiscFormat* format_by_extension(const char* path, std::string* why)
{
    std::vector<std::string> readable;  // the first extension of each format tammix reads
    for (size_t i = 0; i < DISC_FORMAT_COUNT; i++) {
        const DiscFormat& format = DISC_FORMATS[i];
        if (has_any_extension(path, format.extensions)) {
            if (format.open == nullptr) {
                *why = format.refusal_by_name;
                return nullptr;
            }
            return &format;
        }
        if (format.open != nullptr && format.extensions != nullptr) {
            readable.emplace_back(format.extensions, strcspn(format.extensions, " "));
        }
    }
    std::string expected;
    for (size_t i = 0; i < readable.size(); i++) {
        expected += (i == 0 ? "." : i + 1 == readable.size() ? " or ." : ", .") + readable[i];
    }
    *why = "not a disc image (expected a " + expected + " file)";
    return nullptr;
}

const DiscFormat* format_of_file(const char* path, int64_t size, std::string* why)
{
    int fd;
    int64_t ignored;
    if (!open_regular_file(path, &fd, &ignored, why)) {
        return nullptr;
    }
    const DiscFormat* format = format_by_content(fd, size, why);
    close(fd);
    if (format == nullptr && why->empty()) {
        format = format_by_extension(path, why);
    }
    return format;
}

}  // namespace

std::unique_ptr<DiscSource> open_disc_source(const char* path, std::string* why)
{
    if (path == nullptr) {
        return format_for_devices()->open(nullptr, why);
    }
    struct stat st;
    if (stat(path, &st) != 0) {
        *why = report_text("cannot open '%s': %s", path, strerror(errno));
        return nullptr;
    }
    if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) {
        return format_for_devices()->open(path, why);
    }
    for (size_t i = 0; S_ISREG(st.st_mode) && i < DISC_FORMAT_COUNT; i++) {
        if (DISC_FORMATS[i].name_decides && has_any_extension(path, DISC_FORMATS[i].extensions)) {
            return DISC_FORMATS[i].open(path, why);
        }
    }
    std::string reason;
    const DiscFormat* format = nullptr;
    if (S_ISDIR(st.st_mode)) {
        reason = strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        reason = std::string("it is ") + file_type_name(st.st_mode) + ", neither a disc image nor a device";
    } else if (st.st_size == 0) {
        reason = "the file is empty";
    } else {
        format = format_of_file(path, st.st_size, &reason);
    }
    if (format != nullptr) {
        return format->open(path, why);
    }
    *why = report_text("cannot open '%s': %s", path, reason.c_str());
    return nullptr;
}
