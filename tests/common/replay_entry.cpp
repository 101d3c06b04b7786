// SPDX-License-Identifier: GPL-3.0-or-later
// A target's corpus replayed in every build:
//   <target>_corpus_replay FOLDER...
#include "corpus_replay.h"
#include "fuzz_check.h"

int main(int argc, char** argv)
{
    return replay_corpus(argc, argv, fuzz_check);
}
