#!/usr/bin/env bash
# All set-up on a fresh Debian machine, then the show on the generated demo talk.
# Usage: tools/demo.sh [presenter|kiosk]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-presenter}
"$root/tools/install-deps.sh"
"$root/tools/build.sh" "$program"
[ -f "$root/demo/.complete" ] || "$root/tools/make-demo-talk.sh" "$root/demo"
cd "$root/demo"
exec "$root/build/apps/$program"
