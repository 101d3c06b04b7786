#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The picture quality of mixencode against cjpeg (libjpeg-turbo: 4:2:0, the
# standard tables) at the same bytes a picture, on real photographs (those
# Debian's python3-skimage ships). Each photograph is made 256 x 240 RGB by
# ffmpeg; cjpeg encodes it at each quality, and mixencode encodes it as a
# one-frame movie with --size allowing the JPEG file's bytes (the 4 bytes of
# a frame record aside). Both are decoded to RGB (djpeg, mixdecode --png)
# and compared with the photograph: PSNR over R, G and B.
#   bench/quality.sh [--smoke] [--build=DIR] [--mixencode=PATH] [--mixdecode=PATH] [--work=DIR]
# Reported: one line a photograph and quality, and the mean difference.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$ROOT/bench/common.sh"

SMOKE=no
BUILD_DIR=$ROOT/build
WORK_PARENT=${TMPDIR:-/tmp}
for arg in "$@"; do
  case "$arg" in
    --smoke) SMOKE=yes ;;
    --build=*) BUILD_DIR=${arg#*=} ;;
    --mixencode=*) MIXENCODE=${arg#*=} ;;
    --mixdecode=*) MIXDECODE=${arg#*=} ;;
    --work=*) WORK_PARENT=${arg#*=} ;;
    --help) show_help "$0"; exit 0 ;;
    *) die "unknown option '$arg'" ;;
  esac
done
MIXENCODE=${MIXENCODE:-$BUILD_DIR/src/mixencode/mixencode}
MIXDECODE=${MIXDECODE:-$BUILD_DIR/src/mixdecode/mixdecode}
PHOTOS=/usr/lib/python3/dist-packages/skimage/data
for p in "$MIXENCODE" "$MIXDECODE"; do
  [ -x "$p" ] || die "no program at '$p' (build mixencode and mixdecode)"
done
for p in cjpeg djpeg ffmpeg python3; do
  command -v "$p" >/dev/null || die "$p is needed (Debian packages libjpeg-turbo-progs, ffmpeg, python3)"
done
[ -d "$PHOTOS" ] || die "no photographs in $PHOTOS (Debian package python3-skimage)"

WORK=$(mktemp -d "$WORK_PARENT/mixencode-quality.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
photos=(astronaut.png chelsea.png coffee.png rocket.jpg motorcycle_left.png hubble_deep_field.jpg)
qualities=(30 50 75 90)
if [ "$SMOKE" = yes ]; then
  photos=(coffee.png)
  qualities=(50)
fi

# psnr A.rgb B.rgb: PSNR over all samples of two raw RGB files.
psnr() {
  python3 - "$1" "$2" <<'PY'
import math, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
assert len(a) == len(b) and a, "pictures of different sizes"
mse = sum((x - y) * (x - y) for x, y in zip(a, b)) / len(a)
print("%.2f" % (99 if mse == 0 else 10 * math.log10(255 * 255 / mse)))
PY
}

cd "$WORK"
printf '%-22s %3s %7s %9s %9s %7s\n' photograph Q bytes cjpeg_dB ours_dB diff
sum=0
count=0
for photo in "${photos[@]}"; do
  name=${photo%.*}
  ffmpeg -v error -y -i "$PHOTOS/$photo" -vf "scale=256:240:flags=lanczos,format=rgb24" "$name.ppm"
  ffmpeg -v error -y -i "$name.ppm" -f rawvideo -pix_fmt rgb24 "$name.rgb"
  for q in "${qualities[@]}"; do
    cjpeg -quality "$q" -sample 2x2 -outfile "$name-$q.jpg" "$name.ppm"
    djpeg -ppm -outfile "$name-$q.jpg.ppm" "$name-$q.jpg"
    ffmpeg -v error -y -i "$name-$q.jpg.ppm" -f rawvideo -pix_fmt rgb24 "$name-$q.jpg.rgb"
    bytes=$(stat -c %s "$name-$q.jpg")
    "$MIXENCODE" --size=$((bytes + 4)) --sound=none --fps=1 "$name.ppm" "$name-$q.MIX" >/dev/null 2>"$name-$q.err" ||
      die "mixencode $name at $bytes bytes: $(cat "$name-$q.err")"
    rm -rf "png-$q"
    "$MIXDECODE" "$name-$q.MIX" --png="png-$q" >/dev/null
    ffmpeg -v error -y -i "png-$q/FRAME00001.PNG" -f rawvideo -pix_fmt rgb24 "$name-$q.mix.rgb"
    theirs=$(psnr "$name.rgb" "$name-$q.jpg.rgb")
    ours=$(psnr "$name.rgb" "$name-$q.mix.rgb")
    diff=$(python3 -c "print('%.2f' % ($ours - $theirs))")
    printf '%-22s %3s %7s %9s %9s %7s\n' "$name" "$q" "$bytes" "$theirs" "$ours" "$diff"
    sum=$(python3 -c "print($sum + $diff)")
    count=$((count + 1))
  done
done
python3 -c "print('mean difference (ours - cjpeg): %.2f dB over %d pictures' % ($sum / $count, $count))"
