#!/usr/bin/env bash
# Load on the loopback API server: requests per second and latency of
# GET /health and POST /overlay under wrk, beside nginx serving the same
# replies from a private config on loopback as the reference.
# Usage: bench/api_load.sh <build dir> [seconds per run] [connections]
set -euo pipefail
build_dir=$(cd "${1:?usage: bench/api_load.sh <build dir> [seconds] [connections]}" && pwd)
seconds=${2:-5}
connections=${3:-32}
host="$build_dir/bench/api_host"
for tool in wrk nginx curl; do
  if ! command -v "$tool" > /dev/null && [ ! -x "/usr/sbin/$tool" ]; then
    echo "$tool is missing: run scripts/install-bench-deps" >&2
    exit 1
  fi
done
if [ ! -x "$host" ]; then
  echo "$host is missing: configure with -DZUV_BUILD_BENCH=ON and build" >&2
  exit 1
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_for() {
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$1/health" && return 0
    sleep 0.05
  done
  echo "nothing answers on port $1" >&2
  exit 1
}

api_port=$(free_port)
"$host" "$api_port" &
pids+=($!)

nginx_port=$(free_port)
health_body="{\"status\":\"ok\",\"port\":$nginx_port,\"games\":[\"tic_tac_toe\",\"snake\",\"hangman\"]}"
cat > "$work/nginx.conf" << CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    default_type application/json;
    add_header Access-Control-Allow-Origin * always;
    location = /health { return 200 '$health_body'; }
    location = /overlay { return 200 '{"status":"updated"}'; }
  }
}
CONF
"$nginx_bin" -p "$work" -c "$work/nginx.conf" &
pids+=($!)

cat > "$work/overlay.lua" << 'LUA'
wrk.method = "POST"
wrk.body = '{"message":"Build finished in 42 s","name":"CI","accent_hex":"#4ADE80"}'
wrk.headers["Content-Type"] = "application/json"
LUA

wait_for "$api_port"
wait_for "$nginx_port"

# Prints: requests/s, p50, p99, errors (socket errors and non-2xx replies).
measure() {
  local port=$1 path=$2 script=$3 output
  output=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency ${script:+-s "$script"} "http://127.0.0.1:$port$path")
  awk '
    /Requests\/sec:/ { rps = $2 }
    $1 == "50%" { p50 = $2 }
    $1 == "99%" { p99 = $2 }
    /Socket errors:/ { errors += $4 + $6 + $8 + $10 }
    /Non-2xx or 3xx responses:/ { errors += $5 }
    END { printf "%s %s %s %d\n", rps, p50, p99, errors }
  ' <<< "$output"
}

echo "wrk: 2 threads, $connections connections, ${seconds} s per run, one request per connection"
printf '%-14s %12s %9s %9s %7s | %12s %9s %9s %7s | %s\n' \
  route "zuv req/s" p50 p99 errors "nginx req/s" p50 p99 errors "zuv/nginx"
for route in "GET /health" "POST /overlay"; do
  path=${route#* }
  script=""
  [ "${route%% *}" = POST ] && script="$work/overlay.lua"
  read -r zuv_rps zuv_p50 zuv_p99 zuv_errors <<< "$(measure "$api_port" "$path" "$script")"
  read -r ng_rps ng_p50 ng_p99 ng_errors <<< "$(measure "$nginx_port" "$path" "$script")"
  ratio=$(awk -v a="$zuv_rps" -v b="$ng_rps" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-14s %12s %9s %9s %7s | %12s %9s %9s %7s | %s\n' \
    "$route" "$zuv_rps" "$zuv_p50" "$zuv_p99" "$zuv_errors" "$ng_rps" "$ng_p50" "$ng_p99" "$ng_errors" "$ratio"
done
