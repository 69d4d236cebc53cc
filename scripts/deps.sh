#!/usr/bin/env bash
# The one list of Debian packages Tessaline needs to build, test and install
# (scripts/deps.sh --test adds what only the test command needs).
# As root it installs them with apt-get; otherwise it prints the exact line to run
# and fails when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ccache pkg-config
    juce-modules-source
    fonts-paratype fonts-font-awesome
    libgtest-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth x11-utils libx11-dev
    libjack-jackd2-dev libhwy-dev
)

# With --test: what the test command needs beyond the build. Other plug-ins, as a
# musician's machine has them (the host tests must find ours among them); JACK and
# Ardour for the host tests; the aarch64 cross toolchain, qemu and the target's zlib
# for the engine's Arm check; clang-format and clang-tidy for the code's own rules.
TEST_RUN=0
if [ "${1:-}" = "--test" ]; then
    TEST_RUN=1
    PACKAGES+=(calf-plugins guitarix-lv2 jackd2 python3 ardour clang-format-14 clang-tidy-14
               crossbuild-essential-arm64 qemu-user zlib1g-dev:arm64)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    if [ "$TEST_RUN" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
        dpkg --add-architecture arm64
    fi
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Tessaline needs these Debian packages. Run:" >&2
    if [ "$TEST_RUN" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update" >&2
    fi
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
