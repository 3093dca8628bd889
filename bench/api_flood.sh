#!/usr/bin/env bash
# More clients at once than the loopback API server takes: every client must
# get a whole reply, 200 or 503 {"error":"busy"}, and none a reset.
# Usage: bench/api_flood.sh <build dir> [clients] [seconds]
set -euo pipefail
build_dir=$(cd "${1:?usage: bench/api_flood.sh <build dir> [clients] [seconds]}" && pwd)
clients=${2:-200}
seconds=${3:-5}
for program in "$build_dir/bench/api_host" "$build_dir/bench/api_flood"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: configure with -DZUV_BUILD_BENCH=ON and build" >&2
    exit 1
  fi
done
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$build_dir/bench/api_host" "$port" &
host=$!
trap 'kill "$host" 2> /dev/null || true; wait 2> /dev/null || true' EXIT
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/health" && break
  sleep 0.05
done
"$build_dir/bench/api_flood" "$port" "$clients" "$seconds"
