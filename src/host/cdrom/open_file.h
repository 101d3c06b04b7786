// Opening the files an image is made of.
#pragma once

#include <stdint.h>
#include <string>

// Opens a regular file for reading and tells its size. False, with the
// reason in *why and *fd at -1, when it cannot be opened or is no
// regular file.
bool open_regular_file(const std::string& path, int* fd, int64_t* size, std::string* why);
