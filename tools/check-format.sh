#!/usr/bin/env bash
# Fails, naming each place, when a tracked C++ file differs from what
# clang-format makes of it under the root's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
