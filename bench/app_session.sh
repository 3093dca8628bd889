# Sourced by the bench/app_*.sh scripts (not run by itself): a private
# world for the real app, like the end-to-end tests' launcher gives it.
#   app_bench_enter "$0" "$@"  re-runs the script, without a display under a
#                              virtual X server, and in a private D-Bus session
#   app_bench_setup <build>    checks the binaries and makes a temporary home
#                              with its settings: APP, ZUV, PROBE, APP_PORT, WORK
#   app_bench_start            starts the app and waits for its API: APP_PID
# Everything started is ended and the home removed when the script exits.

app_bench_enter() {
  local script=$1
  shift
  # The display first, so that the bus and what it starts can reach it.
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$script" "$@"
  fi
  if [ -z "${ZUV_APP_BENCH_SESSION:-}" ]; then
    export ZUV_APP_BENCH_SESSION=1
    exec dbus-run-session -- "$script" "$@"
  fi
}

app_bench_pids=()
app_bench_cleanup() {
  local pid
  for pid in "${app_bench_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
}
trap app_bench_cleanup EXIT

app_bench_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

app_bench_setup() {
  local build_dir=$1 program
  APP="$build_dir/zuv-notch-ui"
  ZUV="$build_dir/zuv"
  PROBE="$build_dir/bench/app_probe"
  for program in "$APP" "$ZUV" "$PROBE"; do
    if [ ! -x "$program" ]; then
      echo "$program is missing: configure with -DZUV_BUILD_BENCH=ON and build" >&2
      exit 1
    fi
  done
  if ! command -v curl > /dev/null; then
    echo "curl is missing: run scripts/install-bench-deps" >&2
    exit 1
  fi
  WORK=$(mktemp -d /tmp/zuv-app-bench.XXXXXX)
  APP_PORT=$(app_bench_free_port)
  export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
  export XDG_RUNTIME_DIR="$WORK/home/runtime" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  mkdir -p "$XDG_CONFIG_HOME/zuv-notch-ui" "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
  cat > "$XDG_CONFIG_HOME/zuv-notch-ui/zuv-notch-ui.conf" << CONF
[General]
overlay.apiPort=$APP_PORT
overlay.hasCompletedOnboarding=true
overlay.startupEnabled=false
CONF
}

app_bench_start() {
  "$APP" >> "$WORK/app.log" 2>&1 &
  APP_PID=$!
  app_bench_pids+=("$APP_PID")
  local _
  for _ in $(seq 400); do
    curl -s -o /dev/null "http://127.0.0.1:$APP_PORT/health" && return 0
    kill -0 "$APP_PID" 2> /dev/null || break
    sleep 0.05
  done
  echo "the app's API did not come up; its output:" >&2
  cat "$WORK/app.log" >&2
  exit 1
}
