#!/usr/bin/env bash
# Builds the shared object and loads it the way a host does, listing what it exports.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/build.sh" release TessalyAppBL load_check >/dev/null
"$ROOT/build/release/tools/load_check" "$ROOT/build/release/libTessalyAppBL.so"
