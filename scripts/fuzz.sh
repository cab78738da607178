#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs them:
#   fuzz.sh [target|all] [seconds]   one target or every one, for the given time each (30)
#   fuzz.sh seeds                     regenerates the seed corpora under fuzz/corpus/
# A run starts from the target's seeds and kept findings with the dictionary,
# and fails on any crash, leak, timeout (2 s per input) or out-of-memory
# (2048 MB). The failing input is left in build/fuzz/findings/<target>/; new
# inputs a run finds gather in build/fuzz/work/<target>/ and feed later runs.
# Extra libFuzzer flags can be given in FUZZ_FLAGS.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TARGETS=(plugin xml records config formats)

which=${1:-all}
seconds=${2:-30}

if [[ "$which" == seeds ]]; then
  "$ROOT/scripts/build.sh" release fuzz_seeds >/dev/null
  rm -rf "$ROOT/fuzz/corpus"
  "$ROOT/build/release/fuzz/fuzz_seeds" "$ROOT"
  exit 0
fi

if [[ "$which" == all ]]; then
  run=("${TARGETS[@]}")
elif [[ " ${TARGETS[*]} " == *" $which "* ]]; then
  run=("$which")
else
  echo "usage: fuzz.sh [${TARGETS[*]// /|}|all|seeds] [seconds]" >&2
  exit 2
fi

# The targets write their files into a scratch folder under TMPDIR; memory
# backed, a busy disk cannot stall an input past the timeout.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

build_targets=()
for target in "${run[@]}"; do build_targets+=("fuzz_$target"); done
"$ROOT/scripts/build.sh" fuzz "${build_targets[@]}" >/dev/null

for target in "${run[@]}"; do
  work="$ROOT/build/fuzz/work/$target"
  findings="$ROOT/build/fuzz/findings/$target"
  mkdir -p "$work" "$findings"
  corpora=("$work" "$ROOT/fuzz/corpus/$target")
  [[ -d "$ROOT/fuzz/regressions/$target" ]] && corpora+=("$ROOT/fuzz/regressions/$target")
  echo "-- fuzzing $target for ${seconds} s"
  # shellcheck disable=SC2086
  if ! "$ROOT/build/fuzz/fuzz/fuzz_$target" "${corpora[@]}" \
      -dict="$ROOT/fuzz/tessaly.dict" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -timeout=2 -print_final_stats=1 \
      -artifact_prefix="$findings/" ${FUZZ_FLAGS:-} >"$findings/log" 2>&1; then
    tail -n 60 "$findings/log"
    echo "fuzzing $target failed; the input is in $findings/" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+\s+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$findings/log" || true
done
