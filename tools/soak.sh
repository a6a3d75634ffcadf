#!/usr/bin/env bash
# The long soak: the kiosk unattended on the short demo talk, under an Xvfb of
# its own at 1920x1080, for HOURS hours; at the same point of every cycle (the
# first hold's status line, which the kiosk sends over a notification socket
# the soak stands in for the service manager with) it samples the kiosk's
# memory, descriptors, threads and X resources, and writes a Markdown report
# with each figure's slope per day.
# Usage: tools/soak.sh HOURS [OUT]    (OUT: default ./soak)
# The kiosk binary (KIOSK, default build/apps/kiosk) and the talk's media are
# copied into OUT/run first, so a rebuild meanwhile does not touch the run.
# OUT gets report.md (rewritten every few cycles and at the end),
# samples.csv (one line per cycle), kiosk.log (its standard error) and notify.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
hours=${1:?usage: soak.sh HOURS [OUT]}
out=${2:-soak}
kiosk=${KIOSK:-$here/../build/apps/kiosk}
[ -x "$kiosk" ] || { echo "soak.sh: no kiosk at $kiosk (build it first)" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
run=$out/run
rm -rf "$run"
mkdir -p "$run/bin" "$run/talk"
bash "$here/make-demo-talk.sh" "$run/.talk-source" short
cp -a "$run/.talk-source"/. "$run/talk/"
rm -f "$run/talk/.complete" "$run/talk/.lock"
cp "$kiosk" "$run/bin/kiosk"
exec python3 "$here/soak.py" "$hours" "$out" "$run/bin/kiosk" "$run/talk"
