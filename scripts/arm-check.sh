#!/usr/bin/env bash
# Cross-builds the engine and its exactness tests for aarch64 (NEON kernels, no
# run-time dispatch) and runs them under qemu: the block engine against the
# per-sample voice, and the engine-only golden renders made on x86-64, bit for bit.
# Needs crossbuild-essential-arm64, qemu-user and zlib1g-dev:arm64 (after
# `dpkg --add-architecture arm64`), plus the packages of the main build.
# Builds in build/arm64 (override with ARM_BUILD_DIR); uses the shared build lock
# when the machine's wrapper provides it.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${ARM_BUILD_DIR:-build/arm64}
JOBS=$(nproc)
LOCK=()
if [ -e /tmp/tessaline-build.lock ] && command -v flock > /dev/null; then
    LOCK=(flock /tmp/tessaline-build.lock)
fi

"${LOCK[@]}" cmake -S tests/arm -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/Arm.cmake" -DCMAKE_BUILD_TYPE=Release
"${LOCK[@]}" cmake --build "$BUILD_DIR" --parallel "$JOBS" --target tessaline_engine_cross_tests

TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT
HOME="$TEST_HOME" "${LOCK[@]}" qemu-aarch64 -L /usr/aarch64-linux-gnu "$BUILD_DIR/tessaline_engine_cross_tests" "$@"
