// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes at all go through the reader and both report
// forms without a crash or a sanitizer report.

#include <cstddef>
#include <cstdint>

#include "mix/mix_reader.h"
#include "mixinfo/report_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mix::MemorySource source(data, size);
    const mix::MixReadResult result = mix::mix_read(source);
    if (!result.read_ok)
        __builtin_trap();  // memory never fails to read
    const mix::MixReport& report = result.report;
    if (report.file_bytes != size)
        __builtin_trap();
    const std::string text = mixinfo::format_report_text(report);
    const std::string json = mixinfo::format_report_json(report);
    if (text.empty() || json.empty())
        __builtin_trap();
    return 0;
}
