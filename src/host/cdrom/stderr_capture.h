// Keeps what a library writes to standard error while it parses, so that
// its messages reach the terminal only when they explain a failure.
#pragma once

#include <stdio.h>
#include <string>

struct StderrCapture {
    int saved_fd;  // the real standard error, -1 when nothing is captured
    FILE* file;    // where fd 2 points meanwhile
};

// Points fd 2 at a temporary file. When that cannot be done, nothing is
// captured and the library's messages simply go where they always go.
void stderr_capture_begin(StderrCapture* capture);
// Puts fd 2 back and returns what was written meanwhile.
std::string stderr_capture_end(StderrCapture* capture);
