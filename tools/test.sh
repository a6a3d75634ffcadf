#!/usr/bin/env bash
# All set-up on a fresh Debian machine, then every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
cd "$root/build"
# A failing test is run once more, for the real-program tests: the player's timing on
# a loaded 2-core machine can miss a frame; a second failure fails the run.
ctest --output-on-failure --timeout 900 --repeat until-pass:2 "$@"
