#!/bin/sh
# Builds the remote controls' network readers as a fuzz target with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes them
# for a bounded time from the committed seeds (tests/fuzz/remote_corpus).
# Usage: run_remote_input_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
source_dir=$1
work=$2/fuzz-remote
seconds=${3:-30}
mkdir -p "$work/corpus"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
clang++ $flags -I"$source_dir" \
    "$source_dir/tests/fuzz/remote_input_fuzz.cpp" \
    "$source_dir/platform/posix/pairing.cpp" \
    "$source_dir/platform/posix/remote_request.cpp" \
    "$source_dir/platform/lo/osc_parse.cpp" \
    $(pkg-config --cflags --libs liblo) \
    -o "$work/remote_input_fuzz"
cd "$work"
exec ./remote_input_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -dict="$source_dir/tests/fuzz/remote.dict" -print_final_stats=1 \
    corpus "$source_dir/tests/fuzz/remote_corpus"
