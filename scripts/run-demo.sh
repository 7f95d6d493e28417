#!/usr/bin/env bash
# Installs what is needed, builds, and runs the demo game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
"${BUILD_DIR:-build}"/player/player "${BUILD_DIR:-build}"/demo
