// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/movie_sheet.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "codec/strip_decoder.h"
#include "mix/mix_file.h"
#include "sheet/colour.h"
#include "sheet/contact_sheet.h"
#include "sheet/png_writer.h"
#include "sheet/sheet_title.h"

namespace {

constexpr size_t LARGEST_PIECE = 65535;

}  // namespace

bool movie_sheet_write(const std::string& mix_path, const std::string& png_path, const std::string& first_line,
                       MovieSheetFacts& facts, std::string& why)
{
    MixFile file;
    if (!mix_file_open(file, mix_path, why))
        return false;
    facts = MovieSheetFacts();
    facts.frames = file.report.frames;
    facts.fps = file.report.fps;
    facts.sound_mode = file.report.sound_mode;
    const int strips = file.report.rainbow_blocks;
    bool ok = true;
    if (facts.frames == 0 || strips == 0) {
        why = mix_path + ": no picture to draw";
        ok = false;
    }
    ContactSheet sheet;
    Picture picture;
    RainbowState state;
    std::vector<uint8_t> chunk(LARGEST_PIECE), rgb;
    if (ok) {
        picture_resize(picture, strips);
        sheet_start(sheet, 1, static_cast<uint32_t>(facts.frames), picture.height, facts.fps,
                    sheet_title(first_line, facts.frames, facts.fps, facts.sound_mode));
    }
    MixFrame frame;
    for (uint32_t number = 1; ok && number <= facts.frames; number++) {
        // Every frame is decoded: the quantiser tables carry over.
        errno = 0;
        if (!mix_pieces_next(file.pieces, frame) ||
            !mix_pieces_read(file.pieces, frame.video_offset, frame.video_size, chunk.data())) {
            why = mix_path + ": cannot read frame " + std::to_string(number) + ": " +
                  (errno ? strerror(errno) : "the file ends");
            ok = false;
            break;
        }
        // Stereo pieces are one chunk's halves; mixdecode plays the shorter.
        facts.sound_bytes +=
            mix_file_stereo(file) ? std::min(frame.sound_size[0], frame.sound_size[1]) : frame.sound_size[0];
        const FrameResult result = decode_frame(state, chunk.data(), frame.video_size, picture);
        facts.damaged_frames += result.damaged_strips > 0 || result.extra_strips;
        if (sheet_wants(sheet, number)) {
            picture_to_rgb(picture, rgb);
            sheet_add(sheet, number, rgb, picture.height);
        }
    }
    mix_file_close(file);
    if (ok && !png_write_rgb(png_path, sheet.rgb.data(), sheet.width, sheet.height, why)) {
        why = png_path + ": cannot write: " + why;
        ok = false;
    }
    return ok;
}
