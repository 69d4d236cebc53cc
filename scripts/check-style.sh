#!/usr/bin/env bash
# The code's own rules, checked: every include goes downwards between the source
# folders, every C++ file is laid out as .clang-format says, and clang-tidy (the
# checks in .clang-tidy) finds nothing in our sources.
# Usage: scripts/check-style.sh <clang build directory with compile_commands.json>
# (the test command passes its ASan build; clang-tidy needs clang's view of the flags).
set -euo pipefail
cd "$(dirname "$0")/.."
TIDY_BUILD_DIR=${1:?usage: scripts/check-style.sh <clang build directory>}

python3 scripts/check-layers.py

mapfile -t formatted < <(git ls-files 'source/*.h' 'source/*.cpp' 'source/*.inl' 'tests/*.h' 'tests/*.cpp' \
                                      'tools/*.h' 'tools/*.cpp' 'benchmarks/*.h' 'benchmarks/*.cpp')
clang-format-14 --dry-run --Werror "${formatted[@]}"
echo "format: ${#formatted[@]} files as .clang-format lays them out"

# The sources the clang build compiles (the benchmarks are not part of it).
mapfile -t checked < <(git ls-files 'source/*.cpp' 'tools/*.cpp' | sed "s|^|$PWD/|")
run-clang-tidy-14 -p "$TIDY_BUILD_DIR" -j "$(nproc)" -quiet "${checked[@]}" >"$TIDY_BUILD_DIR/clang-tidy.log" 2>&1 || {
    grep -E "(error|warning):" "$TIDY_BUILD_DIR/clang-tidy.log" | sort -u >&2
    echo "clang-tidy: findings above (full output in $TIDY_BUILD_DIR/clang-tidy.log)" >&2
    exit 1
}
echo "clang-tidy: ${#checked[@]} files, no findings"
