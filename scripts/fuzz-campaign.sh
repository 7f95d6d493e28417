#!/usr/bin/env bash
# A long fuzz campaign: every target at once on the machine's cores for
# FUZZ_MINUTES of wall time (default 15), then each target's corpus merged
# down into fuzz/<area>/corpus/<name>/, which is kept in the repository and
# seeds the next run (and the short smoke run in CI). Findings go to
# build-fuzz/findings/; a summary line per target goes to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
minutes=${FUZZ_MINUTES:-15}
source scripts/fuzz-targets.sh

# FUZZ_TARGETS (a pattern of names, e.g. 'fuzz_smf|fuzz_text') narrows the run.
mapfile -t targets < <(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort | grep -E "/(${FUZZ_TARGETS:-fuzz_.*})\$")
cores=$(nproc)
workers=${FUZZ_WORKERS:-$(( cores / ${#targets[@]} ))}
[ "$workers" -ge 1 ] || workers=1
mkdir -p "$build/campaign"
# Findings of earlier runs stay in findings/; only those of this run count.
start="$build/campaign/.started"
touch "$start"

for target in "${targets[@]}"; do
  name=$(basename "$target")
  src=$(source_of "$name")
  work="$build/campaign/$name"
  mkdir -p "$work"
  for kept in "$src/corpus/$name" "$src/seeds"; do
    [ -d "$kept" ] && cp -n "$kept"/* "$work"/ 2>/dev/null || true
  done
  args=(-max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=10 -fork="$workers"
        -ignore_crashes=1 -artifact_prefix="$build/findings/$name-")
  [ -f "$src/${name#fuzz_}.dict" ] && args+=(-dict="$src/${name#fuzz_}.dict")
  "$target" "${args[@]}" "$work" >"$build/findings/$name.campaign.log" 2>&1 &
done
wait

status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  src=$(source_of "$name")
  kept="$src/corpus/$name"
  mkdir -p "$kept"
  "$target" -merge=1 "$kept" "$build/campaign/$name" >/dev/null 2>&1 || true
  runs=$(grep -oE 'exec/s|#[0-9]+' "$build/findings/$name.campaign.log" | grep -oE '[0-9]+' | sort -n | tail -n 1)
  crashes=$(find "$build/findings" -name "$name-*" -type f -newer "$start" | wc -l)
  echo "$name: ${runs:-0} runs in ${minutes} min x $workers workers, $crashes findings, $(ls "$kept" | wc -l) corpus files kept"
  [ "$crashes" -eq 0 ] || status=1
done
exit $status
