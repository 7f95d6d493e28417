#!/usr/bin/env bash
# Kills the player with SIGKILL at random moments while its game rewrites a
# flag file and a 64 KiB file in a loop, and checks after every kill that each
# file holds one whole generation (old or new content), never a torn one.
#   bench/soak/kill-saves.sh [KILLS] [PLAYER]
set -euo pipefail
kills=${1:-300}
player=${2:-$(dirname "$0")/../../build/player/player}
player=$(realpath "$player")
game=$(mktemp -d "${TMPDIR:-/tmp}/tv-kill-saves.XXXXXX")
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/script"
# Every word of a generation holds its number, so a torn file shows two.
printf '%s\r\n' \
  'int i;' 'int k;' 'int block;' \
  'void main()' '{' \
  '	block = new(65536);' \
  '	LoadGameFlag("flags.dat");' \
  '	i = gameflag[0];' \
  '	while (1) {' \
  '		i = i + 1;' \
  '		k = 0;' \
  '		while (k < 1024) { gameflag[k] = i; k = k + 1; }' \
  '		SaveGameFlag("flags.dat");' \
  '		k = 0;' \
  '		while (k < 16384) { *(block + k * 4) = i; k = k + 1; }' \
  '		SaveFile("block.dat", block, 65536);' \
  '	}' \
  '}' > "$game/script/gamestart.c"

generations() {  # the distinct words of a file, one a line
  od -An -v -tu4 -w4 "$1" | sort -u
}

torn=0
for ((n = 1; n <= kills; n++)); do
  (cd "$game" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$player" >/dev/null 2>&1) &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 400 + 50)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for f in flags.dat block.dat; do
    [ -f "$game/$f" ] || continue
    size=$(stat -c %s "$game/$f")
    count=$(generations "$game/$f" | wc -l)
    if { [ "$f" = flags.dat ] && [ "$size" -ne 4096 ]; } || { [ "$f" = block.dat ] && [ "$size" -ne 65536 ]; } ||
       [ "$count" -ne 1 ]; then
      echo "kill $n: $f is torn (size $size, $count generations)"
      torn=$((torn + 1))
    fi
  done
done
last=$(generations "$game/flags.dat" | head -n 1 | tr -d ' ')
leftovers=$(find "$game" -maxdepth 1 -type f -name ".*.new" | wc -l)
echo "$kills kills, $torn torn files, last generation $last, $leftovers half-named files left beside them (a kill between naming and renaming)"
[ "$torn" -eq 0 ]
