#!/usr/bin/env bash
# What a heavy animated image costs the running app: crafted GIFs of tiny
# frames on a large canvas, posted as a card's image; meanwhile GET /health is
# asked again and again. Reports the slowest answer while the card reveals
# and plays its image, and the app's peak resident memory so far.
# Usage: bench/app_heavy_image.sh <build dir> [seconds per image]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/app_session.sh"
app_bench_enter "$0" "$@"
build_dir=$(cd "${1:?usage: bench/app_heavy_image.sh <build dir> [seconds per image]}" && pwd)
seconds=${2:-6}
app_bench_setup "$build_dir"
GIF="$build_dir/bench/crafted_gif"
[ -x "$GIF" ] || { echo "$GIF is missing: configure with -DZUV_BUILD_BENCH=ON and build" >&2; exit 1; }
app_bench_start

peak_mib() { awk '$1 == "VmHWM:" { printf "%.0f", $2 / 1024 }' "/proc/$APP_PID/status"; }

# The slowest of the answers to GET /health over the given seconds, in ms.
slowest_health() {
  local until=$((SECONDS + $1)) slowest=0 took
  while [ "$SECONDS" -lt "$until" ]; do
    took=$(curl -s -o /dev/null -m 60 -w '%{time_total}' "http://127.0.0.1:$APP_PORT/health")
    slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b * 1000 > a) ? b * 1000 : a }')
  done
  printf '%.0f' "$slowest"
}

printf '%-34s %10s %18s %16s\n' "animated GIF posted to /overlay" "file (bytes)" "slowest /health (ms)" "peak RSS (MiB)"
printf '%-34s %10s %18s %16s\n' "none (app started)" "-" "$(slowest_health 1)" "$(peak_mib)"
for size in "3000 3000 300" "2000 2000 200" "2048 2048 16"; do
  read -r width height frames <<< "$size"
  "$GIF" "$width" "$height" "$frames" > "$WORK/image.gif"
  printf '{"message":"heavy","image_base64":"%s"}' "$(base64 -w0 "$WORK/image.gif")" > "$WORK/body.json"
  curl -s -o /dev/null -m 60 --data-binary "@$WORK/body.json" "http://127.0.0.1:$APP_PORT/overlay"
  slowest=$(slowest_health "$seconds")
  printf '%-34s %10s %18s %16s\n' "${frames} frames of ${width} x ${height}" \
    "$(stat -c %s "$WORK/image.gif")" "$slowest" "$(peak_mib)"
done
