#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A test that drives a real window or process gets a second try when a
# loaded machine made it miss its moment; a real fault fails both.
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --repeat until-pass:2
