#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build folder, unpacks it into a fresh
# root with dpkg -x and uses only what was unpacked: the versions, mixinfo's
# help, a test disc made and converted, the MIX file checked; every program
# hardened (hardening-check); and lintian on the package finds no error and
# no warning but one.
#   package_test.sh CPACK BUILD VERSION WITH_DOS HARDENED
# WITH_DOS says "yes" when the build has the DOS program, HARDENED when it
# was built with the hardening flags (a sanitizer build is not).
set -euo pipefail
cpack=$1 build=$2 version=$3 with_dos=$4 hardened=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/tammix-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $1"
  exit 1
}

(cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/out/tammix_"$version"-*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { ls -R "$work/out"; fail "no tammix_${version}-*.deb"; }

# Each field is read whole before it is looked at: with pipefail, grep -q
# leaving a pipe early could make dpkg-deb die of SIGPIPE and the check fail.
for field in Package Version Depends Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
suggests=$(dpkg-deb -f "$deb" Suggests)
[ "$suggests" = "ffmpeg, dosbox" ] || fail "Suggests is '$suggests', not 'ffmpeg, dosbox'"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" != *example.* ]] || fail "the Maintainer is a placeholder: $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libcdio zlib1g liblzma libflac libzstd libpng libavformat libavcodec libavfilter libswscale libswresample; do
  [[ "$depends" == *"$library"* ]] || fail "Depends does not name $library: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
expected=()
[ "$with_dos" = yes ] && expected+=(usr/share/tammix/TAMMIX.COM)
for file in "${expected[@]}" usr/bin/tammix usr/bin/mixinfo usr/bin/mixdecode usr/bin/mixencode usr/bin/mixput \
            usr/bin/tammix-mkdisc usr/share/man/man1/tammix.1.gz usr/share/man/man1/mixinfo.1.gz \
            usr/share/man/man1/mixdecode.1.gz usr/share/man/man1/mixencode.1.gz usr/share/man/man1/mixput.1.gz \
            usr/share/man/man1/tammix-mkdisc.1.gz \
            usr/share/doc/tammix/copyright usr/share/doc/tammix/changelog.Debian.gz; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done

export PATH="$root/usr/bin:$PATH"
[ "$(tammix --version)" = "tammix $version" ] || fail "tammix --version: $(tammix --version)"
[ "$(mixdecode --version)" = "mixdecode (tammix) $version" ] || fail "mixdecode --version: $(mixdecode --version)"
[ "$(mixput --version)" = "mixput (tammix) $version" ] || fail "mixput --version: $(mixput --version)"
[ "$(mixencode --version)" = "mixencode (tammix) $version" ] || fail "mixencode --version: $(mixencode --version)"
[ "$(tammix-mkdisc --version)" = "tammix-mkdisc (tammix) $version" ] || fail "tammix-mkdisc --version"
mixinfo --help >"$work/help.txt" || fail "mixinfo --help"
grep -q "mixinfo" "$work/help.txt" || fail "mixinfo --help printed: $(head -n 3 "$work/help.txt")"

mkdir "$work/disc"
cd "$work/disc"
made=$(tammix-mkdisc --movie=frames=300,video=2000-9000,audio=526 disc) || fail "tammix-mkdisc"
block=$(sed -n 's/^block=\([0-9]*\) frames=300$/\1/p' <<<"$made")
[ -n "$block" ] || fail "tammix-mkdisc printed: $made"
tammix --cdrom=disc.cue SAMPLE.MIX "$block" 300 >run.out 2>run.err || { cat run.out run.err; fail "tammix run"; }
[ "$(tail -n 1 run.out)" = "Completed." ] || fail "the run ended with: $(tail -n 1 run.out)"
mixinfo SAMPLE.MIX >/dev/null || fail "mixinfo finds SAMPLE.MIX damaged"
# The test disc's video chunks are noise, not pictures: mixdecode reports
# them damaged (status 1) and still writes the sound.
status=0
mixdecode SAMPLE.MIX --wav=SAMPLE.WAV >/dev/null 2>&1 || status=$?
[ "$status" -le 1 ] && [ -s SAMPLE.WAV ] || fail "mixdecode SAMPLE.MIX --wav: status $status"

# Every program in the package is built hardened as Debian's own are. The
# check of control flow protection is left out where the C library's start
# files carry no CET property (Debian 12): no program linked there can have
# it, the system's own included.
if [ "$hardened" != yes ]; then
  echo "a build without the hardening flags: the programs' hardening was not checked"
elif command -v hardening-check >/dev/null; then
  skip=()
  readelf -n "$(g++ -print-file-name=crt1.o)" 2>/dev/null | grep -q 'x86 feature: IBT' || skip=(--nocfprotection)
  for program in "$root"/usr/bin/*; do
    hardening-check --quiet "${skip[@]}" "$program" >"$work/hardening.txt" 2>&1 ||
      { cat "$work/hardening.txt"; fail "hardening-check: $(basename "$program") is not hardened"; }
  done
else
  echo "hardening-check is not installed: the programs' hardening was not checked"
fi

# Every error fails the test, and every warning but the one an unofficial
# package cannot avoid (its first changelog entry closes no Debian bug).
if command -v lintian >/dev/null; then
  status=0
  lintian "$deb" >"$work/lintian.txt" 2>&1 || status=$?
  grep -E '^[EW]: ' "$work/lintian.txt" | grep -v '^W: [^ ]* initial-upload-closes-no-bugs ' >"$work/lintian.found" || true
  if [ -s "$work/lintian.found" ]; then
    cat "$work/lintian.txt"
    fail "lintian finds errors or warnings: $(cut -d' ' -f3 "$work/lintian.found" | sort -u | tr '\n' ' ')"
  fi
  # Status 1 stands for errors found; any other failure is lintian's own.
  [ "$status" -eq 0 ] || { cat "$work/lintian.txt"; fail "lintian ended with status $status"; }
else
  echo "lintian is not installed: the package was not linted"
fi
echo "packaged as $(basename "$deb"), unpacked and run"
