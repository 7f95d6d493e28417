#!/usr/bin/env bash
# Installs what is needed, builds only what playing needs (the player, its
# plug-ins and the demo game, not the tests and benchmarks), and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Plug-in libraries that games import are built with the player: add their
# targets to this list as they appear.
targets=(player demo)
known=$(cmake --build "$build" --target help 2>/dev/null || true)
for plugin in qoruSprite glimfit; do
  if grep -q "^${plugin}:" <<<"$known"; then targets+=("$plugin"); fi
done
cmake --build "$build" --target "${targets[@]}"
"$build"/player/player "$build"/demo
