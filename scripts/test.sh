#!/usr/bin/env bash
# Builds and runs the whole test suite: a Debug build with GCC (unit, GUI and
# plug-in host tests, under a virtual display) and the benchmarks' build, the
# engine cross-built for aarch64 and checked under qemu, then clang builds with
# AddressSanitizer/UBSan (unit and fuzz tests, then the layer, format and
# clang-tidy checks) and with ThreadSanitizer (unit and GUI tests). Every build
# fails on a warning in our own sources.
# Every test process gets its own temporary HOME.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --test

JOBS=$(nproc)
BUILD_DIR=${BUILD_DIR:-build/debug}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_WERROR=ON
cmake --build "$BUILD_DIR" --parallel "$JOBS"

TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT
(
    export HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/.local/share" XDG_CONFIG_HOME="$TEST_HOME/.config"
    cd "$BUILD_DIR"
    xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure --parallel "$JOBS" --timeout 600
)

# The engine on aarch64 (NEON), cross-built and run under qemu: bit for bit against
# the per-sample voice and the golden renders made on x86-64.
ARM_BUILD_DIR=${ARM_BUILD_DIR:-build/arm64} scripts/arm-check.sh

# Sanitizer pass: clang with ASan+UBSan, unit tests and libFuzzer targets.
ASAN_DIR=${ASAN_BUILD_DIR:-build/asan}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$ASAN_DIR" -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_WERROR=ON \
    -DTESSALINE_SANITIZE=address -DTESSALINE_FUZZ=ON -DTESSALINE_BUILD_BENCHMARKS=OFF
cmake --build "$ASAN_DIR" --parallel "$JOBS" --target tessaline_sanitizer_targets

# The code's own rules: layers, layout and clang-tidy, with clang's view of the flags.
scripts/check-style.sh "$ASAN_DIR"
(
    export HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/.local/share" XDG_CONFIG_HOME="$TEST_HOME/.config"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    cd "$ASAN_DIR"
    xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure --parallel "$JOBS" --timeout 900 -L '^(unit|fuzz)$'
)

# ThreadSanitizer pass: clang, unit and GUI tests.
TSAN_DIR=${TSAN_BUILD_DIR:-build/tsan}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$TSAN_DIR" -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_WERROR=ON \
    -DTESSALINE_SANITIZE=thread -DTESSALINE_BUILD_BENCHMARKS=OFF
cmake --build "$TSAN_DIR" --parallel "$JOBS" --target tessaline_thread_sanitizer_targets
(
    export HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/.local/share" XDG_CONFIG_HOME="$TEST_HOME/.config"
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    cd "$TSAN_DIR"
    # One test at a time: the GUI tests wait on real timers, which the sanitizer slows.
    xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure --timeout 900 -L '^(unit|gui)$'
)
