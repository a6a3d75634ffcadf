#!/usr/bin/env bash
# Configures and builds into build/: everything, or only the targets named.
# Usage: [VELANDOR_WERROR=ON] [VELANDOR_JOBS=N] tools/build.sh [TARGET...]
# VELANDOR_WERROR=ON (the test command's build) makes a warning in the programs
# and their libraries fail the build; without it (the default) warnings are shown only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELANDOR_WERROR="${VELANDOR_WERROR:-OFF}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# One compile job per core, but no more than the free memory holds: a sanitized
# test source takes about 0.6 GiB to compile, and a machine that runs out of
# memory thrashes instead of building.
# VELANDOR_JOBS=N sets a lower ceiling where several builds share the machine.
jobs=${VELANDOR_JOBS:-$(nproc)}
avail_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kib:-0}" -gt 0 ]; then
  by_memory=$((avail_kib / 650000))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
cmake --build "$root/build" -j"$jobs" "${targets[@]}"
