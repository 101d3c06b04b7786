// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs of a decoding run (Y4M, WAV, the video file, PNG frames, the
// contact sheet)
// behind one table of functions: each kind is opened once it knows the
// movie, is handed every picture shown and every piece of sound in order,
// and is finished, or discarded when the run fails. Adding an output is
// one kind and one line in decode_outputs().
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "codec/picture.h"
#include "mixdecode/options.h"
#include "mixdecode/output_file.h"
#include "mixdecode/video_file.h"
#include "sheet/contact_sheet.h"

// What the outputs need to know of the movie before its first frame.
struct MovieShape {
    int height = 0;     // lines of every picture
    unsigned fps = 0;   // the run's frame rate (the header's or --fps)
    uint32_t rate = 0;  // sound sample rate, Hz (0: none)
    unsigned channels = 1;
    uint64_t sound_frames = 0;     // sample frames of the frames shown
    uint32_t first = 1, last = 0;  // the frames shown, inclusive
    std::string title;             // the contact sheet's
};

// A picture shown, with its RGB form made once for every output that asks.
struct ShownPicture {
    uint32_t number = 0;
    const Picture* picture = nullptr;
    std::vector<uint8_t>* rgb = nullptr;
    bool rgb_made = false;
};
const std::vector<uint8_t>& shown_rgb(ShownPicture& shown);

struct DecodeOutput;

// One kind of output. Every function but discard answers false with the
// one line that says why in *line; a null picture or sound takes none.
struct OutputKind {
    bool (*open)(DecodeOutput& out, const MovieShape& movie, std::string* line);
    bool (*picture)(DecodeOutput& out, ShownPicture& shown, std::string* line);
    // `values` samples, interleaved when stereo.
    bool (*sound)(DecodeOutput& out, const int16_t* samples, size_t values, std::string* line);
    bool (*finish)(DecodeOutput& out, std::string* line);
    // Leaves nothing cut short under the output's name.
    void (*discard)(DecodeOutput& out);
};

struct DecodeOutput {
    const OutputKind* kind = nullptr;
    std::string name;  // file or folder, as given
    OutputFile file;   // the kinds that stream into one file
    VideoFile video;   // pictures and sound in one file, through FFmpeg's libraries
    unsigned channels = 1;
    ContactSheet sheet;
    bool sheet_started = false;
};

extern const OutputKind Y4M_OUTPUT;
extern const OutputKind WAV_OUTPUT;
extern const OutputKind VIDEO_OUTPUT;
extern const OutputKind PNG_FRAMES_OUTPUT;
extern const OutputKind CONTACT_SHEET_OUTPUT;

// The outputs the options ask for, in the order they are handed each
// frame and finished: the contact sheet last, so that when only it fails
// the others are whole.
std::vector<DecodeOutput> decode_outputs(const Options& o);
