#!/usr/bin/env bash
# The benchmark report: installs what is missing, builds the benchmark programs,
# makes the demo talk, runs the presenter (instrumented, and the real program
# unpaced and at 1,000 ticks a second) and mpv driven over its IPC socket in
# turn on it, and writes docs/benchmarks.md.
# Usage: tools/benchmarks.sh [ROUNDS] (default 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
"$root/tools/install-deps.sh"
"$root/tools/build.sh" presenter presenter_bench finale_bench copy_bench
"$root/tools/make-demo-talk.sh" "$root/build/demo-talk"
BUILD_DIR="$root/build" SOURCE_DIR="$root" /usr/bin/python3 "$root/tests/bench/compare.py" \
  --rounds "$rounds" --out "$root/docs/benchmarks.md"
