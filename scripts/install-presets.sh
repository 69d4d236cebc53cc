#!/usr/bin/env bash
# Installs the factory presets for the current user into
# <data folder>/Sorvelle/Presets/Tessaline/Factory/, where the data folder is
# $XDG_DATA_HOME (when it is an absolute path) or ~/.local/share. Only the Factory
# folder is replaced; every other preset (User/ and any other folder) is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

DATA_HOME=${XDG_DATA_HOME:-}
if [[ "$DATA_HOME" != /* ]]; then
    DATA_HOME="$HOME/.local/share"
fi

PRESETS="$DATA_HOME/Sorvelle/Presets/Tessaline"
mkdir -p "$PRESETS"

# Copy beside the old folder first, then swap, so an interrupted copy never
# leaves a half-filled Factory folder behind.
STAGING="$PRESETS/.Factory.installing"
rm -rf "$STAGING"
cp -r presets/Factory "$STAGING"
rm -rf "$PRESETS/Factory"
mv "$STAGING" "$PRESETS/Factory"

echo "  Presets     $PRESETS/Factory ($(ls "$PRESETS/Factory" | wc -l) factory presets)"
