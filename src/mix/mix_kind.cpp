// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_kind.h"

#include "mix/mix_format.h"

namespace mix {

// Turns an index entry's 16-bit kind into its constant's spelling; the strings are literals, so
// nobody frees them, and a value outside 1 to 7 gives nullptr.
const char* mix_kind_name(std::uint16_t kind)
{
    switch (kind) {
    case MIX_AUDIO_1: return "MIX_AUDIO_1";
    case MIX_AUDIO_2: return "MIX_AUDIO_2";
    case MIX_VIDEO: return "MIX_VIDEO";
    case MIX_PAD: return "MIX_PAD";
    case MIX_END: return "MIX_END";
    case MIX_NO_AUDIO_1: return "MIX_NO_AUDIO_1";
    case MIX_NO_AUDIO_2: return "MIX_NO_AUDIO_2";
    default: return nullptr;
    }
}

}  // namespace mix
