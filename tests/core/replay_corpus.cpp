// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's fuzz corpus replayed in every build.
//   convert_corpus_replay FOLDER...
#include "convert_check.h"
#include "corpus_replay.h"

static std::string check_input(const uint8_t* data, size_t size)
{
    return check_conversion(decode_case(data, size));
}

int main(int argc, char** argv)
{
    return replay_corpus(argc, argv, check_input);
}
