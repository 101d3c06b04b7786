#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With the programs built in build/: makes the sample disc (a mixed-mode
# CUE/BIN: an audio track, then a data track holding a movie of RAINBOW
# pictures and ADPCM sound, a moving test card and a tone written by the
# test encoder), converts its movie to sample/SAMPLE.MIX and draws the
# movie's contact sheet, sample/SAMPLE.png. The last step of demo.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p sample
read -r block frames < <(build/tools/mkdisc/tammix-mkdisc --format=cue \
  --movie=frames=300,content=testcard sample/disc | sed -n 's/^block=\([0-9]*\) frames=\([0-9]*\)$/\1 \2/p')
echo "Sample disc: sample/disc.cue, movie at block $block, $frames frames"
echo "\$ tammix --cdrom=disc.cue SAMPLE.MIX $block $frames 15"
cd sample
../build/src/tammix/tammix --cdrom=disc.cue SAMPLE.MIX "$block" "$frames" 15
echo "Written: sample/SAMPLE.MIX ($(stat -c %s SAMPLE.MIX) bytes)"
echo "\$ mixdecode SAMPLE.MIX --sheet=SAMPLE.png"
../build/src/mixdecode/mixdecode SAMPLE.MIX --sheet=SAMPLE.png
echo "Contact sheet of the movie: sample/SAMPLE.png"
