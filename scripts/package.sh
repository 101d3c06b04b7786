#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package: build/tammix_VERSION-1_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Hardened as Debian builds its packages, whatever an earlier configure chose.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMMIX_HARDENING=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
cpack -G DEB
