#!/usr/bin/env bash
# Builds the sound tests with ThreadSanitizer into build-tsan/ (or
# $TSAN_BUILD_DIR) and runs them: the audio thread and the main thread must
# share nothing without the mixer's lock.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target sound_tests
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$build/tests/sound/sound_tests"
