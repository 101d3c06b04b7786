#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How fast mixdecode turns 256 x 240 frames into Y4M, and how much memory
# it needs.
#
#   bench/decode.sh [--frames=N] [--scale=Q] [--repeat=N] [--smoke]
#                   [--build=DIR] [--mixdecode=PATH] [--mixenc=PATH] [--tammix=PATH] [--work=DIR]
#
# tammix-mixenc writes a test movie of N frames (15 strips, quantiser scale
# Q, mono sound) as an ISO image, tammix converts it to a MIX file, and
# mixdecode decodes that to /dev/null as Y4M, pinned to one CPU core. The
# time includes mixdecode's check of the whole file. Reported: the median
# frames per second over the runs and the peak resident memory. Targets:
# at least 1,000 frames per second, at most 16 MB; the script exits 1 when
# one is missed. --smoke runs a small movie once and checks only memory.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
FRAMES=3000
SCALE=4
REPEAT=5
SMOKE=0
BUILD_DIR=$ROOT/build
MIXDECODE= MIXENC= TAMMIX=
WORK_PARENT=${TMPDIR:-/tmp}
FPS_TARGET=1000
RSS_TARGET_KB=$((16 * 1024))

# shellcheck source=common.sh
source "$ROOT/bench/common.sh"

for arg in "$@"; do
  case $arg in
    --frames=*) FRAMES=${arg#*=} ;;
    --scale=*) SCALE=${arg#*=} ;;
    --repeat=*) REPEAT=${arg#*=} ;;
    --smoke) SMOKE=1 ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --mixdecode=*) MIXDECODE=${arg#*=} ;;
    --mixenc=*) MIXENC=${arg#*=} ;;
    --tammix=*) TAMMIX=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --help)
      show_help "$0"
      exit 0 ;;
    *) die "unknown argument '$arg' (try --help)" ;;
  esac
done
for n in "$FRAMES" "$SCALE" "$REPEAT"; do
  [[ $n =~ ^[0-9]+$ ]] || die "'$n' is not a whole number"
done
if [ "$SMOKE" = 1 ]; then
  FRAMES=60
  REPEAT=1
fi
require_gnu_time
MIXDECODE=${MIXDECODE:-$BUILD_DIR/src/mixdecode/mixdecode}
MIXENC=${MIXENC:-$BUILD_DIR/tools/mixenc/tammix-mixenc}
TAMMIX=${TAMMIX:-$BUILD_DIR/src/tammix/tammix}
for p in "$MIXDECODE" "$MIXENC" "$TAMMIX"; do
  [ -x "$p" ] || die "no program at '$p' (build mixdecode, tammix-mixenc and tammix)"
done

WORK=$(mktemp -d "$WORK_PARENT/mixdecode-bench.XXXXXX")
trap 'rm -rf -- "$WORK"' EXIT
cd "$WORK"
# Thirty distinct pictures over and over: the encoder is slow, the decoder
# does the same work for a repeated picture as for a new one.
"$MIXENC" --frames="$FRAMES" --cycle=30 --scale="$SCALE" --sound=mono --audio=526 movie.iso >/dev/null
"$TAMMIX" --cdrom=movie.iso MOVIE.MIX 0 "$FRAMES" 15 3 >/dev/null
rm -f movie.iso

pin=()
if command -v taskset >/dev/null; then pin=(taskset -c 0); fi
: >fps.txt
rss=0
for i in $(seq 1 "$REPEAT"); do
  start=$(date +%s%N)
  /usr/bin/time -v -o time.txt "${pin[@]}" "$MIXDECODE" MOVIE.MIX --y4m=/dev/null
  end=$(date +%s%N)
  awk -v f="$FRAMES" -v ns=$((end - start)) 'BEGIN { printf "%.0f\n", f / (ns / 1e9) }' >>fps.txt
  r=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
  if (( r > rss )); then rss=$r; fi
done
median=$(sort -n fps.txt | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "mixdecode: $FRAMES frames of 256x240 at scale $SCALE to Y4M: median $median frames/s" \
  "over $REPEAT run(s), peak memory $((rss / 1024)) MB"
failed=0
if [ "$SMOKE" = 0 ]; then
  if (( median >= FPS_TARGET )); then echo "  >= $FPS_TARGET frames/s: met"; else echo "  >= $FPS_TARGET frames/s: MISSED"; failed=1; fi
fi
if (( rss <= RSS_TARGET_KB )); then echo "  <= 16 MB: met"; else echo "  <= 16 MB: MISSED"; failed=1; fi
exit "$failed"
