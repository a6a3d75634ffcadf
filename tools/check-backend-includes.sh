#!/usr/bin/env bash
# Fails when a file of one back-end folder (platform/<library>/) includes
# another back-end's header. What back-ends share is a facility header of its
# own under platform/; platform/posix/ and platform/x11/ are shared ground.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for dir in "$root"/platform/*/; do
  own=$(basename "$dir")
  while IFS= read -r line; do
    other=$(sed -E 's|.*#include "platform/([a-z0-9_]+)/.*|\1|' <<<"$line")
    case $other in "$own" | posix | x11) continue ;; esac
    echo "back-end $own includes back-end $other: ${line#"$root"/}" >&2
    status=1
  done < <(grep -Hn '#include "platform/[a-z0-9_]*/' "$dir"*.cpp "$dir"*.h 2>/dev/null || true)
done
exit $status
