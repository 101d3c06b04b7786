// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders' fuzz corpus replayed in every build.
//   codec_corpus_replay FOLDER...
#include "chunk_check.h"
#include "corpus_replay.h"

int main(int argc, char** argv)
{
    return replay_corpus(argc, argv, check_chunk);
}
