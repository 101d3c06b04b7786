#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One version everywhere: every program's --version, the first usage line of
# tammix (with --help and without arguments) and the manual page that quotes
# that line all say the build's one version number, the original's 0.1.
#   one_version_test.sh VERSION DOC_DIR TAMMIX MIXINFO MIXDECODE MKDISC MIXENC MIXPUT
set -uo pipefail
version=$1 doc=$2
shift 2
fail() { echo "FAIL: $*"; exit 1; }

for program in "$@"; do
  name=$(basename "$program")
  shown=$("$program" --version) || fail "$name --version exited $?"
  case $shown in
    "$name $version" | "$name (tammix) $version") ;;
    *) fail "$name --version says '$shown', not $version" ;;
  esac
done

# The usage lines are the original tool's, whose first line names version
# 0.1: the build's version is that number, and the lines are word for word
# the original's (the second, the copyright line, is this project's own).
tammix=$1
usage="PC-FX CDROM Tamsel -> MIX file converter Version $version"
[ "$usage" = "PC-FX CDROM Tamsel -> MIX file converter Version 0.1" ] ||
  fail "the build's version $version is not the 0.1 that the original's usage line names"
original_lines="Usage : tammix filename CDROM_block_address total_frames [FPS] [Sampling_rate]
Sampling rate = 0: no sound, 1: 3945, 2: 7890, 3: 15780, 4: 31560 (Mono)
                9: 3945, 10: 7890, 11: 15780, 12: 31560 (Stereo)"
for way in --help ""; do
  shown=$("$tammix" $way)
  [ "$(head -n 1 <<<"$shown")" = "$usage" ] || fail "tammix ${way:-without arguments} begins: $(head -n 1 <<<"$shown")"
  [ "$(sed -n 3,5p <<<"$shown")" = "$original_lines" ] ||
    fail "tammix ${way:-without arguments} gives usage lines 3 to 5 as: $(sed -n 3,5p <<<"$shown")"
done
[ "$("$tammix" | wc -l)" -eq 5 ] || fail "tammix without arguments prints $("$tammix" | wc -l) lines, not 5"
page_line=$(grep 'MIX file converter Version' "$doc/tammix.1" | sed 's/\\-/-/g; s/^\.B //')
[ "$page_line" = "$usage" ] || fail "tammix.1 quotes the usage line as '$page_line'"
echo "every program says $version"
