#!/bin/sh
# Builds the sound loader's fuzz target with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, then fuzzes it for a bounded time starting from
# the committed seeds. New inputs the fuzzer finds stay in the build directory.
# SDL allocates a WAV data chunk at its declared size (up to 4 GiB) before it
# reads the short file, touching only what it reads. Such allocations are not
# findings but make each run slow, so allocations above 256 MiB fail (SDL's
# out-of-memory path) and libFuzzer's own malloc limit lies above 4 GiB, while
# resident memory stays capped.
# Usage: run_sound_decode_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -eu
source_dir=$1
work=$2/fuzz
seconds=${3:-30}
mkdir -p "$work/corpus"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
clang++ $flags -I"$source_dir" \
    "$source_dir/tests/fuzz/sound_decode_fuzz.cpp" \
    "$source_dir/platform/sdl2/sound_decode.cpp" \
    $(pkg-config --cflags --libs vorbisfile sdl2) \
    -o "$work/sound_decode_fuzz"
cd "$work"
# libvorbisfile's own leaks on crafted files are not the loader's (lsan.supp).
export LSAN_OPTIONS="suppressions=$source_dir/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="allocator_may_return_null=1:max_allocation_size_mb=256:quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
exec ./sound_decode_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=4200 \
    -dict="$source_dir/tests/fuzz/sound.dict" -print_final_stats=1 \
    corpus "$source_dir/tests/fuzz/corpus"
