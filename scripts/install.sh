#!/usr/bin/env bash
# Installs the dependencies, builds Release and installs Tessaline for the current
# user: VST3 in ~/.vst3, LV2 in ~/.lv2, the standalone app in ~/.local/bin, the
# factory presets in ~/.local/share/Sorvelle/Presets/Tessaline/Factory/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

BUILD_DIR=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTESSALINE_BUILD_TESTS=OFF -DTESSALINE_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

ART="$BUILD_DIR/Tessaline_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Tessaline.vst3" "$HOME/.lv2/Tessaline.lv2"
cp -r "$ART/VST3/Tessaline.vst3" "$HOME/.vst3/"
cp -r "$ART/LV2/Tessaline.lv2" "$HOME/.lv2/"
install -m 755 "$ART/Standalone/Tessaline" "$HOME/.local/bin/Tessaline"
install -m 755 "$BUILD_DIR/tessaline-render" "$HOME/.local/bin/tessaline-render"

echo "Installed:"
echo "  VST3        $HOME/.vst3/Tessaline.vst3"
echo "  LV2         $HOME/.lv2/Tessaline.lv2"
echo "  Standalone  $HOME/.local/bin/Tessaline"
echo "  Renderer    $HOME/.local/bin/tessaline-render"
scripts/install-presets.sh

# The plug-in's job, shown headless: the bundled demo clip through the chorus.
DEMO_OUT_DIR="$HOME/Music/Tessaline"
mkdir -p "$DEMO_OUT_DIR"
echo
echo "Rendering the demo clip through Tessaline (HQ chorus):"
"$HOME/.local/bin/tessaline-render" --set HQ=on --set CHINT=60 \
    assets/demo/demo-guitar.wav "$DEMO_OUT_DIR/demo-guitar-chorus.wav"
echo "Listen: $DEMO_OUT_DIR/demo-guitar-chorus.wav (original: $(pwd)/assets/demo/demo-guitar.wav)"
