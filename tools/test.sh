#!/usr/bin/env bash
# All set-up on a fresh Debian machine, then every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/check-format.sh"
"$root/tools/check-backend-includes.sh"
"$root/tools/check-layers.sh"
# A new warning in the programs or their libraries fails the test command.
VELANDOR_WERROR=ON "$root/tools/build.sh"
cd "$root/build"
# Every test runs once: a failure is a fault to find, in the product or the test.
ctest --output-on-failure --timeout 900 "$@"
