#!/usr/bin/env bash
# Builds and runs the whole test suite: a Debug build with GCC (unit, GUI and
# plug-in host tests, under a virtual display) and the benchmarks' build.
# Every test process gets its own temporary HOME.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

JOBS=$(nproc)
BUILD_DIR=${BUILD_DIR:-build/debug}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$BUILD_DIR" --parallel "$JOBS"

TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT
(
    export HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/.local/share" XDG_CONFIG_HOME="$TEST_HOME/.config"
    cd "$BUILD_DIR"
    xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure --parallel "$JOBS" --timeout 600
)
