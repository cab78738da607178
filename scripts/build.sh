#!/usr/bin/env bash
# Configures and builds one build tree: build.sh <release|asan|tsan|clang|fuzz> [cmake targets...]
# release: optimised with debug info (gcc); asan: AddressSanitizer + UndefinedBehaviorSanitizer (gcc);
# tsan: ThreadSanitizer (gcc), for the messages the host delivers on threads of its own;
# clang: the release build with clang, so the code stays portable between the two compilers;
# fuzz: the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install_deps.sh"

kind=${1:-release}
shift || true
case "$kind" in
  release) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) options=(-DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON -DTESSALY_BUILD_BENCH=OFF) ;;
  tsan) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_SANITIZE_THREAD=ON -DTESSALY_BUILD_BENCH=OFF) ;;
  clang) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_BUILD_BENCH=OFF) ;;
  fuzz) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCH=OFF) ;;
  *) echo "usage: build.sh <release|asan|tsan|clang|fuzz> [targets...]" >&2; exit 2 ;;
esac

dir="$ROOT/build/$kind"
cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
