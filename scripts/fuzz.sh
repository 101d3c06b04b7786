#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (fuzz_*) with clang in build-fuzz and runs
# each for a bounded time from its seed corpus (the corpus folder next to
# its source), with the flags of its fuzz_NAME.options file there, if any,
# after the common ones. Targets run FUZZ_JOBS at a time (default 3). New
# inputs stay in the build folder; an input that crashes a target is
# written there too, and the script exits non-zero.
#   scripts/fuzz.sh [SECONDS]      (each target; default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
parallel=${FUZZ_JOBS:-3}
case "$parallel" in
  '' | 0 | *[!0-9]*) echo "fuzz.sh: FUZZ_JOBS must be a whole number above 0" >&2; exit 2 ;;
esac
build=build-fuzz
jobs=$(nproc)
# Coverage for every library a target links; each target adds the fuzzer's
# own main itself.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMMIX_FUZZ=ON -DTAMMIX_BUILD_DOS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\)$/\1/p' | sort -u)
if [ -z "$targets" ]; then
  echo "fuzz.sh: no fuzz_* targets in the build" >&2
  exit 1
fi
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $targets

# The disc targets write their inputs as files: in memory where there is
# such a folder.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# One target's run; its log and status stay in its work folder.
run_target() {
  local target=$1 program source folder seeds work options=()
  program=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  source=$(find tests src -name "$target.cpp" | head -n 1)
  folder=$(dirname "$source")
  seeds=$folder/corpus
  work="$build/fuzz-runs/$target"
  mkdir -p "$work/corpus"
  rm -f "$work/status"
  if [ -f "$folder/$target.options" ]; then
    read -r -a options <"$folder/$target.options"
  fi
  local status=0
  "$program" -max_total_time="$seconds" -max_len=16384 -timeout=10 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

running=0
for target in $targets; do
  echo "== $target: $seconds s"
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for target in $targets; do
  work="$build/fuzz-runs/$target"
  echo "== $target"
  if [ "$(cat "$work/status" 2>/dev/null || echo 1)" != 0 ]; then
    status=1
    tail -n 60 "$work/log"
    echo "== $target FAILED: the input is in $work/" >&2
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/log" || true
done
exit "$status"
