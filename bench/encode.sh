#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How fast mixencode encodes 256 x 240 pictures: a moving test picture with
# grain (ffmpeg's testsrc2 and noise filters) as full-range Y4M, encoded at
# one fixed scale (each picture read and encoded once), then to a budget
# (every strip measured in the first pass, encoded in the second), on one
# thread and on THREADS. Reported: frames a second of the whole run, the median of
# RUNS runs.
#   bench/encode.sh [--smoke] [--frames=N] [--threads=T] [--runs=R] [--build=DIR] [--mixencode=PATH] [--work=DIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$ROOT/bench/common.sh"

FRAMES=1800
THREADS=8
RUNS=3
BUILD_DIR=$ROOT/build
WORK_PARENT=${TMPDIR:-/tmp}
for arg in "$@"; do
  case "$arg" in
    --smoke) FRAMES=60; RUNS=1; THREADS=2 ;;
    --frames=*) FRAMES=${arg#*=}; whole_number --frames "$FRAMES" ;;
    --threads=*) THREADS=${arg#*=}; whole_number --threads "$THREADS" ;;
    --runs=*) RUNS=${arg#*=}; whole_number --runs "$RUNS" ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --mixencode=*) MIXENCODE=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --help) show_help "$0"; exit 0 ;;
    *) die "unknown option '$arg'" ;;
  esac
done
MIXENCODE=${MIXENCODE:-$BUILD_DIR/src/mixencode/mixencode}
[ -x "$MIXENCODE" ] || die "no program at '$MIXENCODE' (build mixencode)"
command -v ffmpeg >/dev/null || die "ffmpeg is needed (Debian package ffmpeg)"
WORK=$(mktemp -d "$WORK_PARENT/mixencode-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
ffmpeg -v error -f lavfi -i "testsrc2=s=256x240:r=30,noise=alls=12:allf=t" -frames:v "$FRAMES" \
  -pix_fmt yuv420p -color_range pc -strict -1 -f yuv4mpegpipe movie.y4m
budget=$((FRAMES * 6000))

# rate LABEL OPTIONS...: the median frames a second of RUNS runs.
rate() {
  local label=$1
  shift
  local rates=()
  for _ in $(seq "$RUNS"); do
    local start end
    start=$(date +%s.%N)
    "$MIXENCODE" "$@" --sound=none movie.y4m OUT.MIX >/dev/null
    end=$(date +%s.%N)
    rates+=("$(python3 -c "print('%.0f' % ($FRAMES / ($end - $start)))")")
  done
  local median
  median=$(printf '%s\n' "${rates[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p")
  printf '%-40s %6s frames/s\n' "$label" "$median"
}

echo "mixencode: $FRAMES frames of 256x240"
rate "--scale=4, 1 thread" --scale=4
rate "--scale=4, $THREADS threads" --scale=4 --threads="$THREADS"
rate "--size=$budget, 1 thread" --size="$budget"
rate "--size=$budget, $THREADS threads" --size="$budget" --threads="$THREADS"
