#!/usr/bin/env bash
# The soak run: the soak game under AddressSanitizer and LeakSanitizer for
# FRAMES frames (default 100000) with pacing off, in a build of its own
# (build-asan/). Reports frames per second and the peak resident size;
# fails on any sanitizer report.
#   bench/soak/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/../.."
frames=${1:-100000}
build=${SOAK_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_SANITIZE=address \
  -DTV_BUILD_TESTS=OFF -DTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target player qoruSprite glimfit demo

game=$(mktemp -d "${TMPDIR:-/tmp}/tv-soak.XXXXXX")
trap 'rm -rf "$game"' EXIT
cp -r bench/soak/game/. "$game"/
cp "$build/demo/sprites.bmp" "$game/soak.bmp"
cp "$build/demo/catch.wav" "$game/soak.wav"
cp "$build/demo/music.mid" "$game/soak.mid"
# The frame count goes in as game flag 0 (little-endian), the rest zero.
{
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((frames & 255)) $((frames >> 8 & 255)) $((frames >> 16 & 255)) $((frames >> 24 & 255)))"
  head -c 4092 /dev/zero
} > "$game/soak.dat"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:quarantine_size_mb=16
export LSAN_OPTIONS=suppressions=$(pwd)/bench/soak/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$game/rss" "$build/player/player" "$game" >"$game/out" 2>&1 || true
end=$(date +%s.%N)
reached=$(od -An -j4 -N4 -td4 "$game/soak.dat" | tr -d ' ')
if grep -q "ERROR: \(AddressSanitizer\|LeakSanitizer\)" "$game/out"; then
  grep -A30 "ERROR:" "$game/out" | head -60
  echo "soak: sanitizer report after $reached frames"
  exit 1
fi
[ -s "$game/ErrorLog.txt" ] && iconv -f CP932 -t UTF-8 "$game/ErrorLog.txt" | tail -n 5
[ "$reached" = "$frames" ] || tail -n 20 "$game/out"
echo "soak: $reached of $frames frames, $(awk "BEGIN { printf \"%d\", $reached / ($end - $start) }") frames/s, peak RSS $(( $(tail -n 1 "$game/rss") / 1024 )) MiB"
[ "$reached" = "$frames" ]
