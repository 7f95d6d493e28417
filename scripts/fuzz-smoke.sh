#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers into build-fuzz/ (or
# $FUZZ_BUILD_DIR) and runs each for $FUZZ_SECONDS seconds (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTV_BUILD_FUZZ=ON -DTV_BUILD_TESTS=OFF -DTV_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" >/dev/null
cmake --build "$build"
status=0
for fuzzer in $(find "$build/fuzz" -type f -name '*_fuzzer' -perm -u+x | sort); do
  name=$(basename "$fuzzer")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/$(basename "$(dirname "$fuzzer")")/seeds"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "== $name: ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" 2>"$build/$name.log"; then
    tail -40 "$build/$name.log"
    status=1
  else
    grep -E "^(Done|#[0-9]+ *DONE)" "$build/$name.log" | tail -1 || true
  fi
done
exit $status
