#!/usr/bin/env bash
# Configures and builds into build/: everything, or only the targets named.
# Usage: [VELANDOR_WERROR=ON] tools/build.sh [TARGET...]
# VELANDOR_WERROR=ON (the test command's build) makes a warning in the programs
# and their libraries fail the build; without it (the default) warnings are shown only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELANDOR_WERROR="${VELANDOR_WERROR:-OFF}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$root/build" -j"$(nproc)" "${targets[@]}"
