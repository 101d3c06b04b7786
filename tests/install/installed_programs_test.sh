#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and uses only what was installed
# there: the versions, a test disc made and converted, the MIX file checked,
# the manual page found where man looks.
#   installed_programs_test.sh CMAKE BUILD VERSION BINDIR MANDIR DATADIR WITH_MIXINFO WITH_DOS
# BINDIR, MANDIR and DATADIR are the GNUInstallDirs folders, relative to
# the prefix; WITH_* say "yes" when the build has that program.
set -euo pipefail
cmake=$1 build=$2 version=$3 bindir=$4 mandir=$5 datadir=$6 with_mixinfo=$7 with_dos=$8

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tammix-prefix-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAILED: $1"
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; fail "cmake --install"; }

expected=("$bindir/tammix" "$bindir/tammix-mkdisc" "$mandir/man1/tammix.1.gz" "$mandir/man1/tammix-mkdisc.1.gz")
if [ "$with_mixinfo" = yes ]; then
  expected+=("$bindir/mixinfo" "$mandir/man1/mixinfo.1.gz" "$bindir/mixdecode" "$mandir/man1/mixdecode.1.gz"
            "$bindir/mixput" "$mandir/man1/mixput.1.gz")
fi
if [ "$with_dos" = yes ]; then
  expected+=("$datadir/tammix/TAMMIX.COM")
fi
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for program in tammix tammix-mkdisc mixinfo mixdecode mixput; do
  [ ! -e "$prefix/$bindir/$program" ] || [ -x "$prefix/$bindir/$program" ] || fail "$program is not executable"
done

# Found by name on the PATH, as a user runs them.
export PATH="$prefix/$bindir:$PATH"
[ "$(command -v tammix)" = "$prefix/$bindir/tammix" ] || fail "tammix is not the installed one"
[ "$(tammix --version)" = "tammix $version" ] || fail "tammix --version: $(tammix --version)"

mkdir "$prefix/work"
cd "$prefix/work"
made=$(tammix-mkdisc --movie=frames=40,audio=526 disc) || fail "tammix-mkdisc"
block=$(sed -n 's/^block=\([0-9]*\) frames=40$/\1/p' <<<"$made")
[ -n "$block" ] || fail "tammix-mkdisc printed: $made"
tammix --cdrom=disc.cue MOVIE.MIX "$block" 40 15 >run.out 2>run.err || { cat run.out run.err; fail "tammix run"; }
[ "$(tail -n 1 run.out)" = "Completed." ] || fail "the run ended with: $(tail -n 1 run.out)"
[ ! -s run.err ] || fail "the run wrote to standard error: $(cat run.err)"
[ ! -e DCT_DATA.TMP ] && [ ! -e ADPCMDAT.TMP ] || fail "the working files were left"

if [ "$with_mixinfo" = yes ]; then
  report=$(mixinfo MOVIE.MIX) || { echo "$report"; fail "mixinfo finds MOVIE.MIX damaged"; }
  grep -q '^frames: *40$' <<<"$report" || fail "mixinfo counts other than 40 frames: $report"
  # The test disc's video chunks are noise, not pictures: mixdecode reports
  # them damaged (status 1) and still writes the sound.
  status=0
  mixdecode MOVIE.MIX --wav=MOVIE.WAV >/dev/null 2>&1 || status=$?
  [ "$status" -le 1 ] && [ -s MOVIE.WAV ] || fail "mixdecode MOVIE.MIX --wav: status $status"
fi

# The page where man looks under this prefix.
page="$prefix/$mandir/man1/tammix.1.gz"
if command -v man >/dev/null; then
  text=$(MANPATH="$prefix/$mandir" MANPAGER=cat MANWIDTH=80 man tammix 2>&1) || fail "man tammix: $text"
elif command -v mandoc >/dev/null; then
  text=$(mandoc -T utf8 "$page") || fail "mandoc $page"
else
  echo "neither man nor mandoc: the page is installed but not shown"
  text="tammix - convert"
fi
grep -q 'tammix - convert a PC-FX movie' <<<"$text" || fail "man tammix shows: $(head -n 5 <<<"$text")"
echo "installed under $prefix and run from there"
