#!/usr/bin/env bash
# Whole round trip of `zuv notify` against the running app, beside
# `notify-send` to dunst (a notification daemon on the same X server and
# private D-Bus session) or, where dunst cannot run, beside curl posting the
# same card.
# Usage: bench/app_notify.sh <build dir> [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/app_session.sh"
app_bench_enter "$0" "$@"
build_dir=$(cd "${1:?usage: bench/app_notify.sh <build dir> [runs]}" && pwd)
runs=${2:-200}
app_bench_setup "$build_dir"
app_bench_start

dunst_ready() {
  command -v dunst > /dev/null && command -v notify-send > /dev/null || return 1
  dunst > "$WORK/dunst.log" 2>&1 &
  app_bench_pids+=($!)
  local _
  for _ in $(seq 100); do
    # Asks the bus only: a notify-send here could start a second daemon.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2> /dev/null | grep -q true &&
      return 0
    sleep 0.05
  done
  return 1
}

if dunst_ready; then
  "$PROBE" compare "$runs" "zuv notify" "notify-send (dunst)" \
    -- "$ZUV" notify x --port "$APP_PORT" \
    -- notify-send -t 1 x
else
  echo "(dunst cannot run here: curl is the reference)"
  "$PROBE" compare "$runs" "zuv notify" "curl -s -d ... /overlay" \
    -- "$ZUV" notify x --port "$APP_PORT" \
    -- curl -s -o /dev/null -d '{"message":"x"}' "http://127.0.0.1:$APP_PORT/overlay"
fi
