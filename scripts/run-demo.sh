#!/usr/bin/env bash
# Installs what is needed, builds, and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
"${BUILD_DIR:-build}"/bench/vm/vm_bench --benchmark_min_time=0.2
