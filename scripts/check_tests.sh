#!/usr/bin/env bash
# Holds a build tree's tests against the source tree: check_tests.sh <build dir>.
# Every `*_test.cpp` and `*_test.c` of the tree must be built into a program
# that ctest runs, and every GoogleTest program must also pass when run whole,
# as from a shell or a debugger, not only one case per process as ctest runs
# it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?usage: check_tests.sh <build dir>}" && pwd)
manifest="$build/test_manifest.txt"
[[ -f "$manifest" ]] || { echo "no test manifest in $build" >&2; exit 1; }

listed=$(ctest --test-dir "$build" --show-only=json-v1)
failed=0

while IFS= read -r source; do
  line=$(grep -F -- "$source|" "$manifest" || true)
  if [[ -z "$line" ]]; then
    echo "not built as a test: ${source#"$ROOT"/}"
    failed=1
    continue
  fi
  program=$(cut -d'|' -f2 <<<"$line")
  if ! grep -qF -- "\"$program\"" <<<"$listed"; then
    echo "built but run by no ctest test: ${source#"$ROOT"/}"
    failed=1
  fi
done < <(find "$ROOT" \( -path "$ROOT/build" -o -path "$ROOT/build-*" -o -path "$ROOT/.git" \) -prune \
              -o \( -name '*_test.cpp' -o -name '*_test.c' \) -print | sort)

while IFS='|' read -r source program kind; do
  [[ "$kind" == gtest ]] || continue
  if ! (cd "$(dirname "$program")" && "$program" --gtest_brief=1 >"$build/whole_run.log" 2>&1); then
    echo "fails when run whole: ${program#"$build"/} (from ${source#"$ROOT"/})"
    tail -n 30 "$build/whole_run.log"
    failed=1
  fi
done <"$manifest"

if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "every test source is built and run by ctest, and every test program passes run whole"
