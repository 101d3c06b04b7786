// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/video_libraries.h"

#include <dlfcn.h>

namespace {

#define SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)

const char* const SONAMES[] = {
    SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),     SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),   SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};

VideoLibraries loaded;
bool tried = false;
std::string failed;

bool load(std::string& why)
{
    void* handles[sizeof SONAMES / sizeof SONAMES[0]];
    for (size_t i = 0; i < sizeof SONAMES / sizeof SONAMES[0]; i++) {
        handles[i] = dlopen(SONAMES[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            why = std::string("cannot load FFmpeg's libraries: ") + dlerror();
            return false;
        }
    }
    // Each name from whichever library holds it.
    const auto find = [&](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* found = dlsym(handle, name))
                return found;
        }
        return nullptr;
    };
#define VIDEO_LIBRARY_FIND(name)                                                                                       \
    loaded.name = reinterpret_cast<decltype(&::name)>(find(#name));                                                    \
    if (!loaded.name) {                                                                                                \
        why = "FFmpeg's libraries lack " #name ", which the video file needs";                                         \
        return false;                                                                                                  \
    }
    VIDEO_LIBRARY_CALLS(VIDEO_LIBRARY_FIND)
#undef VIDEO_LIBRARY_FIND
    return true;
}

}  // namespace

const VideoLibraries* video_libraries_load(std::string& why)
{
    if (!tried) {
        tried = true;
        if (!load(failed))
            loaded = VideoLibraries();
    }
    if (!failed.empty()) {
        why = failed;
        return nullptr;
    }
    return &loaded;
}
