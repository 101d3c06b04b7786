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
#
#   bench/decode.sh --photos [--frames=N] [--scale=Q] [--repeat=N] [--before=PATH]
#                   [--build=DIR] [--mixdecode=PATH] [--mixencode=PATH] [--work=DIR]
#
# Side by side with FFmpeg's MJPEG decoder instead: the six photographs
# scikit-image ships (Debian python3-skimage), each made 384 x 360 and
# panned under a 256 x 240 window for N/6 frames (N 1200 unless given),
# encoded by mixencode at scale Q and by ffmpeg's MJPEG encoder at the
# -q:v whose bytes come nearest; each file decoded to Y4M on /dev/null on
# one core, mixdecode and ffmpeg -threads 1 (and the mixdecode of
# --before, the same file), one after the other, N runs each (11 unless
# given). Reported: the median frames per second and mixdecode's time
# over ffmpeg's, the median of the runs' ratios; the Y4M of both
# mixdecode programs must be the same byte for byte. Target: a ratio of
# 1.00 or less; the script exits 1 when it is missed.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
FRAMES=3000
SCALE=4
REPEAT=5
SMOKE=0
PHOTOS=0
BEFORE=
FRAMES_GIVEN=0 REPEAT_GIVEN=0
BUILD_DIR=$ROOT/build
MIXDECODE= MIXENC= TAMMIX= MIXENCODE=
WORK_PARENT=${TMPDIR:-/tmp}
FPS_TARGET=1000
RSS_TARGET_KB=$((16 * 1024))

# shellcheck source=common.sh
source "$ROOT/bench/common.sh"

for arg in "$@"; do
  case $arg in
    --frames=*) FRAMES=${arg#*=} FRAMES_GIVEN=1 ;;
    --scale=*) SCALE=${arg#*=} ;;
    --repeat=*) REPEAT=${arg#*=} REPEAT_GIVEN=1 ;;
    --smoke) SMOKE=1 ;;
    --photos) PHOTOS=1 ;;
    --before=*) BEFORE=${arg#*=} ;;
    --mixencode=*) MIXENCODE=${arg#*=} ;;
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
if [ "$PHOTOS" = 1 ]; then
  [ "$FRAMES_GIVEN" = 1 ] || FRAMES=1200
  [ "$REPEAT_GIVEN" = 1 ] || REPEAT=11
  MIXDECODE=${MIXDECODE:-$BUILD_DIR/src/mixdecode/mixdecode}
  MIXENCODE=${MIXENCODE:-$BUILD_DIR/src/mixencode/mixencode}
  for p in "$MIXDECODE" "$MIXENCODE" ${BEFORE:+"$BEFORE"}; do
    [ -x "$p" ] || die "no program at '$p' (build mixdecode and mixencode)"
  done
  command -v ffmpeg >/dev/null || die "ffmpeg is needed (Debian package ffmpeg)"
  SKIMAGE=/usr/lib/python3/dist-packages/skimage/data
  [ -d "$SKIMAGE" ] || die "no photographs in $SKIMAGE (Debian package python3-skimage)"
  WORK=$(mktemp -d "$WORK_PARENT/mixdecode-bench.XXXXXX")
  trap 'rm -rf -- "$WORK"' EXIT
  cd "$WORK"
  photos=(astronaut.png chelsea.png coffee.png rocket.jpg motorcycle_left.png hubble_deep_field.jpg)
  each=$((FRAMES / 6))
  FRAMES=$((each * 6))
  (( each > 0 )) || die "--frames must be 6 or more"
  inputs=() chains=""
  for i in "${!photos[@]}"; do
    inputs+=(-loop 1 -framerate 30 -i "$SKIMAGE/${photos[$i]}")
    chains+="[$i:v]scale=384:360:flags=lanczos,format=yuv420p,setsar=1,crop=256:240:x='mod(n,128)':y='mod(n/2,120)',trim=end_frame=$each,setpts=PTS-STARTPTS[p$i];"
  done
  ffmpeg -v error "${inputs[@]}" -filter_complex "${chains}[p0][p1][p2][p3][p4][p5]concat=n=6:v=1[out]" \
    -map "[out]" -color_range pc -strict -1 -f yuv4mpegpipe movie.y4m
  "$MIXENCODE" --scale="$SCALE" --sound=none movie.y4m MOVIE.MIX >/dev/null
  per_frame() { echo $(( $(stat -c %s "$1") / FRAMES )); }
  ours=$(per_frame MOVIE.MIX)
  best_q=2 best_gap=-1
  for q in $(seq 2 31); do
    ffmpeg -v error -y -i movie.y4m -c:v mjpeg -q:v "$q" -threads 1 -f mjpeg q.mjpeg
    gap=$(( $(per_frame q.mjpeg) - ours ))
    gap=${gap#-}
    if (( best_gap < 0 || gap < best_gap )); then best_q=$q best_gap=$gap; fi
  done
  ffmpeg -v error -y -i movie.y4m -c:v mjpeg -q:v "$best_q" -threads 1 -f mjpeg peer.mjpeg
  rm -f movie.y4m q.mjpeg
  if [ -n "$BEFORE" ]; then
    cmp -s <("$MIXDECODE" MOVIE.MIX --y4m=-) <("$BEFORE" MOVIE.MIX --y4m=-) ||
      die "$BEFORE and $MIXDECODE decode MOVIE.MIX differently"
  fi
  pin=()
  if command -v taskset >/dev/null; then pin=(taskset -c 0); fi
  # seconds COMMAND...: the wall time of one run, pinned.
  seconds() {
    local start end
    start=$(date +%s%N)
    "${pin[@]}" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $((end - start))
  }
  : >ours.txt; : >peer.txt; : >before.txt; : >ratio.txt
  for _ in $(seq 1 "$REPEAT"); do
    a=$(seconds "$MIXDECODE" MOVIE.MIX --y4m=/dev/null)
    b=$(seconds ffmpeg -v error -threads 1 -i peer.mjpeg -f yuv4mpegpipe -strict -1 -y /dev/null)
    echo "$a" >>ours.txt
    echo "$b" >>peer.txt
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", a / b }' >>ratio.txt
    if [ -n "$BEFORE" ]; then seconds "$BEFORE" MOVIE.MIX --y4m=/dev/null >>before.txt; fi
  done
  median_of() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  fps_of() { awk -v f="$FRAMES" -v ns="$(median_of "$1")" 'BEGIN { printf "%.0f", f / (ns / 1e9) }'; }
  ratio=$(median_of ratio.txt)
  echo "$FRAMES frames of 256x240 (six photographs panned), median of $REPEAT runs each, one core:"
  echo "  mixdecode (scale $SCALE, $ours bytes a frame): $(fps_of ours.txt) frames/s"
  echo "  ffmpeg MJPEG decoder (-q:v $best_q, $(per_frame peer.mjpeg) bytes a frame): $(fps_of peer.txt) frames/s"
  if [ -n "$BEFORE" ]; then echo "  $BEFORE (the same file, the same Y4M): $(fps_of before.txt) frames/s"; fi
  echo "  mixdecode's time / ffmpeg's: median $ratio (runs: $(sort -g ratio.txt | paste -sd ' '))"
  if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.0) }'; then echo "  <= 1.00: met"; else echo "  <= 1.00: MISSED"; exit 1; fi
  exit 0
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
