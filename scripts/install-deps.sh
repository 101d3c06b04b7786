#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and testing tammix need, where
# they are missing. Runs apt-get as root, through sudo when not root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config      # the build
  libcdio-dev                    # CD-ROM drives (NRG images have a reader of our own)
  zlib1g-dev liblzma-dev libflac-dev libzstd-dev  # CHD images
  nettle-dev libjansson-dev      # SHA-1 of the MIX files and their sources, and their record read back
  libgtest-dev                   # unit tests
  libcdio-utils                  # cd-info, to check disc images in the tests
  ccd2iso                        # a peer reader of CloneCD images in the tests
  cdrdao mame-tools              # show-toc, toc2cue and chdman: peers of the TOC and CHD readers' tests
  dosbox                         # the DOS program's tests under a real MSCDEX
  mandoc                         # linting the manual pages
  tmux                           # the progress line, tested in a real terminal
  python3                        # a JSON parser nobody here wrote, for the --json tests
  time                           # peak memory in the benchmark
  dpkg-dev lintian               # the Debian package: its library dependencies and hardening flags, and its lint
  devscripts                     # hardening-check, on the package's programs
  clang libclang-rt-dev          # the fuzz targets and sanitizer runs
  clang-format                   # the one code style, checked by the tests
  libpng-dev ffmpeg              # mixdecode's PNG output, and ffprobe/ffmpeg reading its outputs in the tests
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev  # mixencode's input: any file FFmpeg reads
  libavfilter-dev                # mixencode's --vf, --subtitles (libass) and --fit (the fps filter)
  alsa-utils                     # speech WAVs for mixencode's sound tests
  libjpeg-turbo-progs python3-skimage  # cjpeg and real photographs for the encoder's quality bench
  chromium                       # the index page opened in a real browser, headless
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
