#!/usr/bin/env bash
# Idle cost of the app: resident memory once it has settled, and its wake-ups
# (context switches of all its threads) and CPU time over a quiet window;
# first with no card ever shown, then again after one card has come and gone,
# which shows timers or animations that outlive their card.
# Usage: bench/app_idle.sh <build dir> [settle seconds] [window seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/app_session.sh"
app_bench_enter "$0" "$@"
build_dir=$(cd "${1:?usage: bench/app_idle.sh <build dir> [settle s] [window s]}" && pwd)
settle=${2:-30}
window=${3:-10}
app_bench_setup "$build_dir"
app_bench_start

div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
status_field() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$APP_PID/status"; }
# Voluntary and involuntary switches summed over every thread.
switches() {
  cat /proc/"$APP_PID"/task/*/status 2> /dev/null |
    awk '/^voluntary_ctxt_switches/ { v += $2 } /^nonvoluntary_ctxt_switches/ { n += $2 } END { print v, n }'
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
have_perf() { command -v perf > /dev/null && perf stat -e context-switches -- true > /dev/null 2>&1; }

# Fills the row arrays with one column of figures.
rows=("VmRSS (MiB)" "VmHWM, peak RSS (MiB)" "threads" "voluntary switches in ${window} s (all threads)"
  "  wake-ups per second" "involuntary switches in ${window} s" "perf context-switches in ${window} s"
  "CPU time in ${window} s (ms)")
measure() {
  local -n column=$1
  local voluntary0 involuntary0 voluntary1 involuntary1 ticks0 ticks1 perf_count="n/a"
  read -r voluntary0 involuntary0 <<< "$(switches)"
  ticks0=$(cpu_ticks)
  if have_perf; then
    perf stat -x, -e context-switches -p "$APP_PID" -o "$WORK/perf.txt" -- sleep "$window" 2> /dev/null
    perf_count=$(awk -F, '/context-switches/ { print $1 }' "$WORK/perf.txt")
    # perf counts nothing for threads that never ran in the window.
    [ "$perf_count" = "<not counted>" ] && perf_count=0
  else
    sleep "$window"
  fi
  read -r voluntary1 involuntary1 <<< "$(switches)"
  ticks1=$(cpu_ticks)
  column=("$(div "$(status_field VmRSS)" 1024)" "$(div "$(status_field VmHWM)" 1024)" "$(status_field Threads)"
    "$((voluntary1 - voluntary0))" "$(div "$((voluntary1 - voluntary0))" "$window")"
    "$((involuntary1 - involuntary0))" "$perf_count"
    "$(div "$(((ticks1 - ticks0) * 1000))" "$(getconf CLK_TCK)")")
}

sleep "$settle"
measure fresh
"$ZUV" notify "idle check" --port "$APP_PORT" > /dev/null
# The card types itself out, stays its appearance time and closes well
# within the settle time.
sleep "$settle"
measure after

printf '%-46s %14s %14s\n' "idle app, settled ${settle} s" "no card yet" "after a card"
for i in "${!rows[@]}"; do
  printf '%-46s %14s %14s\n' "${rows[$i]}" "${fresh[$i]}" "${after[$i]}"
done
