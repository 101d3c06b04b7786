// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_input.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "temp_folder.h"

namespace {

uint32_t le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put_le(std::vector<uint8_t>* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

bool write_all(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SheetInput decode_sheet_input(const uint8_t* data, size_t size)
{
    SheetInput input;
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t text_end = nul != nullptr ? static_cast<size_t>(nul - data) : size;
    input.text.assign(reinterpret_cast<const char*>(data), text_end);
    size_t at = text_end + 1;
    while (at + 6 <= size) {
        FakedFile file;
        file.size = le32(data + at);
        const size_t length = std::min<size_t>(data[at + 4] | data[at + 5] << 8, size - (at + 6));
        file.pattern.assign(data + at + 6, data + at + 6 + length);
        input.files.push_back(file);
        at += 6 + length;
    }
    return input;
}

std::vector<uint8_t> encode_sheet_input(const SheetInput& input)
{
    std::vector<uint8_t> out(input.text.begin(), input.text.end());
    out.push_back(0);
    for (const FakedFile& file : input.files) {
        const size_t length = std::min<size_t>(file.pattern.size(), 0xFFFF);
        put_le(&out, file.size, 4);
        put_le(&out, static_cast<uint32_t>(length), 2);
        out.insert(out.end(), file.pattern.begin(), file.pattern.begin() + length);
    }
    return out;
}

const std::string& fuzz_folder()
{
    // Kept to the end of the process, then removed with what it holds.
    static std::unique_ptr<TempFolder> folder(new TempFolder);
    return folder->path();
}

void clear_fuzz_folder()
{
    for (const std::string& name : list_folder(fuzz_folder())) {
        unlink((fuzz_folder() + "/" + name).c_str());
    }
}

void write_faked_file(const std::string& name, const FakedFile& file)
{
    if (file.size == FAKED_ABSENT) {
        return;
    }
    const std::string path = fuzz_folder() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok && !file.pattern.empty() && file.size > 0) {
        const size_t written = std::min<size_t>(file.size, FAKED_WRITTEN_MAX);
        // The pattern, then ever longer copies of what is already there.
        std::vector<uint8_t> bytes(written);
        size_t have = std::min(written, file.pattern.size());
        memcpy(bytes.data(), file.pattern.data(), have);
        while (have < written) {
            const size_t more = std::min(have, written - have);
            memcpy(bytes.data() + have, bytes.data(), more);
            have += more;
        }
        ok = write_all(fd, bytes.data(), bytes.size());
    }
    ok = ok && ftruncate(fd, static_cast<off_t>(file.size)) == 0;
    if (fd < 0 || close(fd) != 0 || !ok) {
        perror(path.c_str());
        abort();
    }
}

std::string write_fuzz_file(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = fuzz_folder() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !write_all(fd, data, size) || close(fd) != 0) {
        perror(path.c_str());
        abort();
    }
    return path;
}

std::string write_fuzz_text(const std::string& name, const std::string& text)
{
    return write_fuzz_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int open_fuzz_file(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = write_fuzz_file(name, data, size);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror(path.c_str());
        abort();
    }
    return fd;
}

bool plain_file_name(const std::string& name)
{
    return !name.empty() && name.size() <= 200 && name.find('/') == std::string::npos && name != "." && name != "..";
}
