#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One version everywhere: every program's --version, the first usage line of
# tammix (with --help and without arguments) and the manual page that quotes
# that line all say the build's one version number.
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

tammix=$1
usage="PC-FX CDROM Tamsel -> MIX file converter Version $version"
[ "$("$tammix" --help | head -n 1)" = "$usage" ] || fail "tammix --help begins: $("$tammix" --help | head -n 1)"
[ "$("$tammix" | head -n 1)" = "$usage" ] || fail "tammix without arguments begins: $("$tammix" | head -n 1)"
page_line=$(grep 'MIX file converter Version' "$doc/tammix.1" | sed 's/\\-/-/g; s/^\.B //')
[ "$page_line" = "$usage" ] || fail "tammix.1 quotes the usage line as '$page_line'"
echo "every program says $version"
