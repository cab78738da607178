#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build (with
# the check that every test source is built and run, and that every test program
# passes run whole as well as one case per process), the clang build, the sanitizer build (leak detection on), the thread sanitizer build (the
# messages the host delivers on threads of its own; any report fails), the 32-bit layout
# check of the C boundary header, and a bounded run of every fuzz target. Fails on the
# first failure.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install_deps.sh"
jobs=$(nproc)

echo "== 32-bit boundary layout"
for lang in c c++; do
  gcc -m32 -fsyntax-only -Wall -Wextra -Werror -I"$ROOT" -x "$lang" "$ROOT/include/tessaly_app_bl.h"
done

echo "== normal build"
"$ROOT/scripts/build.sh" release
ctest --test-dir "$ROOT/build/release" --output-on-failure -j "$jobs"
echo "== every test source registered, every test program passing run whole"
"$ROOT/scripts/check_tests.sh" "$ROOT/build/release"

echo "== clang build"
"$ROOT/scripts/build.sh" clang
ctest --test-dir "$ROOT/build/clang" --output-on-failure -j "$jobs"

echo "== sanitizer build"
"$ROOT/scripts/build.sh" asan
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ROOT/build/asan" --output-on-failure -j "$jobs"

echo "== thread sanitizer build"
"$ROOT/scripts/build.sh" tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$ROOT/build/tsan" --output-on-failure -j "$jobs"

echo "== fuzzing, every target for 30 s"
"$ROOT/scripts/fuzz.sh" all 30

echo "== all tests passed"
