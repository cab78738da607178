#!/usr/bin/env bash
# Builds the release tree's benchmark programs (every bench/*_bench.cpp) and
# runs them, each in one process, reporting the median of a few repetitions.
# Extra arguments go to every program (for example --benchmark_filter=Wrapper).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
programs=()
for source in "$ROOT"/bench/*_bench.cpp; do
  programs+=("$(basename "$source" .cpp)")
done
"$ROOT/scripts/build.sh" release "${programs[@]}" >/dev/null
for program in "${programs[@]}"; do
  echo "== $program"
  "$ROOT/build/release/bench/$program" --benchmark_repetitions=3 --benchmark_min_time=0.2 \
    --benchmark_report_aggregates_only=true "$@"
done
