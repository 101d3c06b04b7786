#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck disable=SC2015  # "test && test || die": die unless both hold
# How fast tammix converts a large movie, set against the time standard
# tools take to move the same bytes, and how much memory it needs.
#
#   bench/run.sh [--size=MB] [--frames=N] [--repeat=N] [--smoke] [--dd-bs=SIZE]
#                [--build=DIR] [--tammix=PATH] [--mkdisc=PATH] [--work=DIR] [--memory-target=MB]
#                [--before=PATH]
#
# It makes a mixed-mode CUE/BIN (audio track, MODE1/2352 data track holding
# one stereo movie, audio track) with tammix-mkdisc and converts the movie
# with tammix. The baseline moves the same bytes as the conversion does:
# dd reads the stream's size from the image and writes a file, a second dd
# reads that file and writes another, and the first file is deleted, as
# tammix deletes its temporary files. dd moves blocks of 1 MB by default
# (--dd-bs), as one would copy a large file by hand; earlier figures used
# 256 KB. The two alternate, after a warm-up pass of
# each, so that both meet the same page cache; nothing is synced inside a
# timed run, so the figures are those of moving bytes through the page
# cache, the case where the program's own work weighs most.
#
# Reported: the median of the ratios tammix time / baseline time, the CPU
# time (user + system) per MB of stream, and tammix's peak resident memory,
# for the large movie and for 32,766 frames of small chunks. MB = 2^20
# bytes. Targets: ratio <= 1.10 over at least 9 pairs, peak memory <= 16
# MB; the script exits 1 when one is missed. --smoke makes a small movie, runs each once and
# checks everything but the times. --before=PATH times another tammix (an
# earlier build) in the same rounds, and reports its medians beside them.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MB=
FRAMES=
REPEAT=9
SMOKE=0
BUILD_DIR=$ROOT/build
TAMMIX=
MKDISC=
WORK_PARENT=${TMPDIR:-/tmp}
DD_BS=1M
BEFORE=

RATIO_TARGET=1.10
RSS_TARGET_MB=16
AUDIO=2104           # stereo audio chunk bytes per frame
SMALL_FRAMES=32766   # the most frames a run takes

# shellcheck source=common.sh
source "$ROOT/bench/common.sh"

for arg in "$@"; do
  case $arg in
    --size=*) SIZE_MB=${arg#*=}; whole_number --size "$SIZE_MB" ;;
    --frames=*) FRAMES=${arg#*=}; whole_number --frames "$FRAMES" ;;
    --repeat=*) REPEAT=${arg#*=}; whole_number --repeat "$REPEAT" ;;
    --smoke) SMOKE=1 ;;
    --dd-bs=*) DD_BS=${arg#*=}; [[ $DD_BS =~ ^[1-9][0-9]{0,6}[KM]?$ ]] || die "--dd-bs needs a size such as 256K, not '$DD_BS'" ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --tammix=*) TAMMIX=${arg#*=} ;;
    --mkdisc=*) MKDISC=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --before=*) BEFORE=${arg#*=}; [ -x "$BEFORE" ] || die "--before needs a program, not '$BEFORE'" ;;
    --memory-target=*) RSS_TARGET_MB=${arg#*=}; whole_number --memory-target "$RSS_TARGET_MB" ;;
    --help)
      show_help "$0"
      exit 0 ;;
    *) die "unknown argument '$arg' (try --help)" ;;
  esac
done

RSS_TARGET_KB=$((RSS_TARGET_MB * 1024))

if [ "$SMOKE" = 1 ]; then
  # Unless given, a small movie: a few tens of MB.
  SIZE_MB=${SIZE_MB:-24}
  FRAMES=${FRAMES:-1200}
  REPEAT=1
fi
SIZE_MB=${SIZE_MB:-350}
FRAMES=${FRAMES:-16000}
# A median of fewer pairs says too little on a machine whose single runs
# now and then take twice as long.
[ "$SMOKE" = 1 ] || [ "$REPEAT" -ge 9 ] || die "--repeat must be 9 or more"
[ "$FRAMES" -ge 1 ] && [ "$FRAMES" -le "$SMALL_FRAMES" ] || die "--frames must be 1 to $SMALL_FRAMES"

video_range "$SIZE_MB" "$FRAMES" "$AUDIO"

require_gnu_time

tammix_and_mkdisc "$BUILD_DIR"

