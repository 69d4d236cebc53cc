#!/usr/bin/env bash
# Regenerates the panel art in assets/ and writes a contact sheet for review.
#   scripts/make-art.sh [contact-sheet.png]
# The generated PNGs and logo.svg are committed; the build never runs this.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build/debug}
SHEET=${1:-$BUILD_DIR/art-contact-sheet.png}

[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target tessaline-artgen

ARTGEN="$BUILD_DIR/tessaline-artgen"
"$ARTGEN" --out assets
"$ARTGEN" --contact-sheet "$SHEET" --assets assets
echo "Contact sheet: $SHEET"
