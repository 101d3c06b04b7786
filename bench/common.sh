# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmark scripts share; sourced by them after ROOT is set.

die() {
  echo "bench: $*" >&2
  exit 2
}

# whole_number OPTION VALUE: VALUE must be a whole number of at most 9 digits.
whole_number() {
  [[ $2 =~ ^[0-9]+$ ]] && [ ${#2} -le 9 ] || die "$1 needs a whole number, not '$2'"
}

# The script's own header comment, from its second line to `set -euo`,
# without the licence line and the shellcheck directives.
show_help() {
  sed -n '2,/^set -euo/p' "$1" | sed '$d' | grep -v -e 'SPDX-License-Identifier' -e '^# shellcheck ' |
    sed 's/^# \{0,1\}//'
}

require_gnu_time() {
  [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1 ||
    die "GNU time is needed as /usr/bin/time (Debian package 'time')"
}

# build_programs BUILD_DIR TARGET...: configures BUILD_DIR once, builds the targets.
build_programs() {
  local build=$1
  shift
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

# video_range SIZE_MB FRAMES AUDIO: sets VIDEO_MIN and VIDEO_MAX, video
# chunks spread +-40% around the size that gives a movie of FRAMES frames
# with AUDIO-byte sound chunks its SIZE_MB MB.
video_range() {
  local per_frame=$(( $1 * 1048576 / $2 - $3 - 4 ))
  VIDEO_MIN=$(( per_frame * 6 / 10 ))
  VIDEO_MAX=$(( per_frame * 14 / 10 ))
  [ "$VIDEO_MIN" -ge 64 ] && [ "$VIDEO_MAX" -le 65535 ] ||
    die "--size=$1 does not fit --frames=$2 (video chunks of 64 to 65535 bytes)"
}

# tammix_and_mkdisc BUILD_DIR: builds tammix and tammix-mkdisc there unless
# TAMMIX and MKDISC both name programs, and makes both paths absolute.
tammix_and_mkdisc() {
  if [ -z "$TAMMIX" ] || [ -z "$MKDISC" ]; then
    build_programs "$1" tammix tammix-mkdisc
    TAMMIX=${TAMMIX:-$1/src/tammix/tammix}
    MKDISC=${MKDISC:-$1/tools/mkdisc/tammix-mkdisc}
  fi
  [ -x "$TAMMIX" ] || die "no tammix program at '$TAMMIX'"
  [ -x "$MKDISC" ] || die "no tammix-mkdisc program at '$MKDISC'"
  TAMMIX=$(realpath "$TAMMIX")
  MKDISC=$(realpath "$MKDISC")
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Bytes as MB (2^20), one decimal.
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
