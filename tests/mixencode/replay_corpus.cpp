// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder input's fuzz corpus replayed in every build.
//   mixencode_corpus_replay FOLDER...
#include "corpus_replay.h"
#include "input_check.h"

int main(int argc, char** argv)
{
    return replay_corpus(argc, argv, check_input);
}
