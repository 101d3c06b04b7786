#include "host/cdrom/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

bool open_regular_file(const std::string& path, int* fd, int64_t* size, std::string* why)
{
    *fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (*fd < 0) {
        *why = strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(*fd, &st) != 0) {
        *why = strerror(errno);
        close(*fd);
        *fd = -1;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // A directory opens for reading; only its reads would fail.
        *why = S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file";
        close(*fd);
        *fd = -1;
        return false;
    }
    *size = st.st_size;
    return true;
}
