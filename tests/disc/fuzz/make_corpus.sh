#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Rewrites the seed corpora of the disc fuzz targets and of fuzz_scan:
# small discs written by the test-disc maker, CHDs chdman makes of them
# (one per codec), the TOC file chdman extracts in cdrdao's own form, the
# cue sheet cdrdao's toc2cue makes of the maker's TOC file, Nero images of
# the maker's discs (their chunks: disc_fuzz_nrg_tail), and WAVE files from
# ffmpeg; each sheet packed with its files by disc_fuzz_pack.
#   tests/disc/fuzz/make_corpus.sh BUILD_FOLDER
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: tests/disc/fuzz/make_corpus.sh BUILD_FOLDER" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
scan_corpus=$(cd "$here/../../scan" && pwd)/corpus
build=$(cd "$1" && pwd)
mkdisc=$build/tools/mkdisc/tammix-mkdisc
pack=$build/tests/disc/fuzz/disc_fuzz_pack
nrg_tail=$build/tests/disc/fuzz/disc_fuzz_nrg_tail
for program in "$mkdisc" "$pack" "$nrg_tail"; do
  [ -x "$program" ] || { echo "make_corpus.sh: build $program first" >&2; exit 1; }
done
for program in chdman toc2cue ffmpeg; do
  command -v "$program" >/dev/null || { echo "make_corpus.sh: $program is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The seeds are written over; the inputs the fuzzer found (finding_*) stay.
for target in cue toc ccd chd nrg wave detect; do
  mkdir -p "$here/$target/corpus"
done
mkdir -p "$scan_corpus"

disc() {  # disc NAME OPTION...: a disc of the maker, its movies' lines dropped
  local name=$1
  shift
  "$mkdisc" --fill=zero "$@" "$name" >/dev/null
}
wave() {  # wave NAME SECONDS FFMPEG_OPTION...
  local name=$1 seconds=$2
  shift 2
  ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" "$@" -f wav "$name"
}

# Cue sheets: one sector; audio, data behind a PREGAP line and audio in
# one file; a file per track with a stored pregap; the other data modes;
# a WAVE file; toc2cue's sheet; a sheet whose file is missing.
disc one --lead-audio=0 --data-sectors=1
disc multi --lead-audio=2 --tail-audio=1 --pregap=line --data-sectors=2
disc split --format=split --lead-audio=1 --data-sectors=1
disc mode2 --mode=mode2 --lead-audio=0 --data-sectors=2
disc cooked --mode=mode1-2048 --lead-audio=1 --pregap=none --data-sectors=2
wave a.wav 0.03 -ac 2 -c:a pcm_s16le
printf 'FILE "a.wav" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\nFILE "one.bin" BINARY\r\n  TRACK 02 MODE1/2352\r\n    INDEX 01 00:00:00\r\n' >wave.cue
disc totoc --format=toc --lead-audio=2 --pregap=line --data-sectors=2
toc2cue totoc.toc toc2cue.cue >/dev/null 2>&1
corpus=$here/cue/corpus
"$pack" "$corpus/one_sector" one.cue one.bin
"$pack" "$corpus/audio_data_audio" multi.cue multi.bin
"$pack" "$corpus/file_per_track" split.cue "split (Track 01).bin" "split (Track 02).bin"
"$pack" "$corpus/mode2" mode2.cue mode2.bin
"$pack" "$corpus/mode1_2048" cooked.cue cooked.bin
"$pack" "$corpus/wave_and_binary" wave.cue a.wav one.bin
"$pack" "$corpus/toc2cue" toc2cue.cue totoc.bin
"$pack" "$corpus/missing_file" one.cue -absent

# TOC files: the maker's (audio, then data behind a PREGAP; Mode 2; 2048-
# byte sectors); chdman's, as cdrdao writes them (ZERO pregap, START,
# length comments); an audio file that is a WAVE file.
disc m2toc --format=toc --mode=mode2 --lead-audio=0 --data-sectors=2
disc cookedtoc --format=toc --mode=mode1-2048 --lead-audio=1 --pregap=none --data-sectors=2
chdman createcd -i multi.cue -o multi_cdzl.chd -c cdzl -f >/dev/null 2>&1
chdman extractcd -i multi_cdzl.chd -o extracted.toc -f >/dev/null 2>&1
printf 'CD_DA\n\n// Track 1\nTRACK AUDIO\nTWO_CHANNEL_AUDIO\nAUDIOFILE "a.wav" 0\n' >audiofile.toc
corpus=$here/toc/corpus
"$pack" "$corpus/audio_pregap_data" totoc.toc totoc.bin
"$pack" "$corpus/mode2_raw" m2toc.toc m2toc.bin
"$pack" "$corpus/mode1" cookedtoc.toc cookedtoc.bin
"$pack" "$corpus/chdman_extracted" extracted.toc extracted.bin
"$pack" "$corpus/wave_audiofile" audiofile.toc a.wav

# CloneCD sets: one data track; audio then data; Mode 2; no .sub file.
disc ccd1 --format=ccd --lead-audio=0 --data-sectors=3
disc ccd2 --format=ccd --lead-audio=2 --pregap=none --data-sectors=2
disc ccd3 --format=ccd --mode=mode2 --lead-audio=0 --data-sectors=2
corpus=$here/ccd/corpus
"$pack" "$corpus/data" ccd1.ccd ccd1.img ccd1.sub
"$pack" "$corpus/audio_data" ccd2.ccd ccd2.img ccd2.sub
"$pack" "$corpus/mode2" ccd3.ccd ccd3.img ccd3.sub
"$pack" "$corpus/no_subchannel" ccd1.ccd ccd1.img -absent

# CHDs by chdman of the audio, data, audio disc, one per codec; the
# uncompressed one with a hunk of one frame, to stay small; Mode 2 and
# 2048-byte data.
corpus=$here/chd/corpus
for codec in cdzl cdlz cdfl; do
  chdman createcd -i multi.cue -o "$corpus/multi_$codec" -c "$codec" -f >/dev/null 2>&1
done
chdman createcd -i multi.cue -o "$corpus/multi_none" -c none -hs 2448 -f >/dev/null 2>&1
chdman createcd -i mode2.cue -o "$corpus/mode2_cdlz" -c cdlz -f >/dev/null 2>&1
chdman createcd -i cooked.cue -o "$corpus/mode1_2048_cdzl" -c cdzl -f >/dev/null 2>&1

# Nero images of an audio, data, audio disc (its pregap stored, as Nero
# stores one) and of the Mode 2 disc.
disc stored --lead-audio=2 --tail-audio=1 --data-sectors=2
corpus=$here/nrg/corpus
"$nrg_tail" "$corpus/audio_data_audio" stored.cue stored.bin
"$nrg_tail" "$corpus/mode2" mode2.cue mode2.bin

# WAVE files: CD audio with ffmpeg's LIST chunk and without; and mono at
# another rate, which is refused.
corpus=$here/wave/corpus
wave "$corpus/cd_audio" 0.01 -ac 2 -c:a pcm_s16le
wave "$corpus/cd_audio_bitexact" 0.01 -ac 2 -c:a pcm_s16le -fflags +bitexact -map_metadata -1
wave "$corpus/mono_22050" 0.01 -ac 1 -ar 22050 -c:a pcm_s16le

# The content tests: a file of each kind the table knows.
corpus=$here/detect/corpus
cp one.cue "$corpus/cue_sheet"
cp totoc.toc "$corpus/toc_file"
cp ccd1.ccd "$corpus/ccd_sheet"
cp "$here/chd/corpus/multi_cdzl" "$corpus/chd"
cp one.bin "$corpus/raw_sectors"
cp cooked.bin "$corpus/cooked_sectors"
{ printf 'MEDIA DESCRIPTOR'; head -c 48 /dev/zero; } >"$corpus/mds"
{ head -c 2352 multi.bin; printf 'NER5\0\0\0\0\0\0\0\0'; } >"$corpus/nrg"
{ head -c 100 /dev/zero; cat one.bin; } >"$corpus/raw_sectors_after_a_header"

# The stream finder: 2048-byte sectors of the maker's ISO images behind the
# three bytes of fuzz_scan's input (least frames 8, first sector, one
# track or two).
disc iso1 --format=iso --data-sectors=7 --movie=at=0,frames=8,video=100-400,audio=20
"$mkdisc" --format=iso --data-sectors=7 --movie=at=0,frames=8,video=100-300,audio=20 \
  --movie=frames=8,video=100-300,audio=20 iso2 >/dev/null
disc iso3 --format=iso --data-sectors=7 --movie=at=2,frames=10,video=40-90,audio=1052,stereo
{ printf '\007\000\000'; cat iso1.iso; } >"$scan_corpus/one_movie"
{ printf '\007\020\000'; cat iso2.iso; } >"$scan_corpus/two_movies_back_to_back"
{ printf '\003\000\000'; cat iso2.iso; } >"$scan_corpus/two_movies_least_four"
{ printf '\007\000\002'; cat iso3.iso; } >"$scan_corpus/stereo_in_second_track"
