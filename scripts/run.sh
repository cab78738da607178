#!/usr/bin/env bash
# Builds the shared object and the host simulator, then runs the first-download
# example session and shows its exchange. Extra arguments (such as --verbose)
# go to the simulator.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/build.sh" release TessalyAppBL tessaly_host >/dev/null
cd "$ROOT"
exec build/release/tools/tessaly_host --library build/release/libTessalyAppBL.so \
  examples/first_download.xml "$@"
