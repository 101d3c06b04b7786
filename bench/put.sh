#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck disable=SC2015  # "test && test || die": die unless both hold
# How fast mixput writes a movie back into a copy of its disc, set against
# cp copying the same image.
#
#   bench/put.sh [--size=MB] [--frames=N] [--small-image=MB] [--repeat=N]
#                [--build=DIR] [--mixput=PATH] [--before=PATH] [--work=DIR]
#
# Two cases, each a CUE/BIN made by tammix-mkdisc (audio track, MODE1/2352
# data track, audio track) and its movie converted by tammix:
#   whole: a stereo movie of --size MB (default 350) in --frames frames
#          (default 16,000), which fills nearly all of the image, put back
#          whole: every sector of its place sealed anew;
#   small: a 48-frame movie in a data track of --small-image MB (default
#          700) of filler, nearly every sector copied untouched.
# For each, mixput (writing OUT.cue and OUT.bin) and `cp IMAGE.bin COPY.bin`
# alternate --repeat times (default 9) after a warm-up run of each, so that
# both meet the same page cache; what each wrote is synced before the next
# run and not timed. With --before=PATH, an earlier mixput runs in the same
# rounds too, the three in turn, for its figures beside today's. Reported:
# each run's wall times and ratios to cp, and the medians. The copy mixput writes must be the image byte for byte
# (the movie put back is the one converted from it). MB = 2^20 bytes. It
# needs about three times the image free under $TMPDIR and deletes what it
# made when it ends.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MB=350
FRAMES=16000
SMALL_MB=700
REPEAT=9
BUILD_DIR=$ROOT/build
MIXPUT=
BEFORE=
TAMMIX=
MKDISC=
WORK_PARENT=${TMPDIR:-/tmp}
AUDIO=2104  # stereo audio chunk bytes per frame

# shellcheck source=common.sh
source "$ROOT/bench/common.sh"

for arg in "$@"; do
  case $arg in
    --size=*) SIZE_MB=${arg#*=}; whole_number --size "$SIZE_MB" ;;
    --frames=*) FRAMES=${arg#*=}; whole_number --frames "$FRAMES" ;;
    --small-image=*) SMALL_MB=${arg#*=}; whole_number --small-image "$SMALL_MB" ;;
    --repeat=*) REPEAT=${arg#*=}; whole_number --repeat "$REPEAT" ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --mixput=*) MIXPUT=${arg#*=} ;;
    --before=*) BEFORE=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --help)
      show_help "$0"
      exit 0 ;;
    *) die "unknown argument '$arg' (try --help)" ;;
  esac
done
[ "$REPEAT" -ge 1 ] || die "--repeat must be 1 or more"

video_range "$SIZE_MB" "$FRAMES" "$AUDIO"
tammix_and_mkdisc "$BUILD_DIR"
if [ -z "$MIXPUT" ]; then
  build_programs "$BUILD_DIR" mixput
  MIXPUT=$BUILD_DIR/src/mixput/mixput
fi
[ -x "$MIXPUT" ] || die "no mixput program at '$MIXPUT'"
MIXPUT=$(realpath "$MIXPUT")
if [ -n "$BEFORE" ]; then
  [ -x "$BEFORE" ] || die "no mixput program at '$BEFORE'"
  BEFORE=$(realpath "$BEFORE")
fi

[ -d "$WORK_PARENT" ] || die "no folder '$WORK_PARENT' for the work files"
WORK=$(realpath "$(mktemp -d "$WORK_PARENT/tammix-put.XXXXXX")")
trap 'rm -rf -- "$WORK"' EXIT
cd "$WORK"

# Makes disc NAME.cue/.bin with one movie and converts it into NAME.MIX;
# sets BLOCK.
make_case() {
  local name=$1 frames=$2 line
  shift 2
  line=$("$MKDISC" --format=cue --lead-audio=300 --tail-audio=300 "$@" "$name")
  [[ $line =~ ^block=([0-9]+)\ frames=([0-9]+)$ ]] || die "tammix-mkdisc printed '$line'"
  BLOCK=${BASH_REMATCH[1]}
  "$TAMMIX" --cdrom="$name.cue" "$name.MIX" "$BLOCK" "$frames" 7 11 >tammix.out 2>&1 ||
    { cat tammix.out >&2; die "tammix could not convert the movie of $name"; }
}

