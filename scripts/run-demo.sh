#!/usr/bin/env bash
# Installs what is needed, builds only what playing needs (the player, its
# plug-ins and the demo game, not the tests and benchmarks), and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The demo target brings the player and the plug-ins it imports.
cmake --build "$build" --target player demo
"$build"/player/player "$build"/demo
