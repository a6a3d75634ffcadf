#!/usr/bin/env bash
# A warning in the show logic fails the test command's build and only shows in
# the default build. Runs on a copy of the source tree with one extra source
# file holding an unused variable: first the test command itself (tools/test.sh,
# which must stop at its build), then tools/build.sh as a user calls it.
# Usage: test_warnings.sh SOURCE_DIR
set -euo pipefail
source=$1
. "$(dirname "$0")/source_copy.sh"
probe=console/warning_probe.cpp # console/ is the show logic's first folder
printf '// An unused variable: -Wunused-variable.\nint warningProbe() {\n    int unused = 0;\n    return 1;\n}\n' \
  >"$tree/$probe"
git -C "$tree" add "$probe"
object=${probe%.cpp}.o # the Makefile rule of that one object

# The test command: its build must fail on the probe's warning before any test runs.
run_test_command "$work/test.log" ||
  { cat "$work/test.log"; echo "the test command passed with a warning in the show logic" >&2; exit 1; }
grep -q "warning_probe.cpp.*error: unused variable" "$work/test.log" ||
  { cat "$work/test.log"; echo "the test command failed, but not on the warning" >&2; exit 1; }

# The default build: the same file compiles, the warning shown.
VELANDOR_WERROR= bash "$tree/tools/build.sh" "$object" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; echo "the default build failed on a warning" >&2; exit 1; }
grep -q "warning_probe.cpp.*warning: unused variable" "$work/build.log" ||
  { cat "$work/build.log"; echo "the default build did not show the warning" >&2; exit 1; }
echo "test command's build: fails on the warning; default build: warns"