# Runs a command, its output kept; sets WALL (seconds).
timed() {
  local start end
  start=$(date +%s%N)
  "$@" >run.out 2>run.err || { cat run.out run.err >&2; die "'$*' failed"; }
  end=$(date +%s%N)
  WALL=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')
}

# run_mixput NAME [PROGRAM]: PROGRAM (default the mixput measured) puts
# NAME's movie back; its copy must be the image.
run_mixput() {
  rm -f OUT.cue OUT.bin
  sync
  timed "${2:-$MIXPUT}" --cdrom="$1.cue" OUT.cue "$BLOCK=$1.MIX"
  cmp -s OUT.bin "$1.bin" || die "mixput's copy of $1 is not the image"
}

run_cp() {
  rm -f COPY.bin
  sync
  timed cp "$1.bin" COPY.bin
}

ratio() { awk -v m="$1" -v c="$2" 'BEGIN { printf "%.3f", m / c }'; }

# bench_case NAME: the alternating runs; prints each and the medians.
bench_case() {
  local name=$1 i which order m_wall c_wall b_wall
  local -a programs=(mixput cp)
  [ -z "$BEFORE" ] || programs=(mixput before cp)
  run_mixput "$name"
  [ -z "$BEFORE" ] || run_mixput "$name" "$BEFORE"
  run_cp "$name"
  : >mixput.txt
  : >before.txt
  : >cp.txt
  : >ratios.txt
  : >before-ratios.txt
  if [ -z "$BEFORE" ]; then
    printf '%-4s %10s %10s %7s\n' run "mixput s" "cp s" ratio
  else
    printf '%-4s %10s %10s %10s %7s %7s\n' run "mixput s" "before s" "cp s" ratio "before"
  fi
  for i in $(seq 1 "$REPEAT"); do
    # Each program in turn goes first.
    order=("${programs[@]:$(( i % ${#programs[@]} ))}" "${programs[@]:0:$(( i % ${#programs[@]} ))}")
    for which in "${order[@]}"; do
      case $which in
        mixput) run_mixput "$name"; m_wall=$WALL; echo "$WALL" >>mixput.txt ;;
        before) run_mixput "$name" "$BEFORE"; b_wall=$WALL; echo "$WALL" >>before.txt ;;
        cp) run_cp "$name"; c_wall=$WALL; echo "$WALL" >>cp.txt ;;
      esac
    done
    ratio "$m_wall" "$c_wall" >>ratios.txt
    echo >>ratios.txt
    if [ -z "$BEFORE" ]; then
      printf '%-4s %10s %10s %7s\n' "$i" "$m_wall" "$c_wall" "$(tail -n 1 ratios.txt)"
    else
      ratio "$b_wall" "$c_wall" >>before-ratios.txt
      echo >>before-ratios.txt
      printf '%-4s %10s %10s %10s %7s %7s\n' "$i" "$m_wall" "$b_wall" "$c_wall" "$(tail -n 1 ratios.txt)" \
        "$(tail -n 1 before-ratios.txt)"
    fi
  done
  echo "median: mixput $(median <mixput.txt) s, cp $(median <cp.txt) s, ratio $(median <ratios.txt)" \
    "($REPEAT runs)"
  [ -z "$BEFORE" ] ||
    echo "median: before $(median <before.txt) s, ratio $(median <before-ratios.txt) ($REPEAT runs)"
  rm -f OUT.cue OUT.bin COPY.bin "$name.bin" "$name.cue" "$name.MIX"
}

echo "mixput benchmark: $MIXPUT${BEFORE:+, before: $BEFORE}"
make_case whole "$FRAMES" --movie="frames=$FRAMES,video=$VIDEO_MIN-$VIDEO_MAX,audio=$AUDIO,stereo,seed=6"
echo "whole: a $(mb "$(stat -c %s whole.MIX)") MB MIX file put back whole into a" \
  "$(mb "$(stat -c %s whole.bin)") MB CUE/BIN, block $BLOCK"
bench_case whole

make_case small 48 --movie="frames=48,video=8000-12000,audio=$AUDIO,stereo,seed=7" \
  --data-sectors=$(( SMALL_MB * 1048576 / 2352 ))
echo "small: a 48-frame movie put back into a $(mb "$(stat -c %s small.bin)") MB CUE/BIN, block $BLOCK"
bench_case small
