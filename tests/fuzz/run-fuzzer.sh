#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it for a bounded time.
# Usage: run-fuzzer.sh CLANG OUTPUT SECONDS SEED_DIR QT_FLAGS_FILE COMPILER_ARGS...
set -euo pipefail
clang=$1 output=$2 seconds=$3 seeds=$4 qt_flags=$5
shift 5

"$clang" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$@" @"$qt_flags" -o "$output"

# A fresh working corpus each run, started from the checked-in seeds.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cd "$(dirname "$output")"
ASAN_OPTIONS=detect_leaks=1 "$output" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -print_final_stats=1 "$corpus" "$seeds"
