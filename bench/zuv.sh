#!/usr/bin/env bash
# Start-up cost of the companion: median whole-process time of `zuv health`
# beside `curl -s` of the same URL, against a loopback stand-in for the app.
# Usage: bench/zuv.sh <build dir> [runs]
set -euo pipefail
build_dir=$(cd "${1:?usage: bench/zuv.sh <build dir> [runs]}" && pwd)
runs=${2:-300}
if ! command -v curl > /dev/null; then
  echo "curl is missing: run scripts/install-bench-deps" >&2
  exit 1
fi
for program in "$build_dir/zuv" "$build_dir/bench/zuv_versus_curl"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: configure with -DZUV_BUILD_BENCH=ON and build" >&2
    exit 1
  fi
done
"$build_dir/bench/zuv_versus_curl" "$build_dir/zuv" "$runs"
