// SPDX-License-Identifier: GPL-3.0-or-later
// Which kind of source a path names: a device, or an image told by what it
// holds first and by its extension second.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "disc/disc_source.h"
#include "disc/open_file.h"
#include "disc/report.h"

namespace {

enum SourceKind { KIND_CUE, KIND_TOC, KIND_CCD, KIND_CHD, KIND_NRG, KIND_ISO, KIND_UNKNOWN };

enum {
    HEAD_SIZE = 4096,
    RAW_SECTOR = 2352,
    ISO_SECTOR = 2048,
    VOLUME_DESCRIPTOR = 16 * ISO_SECTOR,  // where an ISO 9660 volume describes itself
    RAW_SEARCH_BYTES = 64 << 20,          // how far into a file raw sectors are looked for
};

const uint8_t SYNC_PATTERN[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool has_extension(const char* path, const char* extension)
{
    const char* dot = strrchr(path, '.');
    return dot != nullptr && strchr(dot, '/') == nullptr && strcasecmp(dot + 1, extension) == 0;
}

bool read_at(int fd, int64_t offset, void* out, size_t n, size_t* got, std::string* why)
{
    ssize_t r;
    do {
        r = pread(fd, out, n, static_cast<off_t>(offset));
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        *why = strerror(errno);
        return false;
    }
    *got = static_cast<size_t>(r);
    return true;
}

std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string::npos) {
            break;
        }
        size_t end = line[i] == '"' ? line.find('"', i + 1) : line.find_first_of(" \t\r", i);
        end = end == std::string::npos ? line.size() : end + (line[i] == '"');
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

bool is_number(const std::string& word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// A cue sheet and a cdrdao TOC file share keywords; the first line that
// only one of them can hold decides. KIND_UNKNOWN when no line does.
SourceKind sheet_kind(const std::string& text)
{
    static const char* const cue_only[] = {"INDEX", "REM", "FLAGS", "CDTEXTFILE", "PERFORMER", "SONGWRITER"};
    static const char* const toc_only[] = {"CD_DA",   "CD_ROM", "CD_ROM_XA", "DATAFILE", "AUDIOFILE",
                                           "SILENCE", "ZERO",   "START",     "CD_TEXT"};
    static const char* const cue_types[] = {"BINARY", "MOTOROLA", "WAVE", "MP3", "AIFF"};
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        const std::vector<std::string> w = words_of(text.substr(start, end - start));
        start = end + 1;
        if (w.empty()) {
            continue;
        }
        if (w[0].compare(0, 2, "//") == 0) {
            return KIND_TOC;
        }
        for (const char* k : cue_only) {
            if (strcasecmp(w[0].c_str(), k) == 0) {
                return KIND_CUE;
            }
        }
        for (const char* k : toc_only) {
            if (strcmp(w[0].c_str(), k) == 0) {
                return KIND_TOC;
            }
        }
        if (strcasecmp(w[0].c_str(), "TRACK") == 0 && w.size() >= 2) {
            return is_number(w[1]) ? KIND_CUE : KIND_TOC;
        }
        if (strcasecmp(w[0].c_str(), "FILE") == 0 && w.size() >= 3) {
            for (const char* type : cue_types) {
                if (strcasecmp(w.back().c_str(), type) == 0) {
                    return KIND_CUE;
                }
            }
            return KIND_TOC;
        }
        if (strcasecmp(w[0].c_str(), "CATALOG") != 0 && strcasecmp(w[0].c_str(), "TITLE") != 0) {
            return KIND_UNKNOWN;
        }
    }
    return KIND_UNKNOWN;
}

// True when raw 2352-byte sectors begin at some multiple of 2352 bytes
// near the start of the file: an image that needs its sheet to be read.
bool holds_raw_sectors(int fd, int64_t size, std::string* why)
{
    std::vector<uint8_t> block(static_cast<size_t>(RAW_SECTOR) * 64);
    const int64_t limit = size < static_cast<int64_t>(RAW_SEARCH_BYTES) ? size : static_cast<int64_t>(RAW_SEARCH_BYTES);
    for (int64_t at = 0; at < limit; at += static_cast<int64_t>(block.size())) {
        size_t got;
        if (!read_at(fd, at, block.data(), block.size(), &got, why)) {
            return false;
        }
        for (size_t s = 0; s + sizeof SYNC_PATTERN <= got; s += RAW_SECTOR) {
            if (memcmp(&block[s], SYNC_PATTERN, sizeof SYNC_PATTERN) == 0) {
                return true;
            }
        }
        if (got < block.size()) {
            break;
        }
    }
    return false;
}

// What the file holds, from its first bytes (and its last, for NRG). *why
// says what it seems to be when that is no image tammix reads.
SourceKind kind_by_content(int fd, int64_t size, std::string* why)
{
    char head[HEAD_SIZE + 1] = {0};
    size_t got = 0;
    if (!read_at(fd, 0, head, HEAD_SIZE, &got, why)) {
        return KIND_UNKNOWN;
    }
    if (got >= 8 && memcmp(head, "MComprHD", 8) == 0) {
        return KIND_CHD;
    }
    if (got >= 16 && memcmp(head, "MEDIA DESCRIPTOR", 16) == 0) {
        *why = "it is an Alcohol 120% MDS descriptor; tammix does not read MDS/MDF images: convert the "
               "MDF to CUE/BIN first (for instance: mdf2iso --cue IMAGE.mdf)";
        return KIND_UNKNOWN;
    }
    if (got >= sizeof SYNC_PATTERN && memcmp(head, SYNC_PATTERN, sizeof SYNC_PATTERN) == 0) {
        *why = "it holds raw 2352-byte sectors and no sheet says where its tracks lie: give its cue "
               "sheet (or TOC or CCD file) instead";
        return KIND_UNKNOWN;
    }
    char tail[12] = {0};
    size_t got_tail = 0;
    if (size >= static_cast<int64_t>(sizeof tail) &&
        !read_at(fd, size - static_cast<int64_t>(sizeof tail), tail, sizeof tail, &got_tail, why)) {
        return KIND_UNKNOWN;
    }
    // Nero images end with a footer: "NER5" and a 64-bit offset, or "NERO"
    // and a 32-bit one.
    if (got_tail == sizeof tail && (memcmp(tail, "NER5", 4) == 0 || memcmp(tail + 4, "NERO", 4) == 0)) {
        return KIND_NRG;
    }
    if (memchr(head, '\0', got) == nullptr) {
        const std::string text(head, got);
        const size_t first = text.find_first_not_of(" \t\r\n", text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
        if (first != std::string::npos && text.compare(first, 9, "[CloneCD]") == 0) {
            return KIND_CCD;
        }
        const SourceKind sheet = sheet_kind(text);
        if (sheet != KIND_UNKNOWN) {
            return sheet;
        }
    }
    char volume[6] = {0};
    size_t got_volume = 0;
    if (!read_at(fd, VOLUME_DESCRIPTOR, volume, sizeof volume, &got_volume, why)) {
        return KIND_UNKNOWN;
    }
    if (got_volume == sizeof volume && memcmp(volume + 1, "CD001", 5) == 0) {
        return KIND_ISO;
    }
    if (holds_raw_sectors(fd, size, why)) {
        *why = "it holds raw 2352-byte sectors and no sheet says where its tracks lie: give its cue "
               "sheet (or TOC or CCD file) instead";
        return KIND_UNKNOWN;
    }
    if (!why->empty()) {
        return KIND_UNKNOWN;
    }
    if (size % ISO_SECTOR == 0) {
        return KIND_ISO;
    }
    return KIND_UNKNOWN;
}

// The kind its extension names, for a file whose content told nothing.
SourceKind kind_by_extension(const char* path, std::string* why)
{
    static const struct {
        const char* extension;
        SourceKind kind;
    } kinds[] = {{"cue", KIND_CUE}, {"toc", KIND_TOC}, {"ccd", KIND_CCD},
                 {"chd", KIND_CHD}, {"nrg", KIND_NRG}, {"iso", KIND_ISO}};
    for (const auto& k : kinds) {
        if (has_extension(path, k.extension)) {
            return k.kind;
        }
    }
    if (has_extension(path, "mds") || has_extension(path, "mdf")) {
        *why = "MDS/MDF images are not read: convert the MDF to CUE/BIN first (for instance: mdf2iso --cue "
               "IMAGE.mdf)";
    } else if (has_extension(path, "img") || has_extension(path, "bin") || has_extension(path, "sub")) {
        *why = "not a disc image by itself: give the cue sheet or the CloneCD .ccd file that goes with it";
    } else {
        *why = "not a disc image (expected a .cue, .chd, .ccd, .toc, .nrg or .iso file)";
    }
    return KIND_UNKNOWN;
}

SourceKind kind_of_file(const char* path, int64_t size, std::string* why)
{
    int fd;
    int64_t ignored;
    if (!open_regular_file(path, &fd, &ignored, why)) {
        return KIND_UNKNOWN;
    }
    SourceKind kind = kind_by_content(fd, size, why);
    close(fd);
    if (kind == KIND_UNKNOWN && why->empty()) {
        kind = kind_by_extension(path, why);
    }
    return kind;
}

// CHD images begin with their magic, whatever their name.
bool is_chd(const char* path)
{
    char magic[8] = {0};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    const bool yes = fd >= 0 && pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) &&
                     memcmp(magic, "MComprHD", sizeof magic) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return yes;
}

}  // namespace