# The image, the stream's copy, tammix's temporary files and its MIX file,
# or the baseline's two files, stand on the disk at once: about four times
# the movie, plus room to spare.
[ -d "$WORK_PARENT" ] || die "no folder '$WORK_PARENT' for the work files"
need_kb=$(( SIZE_MB * 1024 * 9 / 2 + 65536 ))
free_kb=$(df -Pk "$WORK_PARENT" | awk 'NR == 2 { print $4 }')
[ "$free_kb" -ge "$need_kb" ] ||
  die "'$WORK_PARENT' has $((free_kb / 1024)) MB free; the benchmark needs $((need_kb / 1024)) MB"
WORK=$(realpath "$(mktemp -d "$WORK_PARENT/tammix-bench.XXXXXX")")
trap 'rm -rf -- "$WORK"' EXIT
cd "$WORK"

# Makes disc NAME.cue/.bin with one movie (mkdisc's --movie LIST) and sets
# BLOCK, STREAM_BYTES and IMAGE_BYTES.
make_disc() {
  local name=$1 movie=$2 line
  line=$("$MKDISC" --format=cue --lead-audio=300 --tail-audio=300 --movie="$movie" \
    --stream-out="$name-stream" "$name")
  [[ $line =~ ^block=([0-9]+)\ frames=([0-9]+)$ ]] || die "tammix-mkdisc printed '$line'"
  BLOCK=${BASH_REMATCH[1]}
  STREAM_BYTES=$(stat -c %s "$name-stream1.bin")
  IMAGE_BYTES=$(stat -c %s "$name.bin")
  rm -f -- "$name-stream1.bin"
}

# The MIX file's size for a stereo movie whose audio chunks are all of an
# even size: the data area holds the stream but its 4-byte frame heads.
expected_mix_bytes() {
  local stream=$1 frames=$2 data pad=0 index header
  data=$(( stream - 4 * frames ))
  if (( data % 2048 != 0 )); then pad=1; fi
  index=$(( 3 * frames + 1 + pad ))
  header=$(( 52 + 4 * index ))
  echo $(( ( (header + 2047) / 2048 + (data + 2047) / 2048 ) * 2048 ))
}

# Writes back what earlier runs left dirty, so that a timed run does not pay
# for them; a smoke run times nothing and leaves the machine alone.
settle() {
  [ "$SMOKE" = 1 ] || sync
}

# Runs a command under GNU time; sets WALL (seconds), CPU (seconds) and
# RSS_KB. Fails the benchmark when the command fails.
timed() {
  local start end
  start=$(date +%s%N)
  if ! /usr/bin/time -v -o time.txt "$@" >run.out 2>run.err; then
    cat run.out run.err >&2
    die "'$*' failed"
  fi
  end=$(date +%s%N)
  WALL=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')
  CPU=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.4f", s }' time.txt)
  RSS_KB=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
}

# One conversion of disc NAME; checks what it printed and wrote.
run_tammix() {
  local name=$1 frames=$2 program=${3:-$TAMMIX} expected
  timed "$program" --cdrom="$name.cue" OUT.MIX "$BLOCK" "$frames" 15 11
  grep -qx "Completed." run.out || { cat run.out >&2; die "tammix did not complete"; }
  [ ! -e DCT_DATA.TMP ] && [ ! -e ADPCMDAT.TMP ] || die "tammix left its temporary files"
  expected=$(expected_mix_bytes "$STREAM_BYTES" "$frames")
  [ "$(stat -c %s OUT.MIX)" = "$expected" ] ||
    die "OUT.MIX has $(stat -c %s OUT.MIX) bytes, not $expected"
  rm -f OUT.MIX
}

run_baseline() {
  # shellcheck disable=SC2016  # the inner shell expands its own arguments
  timed sh -c 'dd if="$1" of=copy1 bs="$3" count="$2" iflag=count_bytes status=none &&
               dd if=copy1 of=copy2 bs="$3" status=none && rm -f copy1' sh "$1.bin" "$STREAM_BYTES" "$DD_BS"
  [ "$(stat -c %s copy2)" = "$STREAM_BYTES" ] || die "the baseline wrote $(stat -c %s copy2) bytes"
  rm -f copy2
}


failed=0
check() {  # check LABEL OK(0/1)
  if [ "$2" = 1 ]; then echo "  $1: met"; else echo "  $1: MISSED"; failed=1; fi
}

echo "tammix benchmark ($([ "$SMOKE" = 1 ] && echo smoke || echo full)): $TAMMIX"
make_disc big "frames=$FRAMES,video=$VIDEO_MIN-$VIDEO_MAX,audio=$AUDIO,stereo,seed=6"
big_stream=$STREAM_BYTES
echo "movie: $(mb "$STREAM_BYTES") MB, $FRAMES frames, stereo, in a $(mb "$IMAGE_BYTES") MB CUE/BIN" \
  "(audio, MODE1/2352 data, audio), block $BLOCK"
