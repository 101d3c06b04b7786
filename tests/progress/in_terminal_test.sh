#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tammix in a real terminal (a tmux pane): the progress line appears below
# the run's lines while it works and is gone when it ends, so that the pane
# then reads exactly like the run's standard output redirected to a file.
#
# A run on a test disc takes a fraction of a second, so the MIX file is a
# named pipe that this script reads: tammix waits at its creation right
# after extracting, and writes only as fast as the script reads.
#   in_terminal_test.sh TAMMIX MKDISC
set -euo pipefail
tammix=$(realpath "$1")
mkdisc=$(realpath "$2")
frames=600

PANE_WORK_NAME=tammix-terminal
# shellcheck source=../common/terminal_pane.sh
source "$(dirname "$0")/../common/terminal_pane.sh"

mkdir "$work/reference" "$work/terminal"
"$mkdisc" --movie=frames=$frames,video=20000-40000,audio=526 "$work/disc" >"$work/made"
block=$(sed -n 's/^block=\([0-9]*\) .*/\1/p' "$work/made")

# The same run with standard output and standard error in files. FPS 15
# is the movie's pace: no note on standard error.
(cd "$work/reference" &&
  "$tammix" --cdrom=../disc.cue OUT.MIX "$block" $frames 15 >../reference.out 2>../reference.err)
[ ! -s "$work/reference.err" ] || fail "redirected standard error is not empty: $(cat "$work/reference.err")"

mkfifo "$work/terminal/OUT.MIX"
cat >"$work/run.sh" <<EOF
cd '$work/terminal'
'$tammix' --cdrom=../disc.cue OUT.MIX $block $frames 15
echo "[exit \$?]"
exec sleep 600
EOF
pane new-session -d -s run -x 100 -y 30 "sh '$work/run.sh'"

# Extracted: the last report stands under the run's first lines.
wait_for_last_line "^extracting $frames/$frames frames \(100%\), [0-9.]+ MB"
screen | head -n 3 | diff - <(head -n 3 "$work/reference.out") >/dev/null ||
  fail "the lines above the progress line differ from the redirected run"

# Writing, slowly: after half a second the line has a rate and time left.
exec 3<"$work/terminal/OUT.MIX"
seen=
for _ in $(seq 200); do
  dd bs=16384 count=1 <&3 >>"$work/copy.mix" 2>/dev/null
  sleep 0.05
  if screen | tail -n 1 |
    grep -Eq "^writing [0-9]+/$frames frames \([0-9]+%\), [0-9.]+ MB, [0-9.]+ MB/s, [0-9]+:[0-9]{2} left$"; then
    seen=yes
    break
  fi
done
[ -n "$seen" ] || fail "no writing line with a rate and time left"
done_frames=$(screen | tail -n 1 | sed 's/^writing \([0-9]*\)\/.*/\1/')
[ "$done_frames" -lt $frames ] || fail "the writing line was not seen while writing"
[ "$(screen | tail -n 2 | head -n 1)" = "MIX file making..." ] ||
  fail "the writing line does not follow 'MIX file making...'"
cat <&3 >>"$work/copy.mix"
exec 3<&-

# Done: no trace of the progress line, the lines as redirected.
wait_for_last_line '^\[exit [0-9]+\]$'
diff <(screen) <(cat "$work/reference.out"; echo "[exit 0]") ||
  fail "the finished pane differs from the redirected run"
cmp "$work/copy.mix" "$work/reference/OUT.MIX" || fail "the MIX file differs from the redirected run's"
echo "progress line shown and cleared; pane reads as the redirected run"
