#!/usr/bin/env bash
# Builds the sound and music tests with ThreadSanitizer into build-tsan/ (or
# $TSAN_BUILD_DIR) and runs them: the audio thread and the main thread must
# share nothing without the mixer's lock, and the MIDI tick thread and the
# CD stream thread hand over to the main thread without a data race.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target sound_tests music_tests
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$build/tests/sound/sound_tests"
# FluidSynth loads samples with OpenMP, whose runtime TSan cannot see into:
# one OpenMP thread keeps its reports about our own code.
OMP_NUM_THREADS=1 TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$build/tests/music/music_tests"
