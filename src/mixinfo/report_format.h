// SPDX-License-Identifier: GPL-3.0-or-later
// The two forms of mixinfo's report: lines for a person, one JSON object for
// a program. Both say the same; the JSON holds the broken rules as its
// "errors", while the program prints them on standard error after the lines.
#pragma once

#include <cstdint>
#include <string>

#include "mix/mix_report.h"

namespace mixinfo {

// The pictures' length, frames / fps, as format_seconds gives it: in seconds
// with two decimals, rounded half up ("0.13");
// empty when fps is 0.
std::string format_duration(std::uint64_t frames, std::uint8_t fps);

std::string format_report_text(const mix::MixReport& report);
std::string format_report_json(const mix::MixReport& report);

}  // namespace mixinfo
