// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the index entry kinds, as mixinfo reports them.
#pragma once

#include <cstdint>

namespace mix {

// The kind's name ("MIX_VIDEO"), or nullptr for a kind that does not exist.
const char* mix_kind_name(std::uint16_t kind);

}  // namespace mix
