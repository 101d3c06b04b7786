#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The codec side by side with FFmpeg's MJPEG encoder and decoder, on one
# core, on real photographs: the six scikit-image ships (Debian
# python3-skimage), each made 384 x 360 and panned under a 256 x 240 window
# for N/6 frames, as one full-range 4:2:0 Y4M. Timed, alternately, RUNS
# times each, pinned to one CPU core:
#   - encoding at scale 4 (mixencode --scale=4) against ffmpeg -c:v mjpeg
#     at the -q:v whose bytes come nearest ours;
#   - encoding to a budget (mixencode --size, 6,000 bytes a frame);
#   - decoding each encoder's file to Y4M on /dev/null (mixdecode,
#     ffmpeg -threads 1), and mixdecode --threads=T.
# Reported: frames a second, the median of the runs, and the bytes a frame.
#   bench/peers.sh [--frames=N] [--runs=R] [--threads=T] [--build=DIR] [--work=DIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$ROOT/bench/common.sh"

FRAMES=1200
RUNS=5
THREADS=4
BUILD_DIR=$ROOT/build
WORK_PARENT=${TMPDIR:-/tmp}
for arg in "$@"; do
  case "$arg" in
    --frames=*) FRAMES=${arg#*=}; whole_number --frames "$FRAMES" ;;
    --runs=*) RUNS=${arg#*=}; whole_number --runs "$RUNS" ;;
    --threads=*) THREADS=${arg#*=}; whole_number --threads "$THREADS" ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --help) show_help "$0"; exit 0 ;;
    *) die "unknown option '$arg'" ;;
  esac
done
MIXENCODE=$BUILD_DIR/src/mixencode/mixencode
MIXDECODE=$BUILD_DIR/src/mixdecode/mixdecode
for p in "$MIXENCODE" "$MIXDECODE"; do
  [ -x "$p" ] || die "no program at '$p' (build mixencode and mixdecode)"
done
command -v ffmpeg >/dev/null || die "ffmpeg is needed (Debian package ffmpeg)"
PHOTOS=/usr/lib/python3/dist-packages/skimage/data
[ -d "$PHOTOS" ] || die "no photographs in $PHOTOS (Debian package python3-skimage)"
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c 1); fi

WORK=$(mktemp -d "$WORK_PARENT/peers-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
photos=(astronaut.png chelsea.png coffee.png rocket.jpg motorcycle_left.png hubble_deep_field.jpg)
each=$((FRAMES / 6))
FRAMES=$((each * 6))
inputs=()
chains=""
for i in "${!photos[@]}"; do
  inputs+=(-loop 1 -framerate 30 -i "$PHOTOS/${photos[$i]}")
  chains+="[$i:v]scale=384:360:flags=lanczos,format=yuv420p,setsar=1,crop=256:240:x='mod(n,128)':y='mod(n/2,120)',trim=end_frame=$each,setpts=PTS-STARTPTS[p$i];"
done
ffmpeg -v error "${inputs[@]}" -filter_complex "${chains}[p0][p1][p2][p3][p4][p5]concat=n=6:v=1[out]" -map "[out]" \
  -color_range pc -strict -1 -f yuv4mpegpipe movie.y4m

# seconds COMMAND...: the wall time of one run, pinned.
seconds() {
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  python3 -c "print('%.4f' % ($end - $start))"
}
fps() { python3 -c "print('%.0f' % ($FRAMES / $1))"; }
per_frame() { python3 -c "print('%.0f' % ($(stat -c %s "$1") / $FRAMES))"; }

"$MIXENCODE" --scale=4 --sound=none movie.y4m SCALE4.MIX >/dev/null 2>&1
ours=$(per_frame SCALE4.MIX)
# The MJPEG quality nearest our bytes.
best_q=2 best_gap=
for q in $(seq 2 31); do
  ffmpeg -v error -y -i movie.y4m -c:v mjpeg -q:v "$q" -threads 1 -f mjpeg q.mjpeg
  gap=$(python3 -c "print(abs($(per_frame q.mjpeg) - $ours))")
  if [ -z "$best_gap" ] || python3 -c "import sys; sys.exit(0 if $gap < $best_gap else 1)"; then
    best_q=$q best_gap=$gap
  fi
done
rm -f q.mjpeg
budget=$((FRAMES * 6000))

declare -A times
for _ in $(seq "$RUNS"); do
  times[enc_ours]+="$(seconds "$MIXENCODE" --scale=4 --sound=none movie.y4m SCALE4.MIX) "
  times[enc_ffmpeg]+="$(seconds ffmpeg -v error -y -threads 1 -i movie.y4m -c:v mjpeg -q:v "$best_q" -threads 1 -f mjpeg peer.mjpeg) "
  times[enc_budget]+="$(seconds "$MIXENCODE" --size="$budget" --sound=none movie.y4m BUDGET.MIX) "
  times[dec_ours]+="$(seconds "$MIXDECODE" SCALE4.MIX --y4m=/dev/null) "
  times[dec_ffmpeg]+="$(seconds ffmpeg -v error -threads 1 -i peer.mjpeg -f yuv4mpegpipe -strict -1 -y /dev/null) "
  times[dec_threads]+="$(seconds taskset -c 1-"$THREADS" "$MIXDECODE" SCALE4.MIX --y4m=/dev/null --threads="$THREADS") "
done
med() { printf '%s\n' ${times[$1]} | median; }
echo "$FRAMES frames of 256x240 (six photographs panned), median of $RUNS runs, one core"
printf '%-44s %6s frames/s  %6s bytes a frame\n' \
  "mixencode --scale=4" "$(fps "$(med enc_ours)")" "$ours" \
  "ffmpeg -c:v mjpeg -q:v $best_q" "$(fps "$(med enc_ffmpeg)")" "$(per_frame peer.mjpeg)" \
  "mixencode --size (6,000 a frame)" "$(fps "$(med enc_budget)")" "$(per_frame BUDGET.MIX)" \
  "mixdecode (scale 4)" "$(fps "$(med dec_ours)")" "$ours" \
  "ffmpeg mjpeg decoder, -threads 1" "$(fps "$(med dec_ffmpeg)")" "$(per_frame peer.mjpeg)" \
  "mixdecode --threads=$THREADS, $THREADS cores" "$(fps "$(med dec_threads)")" "$ours"
