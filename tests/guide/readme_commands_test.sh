#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands are the user's first contact: every line it shows
# as "$ COMMAND" runs as written, in a fresh copy of the repository, after
# its two commands.
#   readme_commands_test.sh SOURCE_DIR BUILD_DIR VERSION
#
# The fresh copy holds the repository's files as they stand (those git
# tracks or would track: what a clone of them gets), nothing built and no
# sample. Its build/ is the suite's own build of these same sources, so the
# first command, scripts/demo.sh, is left its last step: making the sample
# (scripts/make-sample.sh). scripts/test.sh is this suite. Making and
# installing the Debian package need root and a build of their own; the
# test debian_package builds that package and runs its programs.
set -uo pipefail
src=$1 build=$2 version=$3
fail() { echo "FAIL: $*"; exit 1; }

git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git repository: no fresh copy to make"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/readme-commands.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
clone=$work/tammix
mkdir "$clone" "$work/home"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  xargs -0 cp --parents -t "$clone") || fail "cannot copy the repository"
[ ! -e "$clone/build" ] && [ ! -e "$clone/sample" ] || fail "the copy is not fresh"
ln -s "$build" "$clone/build"

readme=$clone/README.md
size=$(wc -c <"$readme")
[ "$size" -le 12288 ] || fail "README.md is $size bytes, more than 12 KB"
# Every file the README links to is in the repository.
grep -o '](\([^)]*\))' "$readme" | sed 's/^](\(.*\))$/\1/' | while read -r target; do
  [ -e "$clone/$target" ] || { echo "FAIL: README.md links to $target, which does not exist"; exit 1; }
done || exit 1

mapfile -t commands < <(sed -n 's/^    \$ //p' "$readme")
[ "${#commands[@]}" -ge 5 ] || fail "README.md shows only ${#commands[@]} commands"
[ "${commands[0]}" = scripts/demo.sh ] && [ "${commands[1]}" = scripts/test.sh ] ||
  fail "the README's first two commands are not scripts/demo.sh and scripts/test.sh"

# The lines not run here name the package that scripts/package.sh makes.
package="./build/tammix_${version}-1_$(dpkg --print-architecture).deb"
printf '%s\n' "${commands[@]}" | grep -qxF "sudo apt-get install $package" ||
  fail "README.md does not install $package"

cd "$clone"
export HOME=$work/home  # ~/.local of the install line lands here
ran=0
for command in "${commands[@]}"; do
  case $command in
    scripts/demo.sh) command=scripts/make-sample.sh ;;
    scripts/test.sh | scripts/package.sh | "sudo apt-get install "*) echo "not run here: $command"; continue ;;
  esac
  echo "\$ $command"
  eval "$command" </dev/null >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/out"; fail "exit status $status: $command"; }
  ran=$((ran + 1))
done
echo "ran $ran of the README's ${#commands[@]} commands"
