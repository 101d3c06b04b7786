#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds every program, then makes the sample disc,
# converts its movie and draws its contact sheet (scripts/make-sample.sh):
# sample/disc.cue, sample/SAMPLE.MIX, sample/SAMPLE.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# CMake's own variable sets how many jobs build at once; by default, one a CPU.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --build build
exec scripts/make-sample.sh
