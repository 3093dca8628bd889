#!/usr/bin/env bash
# Launch cost of the app: time from starting `zuv-notch-ui` until its API
# answers GET /health, in a private home on a virtual X server.
# Usage: bench/app_launch.sh <build dir> [launches]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/app_session.sh"
app_bench_enter "$0" "$@"
build_dir=$(cd "${1:?usage: bench/app_launch.sh <build dir> [launches]}" && pwd)
runs=${2:-10}
app_bench_setup "$build_dir"
"$PROBE" launch "$runs" "$APP_PORT" "$WORK/app.log" "$APP"
