#!/usr/bin/env bash
# A show folder that reaches a library past platform/ fails the test command.
# Runs on a copy of the source tree: the copy as it stands passes the layering
# check; each probe file below, added alone, fails it with a line naming the
# probe; a probe of standard headers and facility headers passes. Last, the
# test command itself (tools/test.sh) must stop on the X11 probe before it builds.
# Usage: test_layers.sh SOURCE_DIR
set -euo pipefail
source=$1
. "$(dirname "$0")/source_copy.sh"
check=$tree/tools/check-layers.sh

"$check" "$tree" 2>"$work/clean.log" || { cat "$work/clean.log"; echo "the tree as it stands fails the layering check" >&2; exit 1; }

# probe file | its include line | passes (1) or fails (0)
cases=(
  "overlay/layer_probe.cpp|#include <X11/Xlib.h>|0"
  "show/layer_probe.cpp|#include <getopt.h>|0"
  "shell/layer_probe.h|#include <mpv/client.h>|0"
  "playback/layer_probe.cpp|#include <SDL2/SDL.h>|0"
  "feedback/layer_probe.cpp|#include <curl/curl.h>|0"
  "console/layer_probe.cpp|#include <sys/socket.h>|0"
  "apps/layer_probe.cpp|#include <FL/Fl.H>|0"
  "shell/layer_probe.cpp|#include <fstream>|0"
  "finale/layer_probe.cpp|#include \"platform/sdl2/sdl_display.h\"|0"
  "soundtrack/layer_probe.cpp|#include \"tests/fake/fake.h\"|0"
  "overlay/layer_probe.cpp|#include \"platform/native_display.h\"|0"
  "overlay/layer_probe.cpp|#include <vector>|1"
  "overlay/layer_probe.cpp|#include \"platform/display.h\"|1"
  "overlay/layer_probe.cpp|#include \"show/show_state.h\"|1"
)
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r probe line passes <<<"$row"
  printf '%s\n' "$line" >"$tree/$probe"
  if "$check" "$tree" 2>"$work/check.log"; then result=1; else result=0; fi
  rm "$tree/$probe"
  if [ "$result" != "$passes" ]; then
    echo "$probe with '$line': the check gave $result, expected $passes" >&2
    cat "$work/check.log" >&2
    failed=1
  elif [ "$passes" = 0 ] && ! grep -q "$probe" "$work/check.log"; then
    echo "$probe with '$line': the check failed without naming the probe" >&2
    cat "$work/check.log" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1

# The test command: it must stop on the probe before it builds.
probe=overlay/layer_probe.cpp
printf '#include <X11/Xlib.h>\n' >"$tree/$probe"
git -C "$tree" add "$probe"
run_test_command "$work/test.log" ||
  { cat "$work/test.log"; echo "the test command passed with an X11 header in a show folder" >&2; exit 1; }
grep -q "includes a library header past platform/: $probe:1: <X11/Xlib.h>" "$work/test.log" ||
  { cat "$work/test.log"; echo "the test command failed, but not on the layering check" >&2; exit 1; }
if grep -q "Building CXX" "$work/test.log"; then
  cat "$work/test.log"
  echo "the test command built before it checked the layers" >&2
  exit 1
fi
echo "layering check: ${#cases[@]} probes as expected; the test command stops on an X11 header in overlay/"
