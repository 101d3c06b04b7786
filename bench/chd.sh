#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How fast tammix converts a movie straight from a CHD image, set against
# chdman extractcd turning the same CHD back into a CUE/BIN, and how much
# memory the conversion needs.
#
#   bench/chd.sh [--size=MB] [--frames=N] [--repeat=N] [--codec=LIST]
#                [--build=DIR] [--tammix=PATH] [--mkdisc=PATH] [--work=DIR]
#
# It makes a mixed-mode CUE/BIN (audio, MODE1/2352 data track holding one
# stereo movie, audio) with tammix-mkdisc, compresses it with chdman
# createcd (its default codecs, or -c LIST), then times, each --repeat
# times, tammix converting the movie from the CHD, tammix converting it
# from the CUE/BIN, and chdman extractcd. Reported: the median wall and CPU
# time of each, per MB (2^20 bytes) of the stream tammix converts and of
# the BIN chdman writes, and tammix's peak resident memory from the CHD
# (target <= 16 MB; the script exits 1 when it is missed).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MB=100
FRAMES=8000
REPEAT=3
CODEC=
BUILD_DIR=$ROOT/build
TAMMIX=
MKDISC=
WORK_PARENT=${TMPDIR:-/tmp}
RSS_TARGET_KB=$((16 * 1024))
AUDIO=2104

# shellcheck source=common.sh
source "$ROOT/bench/common.sh"

for arg in "$@"; do
  case $arg in
    --size=*) SIZE_MB=${arg#*=}; whole_number --size "$SIZE_MB" ;;
    --frames=*) FRAMES=${arg#*=}; whole_number --frames "$FRAMES" ;;
    --repeat=*) REPEAT=${arg#*=}; whole_number --repeat "$REPEAT" ;;
    --codec=*) CODEC=${arg#*=} ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --tammix=*) TAMMIX=${arg#*=} ;;
    --mkdisc=*) MKDISC=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --help)
      show_help "$0"
      exit 0 ;;
    *) die "unknown argument '$arg' (try --help)" ;;
  esac
done
[ "$REPEAT" -ge 1 ] || die "--repeat must be 1 or more"
[ "$FRAMES" -ge 1 ] && [ "$FRAMES" -le 32766 ] || die "--frames must be 1 to 32766"
video_range "$SIZE_MB" "$FRAMES" "$AUDIO"

command -v chdman >/dev/null || die "chdman is needed (Debian package 'mame-tools')"
require_gnu_time
tammix_and_mkdisc "$BUILD_DIR"

[ -d "$WORK_PARENT" ] || die "no folder '$WORK_PARENT' for the work files"
WORK=$(realpath "$(mktemp -d "$WORK_PARENT/tammix-chd-bench.XXXXXX")")
trap 'rm -rf -- "$WORK"' EXIT
cd "$WORK"

line=$("$MKDISC" --format=cue --lead-audio=300 --tail-audio=300 \
  --movie="frames=$FRAMES,video=$VIDEO_MIN-$VIDEO_MAX,audio=$AUDIO,stereo,seed=6" --stream-out=stream disc)
[[ $line =~ ^block=([0-9]+)\ frames=([0-9]+)$ ]] || die "tammix-mkdisc printed '$line'"
BLOCK=${BASH_REMATCH[1]}
STREAM_BYTES=$(stat -c %s stream1.bin)
BIN_BYTES=$(stat -c %s disc.bin)
rm -f stream1.bin
codec_args=()
[ -z "$CODEC" ] || codec_args=(-c "$CODEC")
chdman createcd -i disc.cue -o disc.chd "${codec_args[@]}" >/dev/null 2>&1 || die "chdman createcd failed"
mkdir chd cue back

# Runs a command under GNU time in folder $1; appends wall and CPU seconds
# to $2.wall and $2.cpu and sets RSS_KB.
timed() {
  local dir=$1 name=$2 start end
  shift 2
  start=$(date +%s%N)
  if ! (cd "$dir" && /usr/bin/time -v -o "$WORK/time.txt" "$@" >"$WORK/run.out" 2>"$WORK/run.err"); then
    cat run.out run.err >&2
    die "'$*' failed"
  fi
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }' >>"$name.wall"
  awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.4f\n", s }' time.txt >>"$name.cpu"
  RSS_KB=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
}

per_mb() { awk -v s="$(median <"$1")" -v b="$2" 'BEGIN { printf "%.2f", s * 1000 / (b / 1048576) }'; }

cat disc.bin disc.chd >/dev/null  # both in the page cache
rss=0
for _ in $(seq 1 "$REPEAT"); do
  timed chd chd "$TAMMIX" --cdrom=../disc.chd OUT.MIX "$BLOCK" "$FRAMES" 15 11
  grep -qx "Completed." run.out || die "tammix did not complete from the CHD"
  if (( RSS_KB > rss )); then rss=$RSS_KB; fi
  timed cue cue "$TAMMIX" --cdrom=../disc.cue OUT.MIX "$BLOCK" "$FRAMES" 15 11
  cmp -s chd/OUT.MIX cue/OUT.MIX || die "the MIX files from the CHD and the CUE/BIN differ"
  rm -f chd/OUT.MIX cue/OUT.MIX
  timed back extract chdman extractcd -f -i ../disc.chd -o back.cue -ob back.bin
  rm -f back/back.bin
done

echo "disc: $(mb "$BIN_BYTES") MB BIN, CHD $(mb "$(stat -c %s disc.chd)") MB (codecs: ${CODEC:-the default});" \
  "movie $(mb "$STREAM_BYTES") MB, $FRAMES frames, block $BLOCK; median of $REPEAT runs"
printf '%-28s %8s %8s %14s\n' "" "wall s" "CPU s" "CPU ms per MB"
printf '%-28s %8s %8s %14s\n' "tammix from the CHD" "$(median <chd.wall)" "$(median <chd.cpu)" \
  "$(per_mb chd.cpu "$STREAM_BYTES") (stream)"
printf '%-28s %8s %8s %14s\n' "tammix from the CUE/BIN" "$(median <cue.wall)" "$(median <cue.cpu)" \
  "$(per_mb cue.cpu "$STREAM_BYTES") (stream)"
printf '%-28s %8s %8s %14s\n' "chdman extractcd" "$(median <extract.wall)" "$(median <extract.cpu)" \
  "$(per_mb extract.cpu "$BIN_BYTES") (BIN)"
echo "peak resident memory of tammix from the CHD: $(mb $((rss * 1024))) MB (target <= 16 MB)"
(( rss <= RSS_TARGET_KB )) || { echo "  MISSED"; exit 1; }