settle

if [ "$SMOKE" = 0 ]; then
  # Warm-up: the image in the page cache, both commands run once.
  cat big.bin >/dev/null
  run_tammix big "$FRAMES"
  run_baseline big
  [ -z "$BEFORE" ] || run_tammix big "$FRAMES" "$BEFORE"
fi

: >ratios.txt
: >tammix_wall.txt
: >base_wall.txt
: >cpu.txt
: >base_cpu.txt
: >before_ratios.txt
: >before_wall.txt
: >before_cpu.txt
big_rss=0
printf '%-4s %10s %12s %7s' run "tammix s" "baseline s" ratio
[ -z "$BEFORE" ] || printf ' %10s %7s' "before s" ratio
echo
for i in $(seq 1 "$REPEAT"); do
  # Alternating which goes first evens out any drift of the machine.
  order="tammix baseline"
  (( i % 2 )) || order="baseline tammix"
  if [ -n "$BEFORE" ]; then
    case $((i % 3)) in
      1) order="tammix baseline before" ;;
      2) order="baseline before tammix" ;;
      0) order="before tammix baseline" ;;
    esac
  fi
  for which in $order; do
    settle
    if [ "$which" = tammix ]; then
      run_tammix big "$FRAMES"
      t_wall=$WALL
      echo "$WALL" >>tammix_wall.txt
      echo "$CPU" >>cpu.txt
      if (( RSS_KB > big_rss )); then big_rss=$RSS_KB; fi
    elif [ "$which" = before ]; then
      run_tammix big "$FRAMES" "$BEFORE"
      e_wall=$WALL
      echo "$WALL" >>before_wall.txt
      echo "$CPU" >>before_cpu.txt
    else
      run_baseline big
      b_wall=$WALL
      echo "$WALL" >>base_wall.txt
      echo "$CPU" >>base_cpu.txt
    fi
  done
  ratio=$(awk -v t="$t_wall" -v b="$b_wall" 'BEGIN { printf "%.3f", t / b }')
  echo "$ratio" >>ratios.txt
  printf '%-4s %10s %12s %7s' "$i" "$t_wall" "$b_wall" "$ratio"
  if [ -n "$BEFORE" ]; then
    before_ratio=$(awk -v t="$e_wall" -v b="$b_wall" 'BEGIN { printf "%.3f", t / b }')
    echo "$before_ratio" >>before_ratios.txt
    printf ' %10s %7s' "$e_wall" "$before_ratio"
  fi
  echo
done
rm -f big.bin big.cue

make_disc small "frames=$SMALL_FRAMES,video=100-600,audio=64,stereo,seed=7"
settle
run_tammix small "$SMALL_FRAMES"
small_rss=$RSS_KB

median_ratio=$(median <ratios.txt)
per_mb() { awk -v s="$(median <"$1")" -v b="$big_stream" 'BEGIN { printf "%.3f", s * 1000 / (b / 1048576) }'; }
echo
echo "median time: tammix $(median <tammix_wall.txt) s, baseline $(median <base_wall.txt) s (dd bs=$DD_BS)"
echo "median ratio tammix / baseline: $median_ratio (target <= $RATIO_TARGET)"
echo "CPU time per MB of stream: tammix $(per_mb cpu.txt) ms, baseline $(per_mb base_cpu.txt) ms"
if [ -n "$BEFORE" ]; then
  echo "before ($BEFORE): median time $(median <before_wall.txt) s, median ratio $(median <before_ratios.txt)," \
    "CPU time per MB $(per_mb before_cpu.txt) ms"
fi
echo "peak resident memory: $(mb $((big_rss * 1024))) MB for the $(mb "$big_stream") MB movie," \
  "$(mb $((small_rss * 1024))) MB for $SMALL_FRAMES frames of small chunks (target <= $RSS_TARGET_MB MB)"
echo "targets:"
if [ "$SMOKE" = 0 ]; then
  check "ratio <= $RATIO_TARGET" "$(awk -v r="$median_ratio" -v t="$RATIO_TARGET" 'BEGIN { print (r <= t) ? 1 : 0 }')"
else
  echo "  ratio: not checked in a smoke run"
fi
check "peak memory <= $RSS_TARGET_MB MB, large movie" "$(( big_rss <= RSS_TARGET_KB ))"
check "peak memory <= $RSS_TARGET_MB MB, small chunks" "$(( small_rss <= RSS_TARGET_KB ))"
exit "$failed"
