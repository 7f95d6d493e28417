#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $FUZZ_BUILD_DIR)
# and runs each for a short time: FUZZ_SECONDS each (default 20). A target
# fuzz/<area>/<name>_fuzz.cpp built as fuzz_<name> picks up <name>.dict
# beside its source as its dictionary and the files in seeds/ there as the
# start of its corpus. Findings go to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
source scripts/fuzz-targets.sh
status=0
while IFS= read -r target; do
  name=$(basename "$target")
  source_dir=$(source_of "$name")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  # Inputs kept beside the target (findings that once failed, and the corpus
  # of the last campaign) seed its corpus.
  for kept in "$source_dir/seeds" "$source_dir/corpus/$name"; do
    [ -d "$kept" ] && cp -n "$kept"/* "$corpus"/ 2>/dev/null || true
  done
  args=(-max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$build/findings/$name-")
  [ -f "$source_dir/${name#fuzz_}.dict" ] && args+=(-dict="$source_dir/${name#fuzz_}.dict")
  echo "== $name for ${seconds}s"
  if ! "$target" "${args[@]}" "$corpus" 2>"$build/findings/$name.log"; then
    echo "$name FAILED, see $build/findings/$name.log"
    tail -n 30 "$build/findings/$name.log"
    status=1
  else
    grep -E "^Done|#[0-9]+.*DONE" "$build/findings/$name.log" | tail -n 1 || true
  fi
done < <(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
exit $status
