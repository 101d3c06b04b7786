#include "host/cdrom/stderr_capture.h"

#include <errno.h>
#include <unistd.h>

void stderr_capture_begin(StderrCapture* capture)
{
    capture->saved_fd = -1;
    capture->file = tmpfile();
    if (capture->file == nullptr)
        return;
    fflush(stderr);
    capture->saved_fd = dup(STDERR_FILENO);
    if (capture->saved_fd < 0 || dup2(fileno(capture->file), STDERR_FILENO) < 0) {
        if (capture->saved_fd >= 0)
            close(capture->saved_fd);
        capture->saved_fd = -1;
        fclose(capture->file);
        capture->file = nullptr;
    }
}

std::string stderr_capture_end(StderrCapture* capture)
{
    std::string text;
    if (capture->saved_fd < 0)
        return text;
    fflush(stderr);
    while (dup2(capture->saved_fd, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(capture->saved_fd);
    capture->saved_fd = -1;
    rewind(capture->file);
    char block[512];
    size_t n;
    while ((n = fread(block, 1, sizeof block, capture->file)) > 0)
        text.append(block, n);
    fclose(capture->file);
    capture->file = nullptr;
    return text;
}