std::unique_ptr<DiscSource> open_disc_source(const char* path)
{
    if (path == nullptr) {
        return open_cdio_source(nullptr);
    }
    struct stat st;
    if (stat(path, &st) != 0) {
        cdrom_report("cannot open '%s': %s", path, strerror(errno));
        return nullptr;
    }
    if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) {
        return open_cdio_source(path);
    }
    if (S_ISREG(st.st_mode) && (has_extension(path, "chd") || is_chd(path))) {
        return open_chd_source(path);
    }
    std::string why;
    SourceKind kind = KIND_UNKNOWN;
    if (S_ISDIR(st.st_mode)) {
        why = strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + file_type_name(st.st_mode) + ", neither a disc image nor a device";
    } else if (st.st_size == 0) {
        why = "the file is empty";
    } else {
        kind = kind_of_file(path, st.st_size, &why);
    }
    switch (kind) {
    case KIND_CUE: return open_cue_source(path);
    case KIND_TOC: return open_toc_source(path);
    case KIND_CCD: return open_ccd_source(path);
    case KIND_CHD: return open_chd_source(path);
    case KIND_NRG: return open_cdio_source(path);
    case KIND_ISO: return open_iso_source(path);
    case KIND_UNKNOWN: break;
    }
    cdrom_report("cannot open '%s': %s", path, why.c_str());
    return nullptr;
}
