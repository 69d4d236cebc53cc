#!/bin/sh
# Renders a clip through Tessaline inside Ardour, as VST3 and as LV2, and compares each
# render with tessaline-render's on the same input.
#
#   ardour-render.sh VST3_BUNDLE LV2_BUNDLE RENDER_TOOL
#
# For each format, one Ardour session (ardour/render.lua): a stereo track whose region
# holds three seconds of a fixed test signal (written by ardour/analyse.py: half a
# second of noise, then a 100 Hz sine), Tessaline inserted, and a snapshot per case:
#   default   every value at its default, 120 BPM
#   vibrato   Chorus Vibrato = Vibrato, Vib Depth 80 %
#   sync90    the same with SYNC on and Vib Rate on the 1/8 division, session at 90 BPM
#   sync150   the same at 150 BPM
#   hq        HQ on (the plug-in reports its oversampler's latency, which Ardour
#             compensates)
# Each snapshot is rendered with Ardour's export tool (retried while the tool spoils
# its file, see ardour/common.sh), and the tool renders the same bounced input with
# the same values and tempo. ardour/analyse.py then checks, per channel: the level
# (RMS ratio over the noise and over the sine), the alignment (cross-correlation lag,
# 0 with HQ too), and the modulation period measured from the sine's phase swing,
# against the period the rate laws give (the session tempo for the synced cases) and
# the tool's.
#
# Runs headless (Ardour's Dummy backend) with HOME and the XDG folders in a temporary
# folder holding copies of the bundles and the tool. Exits 0 when every check holds,
# 1 otherwise; Ardour is required (scripts/deps.sh --test installs it). ARDOUR_LUA
# names the Lua session tool to use; ARDOUR_RENDER_KEEP=1 keeps the temporary folder.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 VST3_BUNDLE LV2_BUNDLE RENDER_TOOL" >&2
    exit 2
fi
vst3_bundle=$1
lv2_bundle=$2
render_tool=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/ardour/common.sh"
analyse="$here/ardour/analyse.py"
seconds=3
frames=$((seconds * 48000))

ardour_require_tools || exit 1
if [ ! -x "$ardour_export" ]; then
    echo "FAIL: Ardour's export tool is not at $ardour_export (set ARDOUR_EXPORT)"
    exit 1
fi
if ! command -v python3 >/dev/null 2>&1; then
    echo "FAIL: python3 is not installed (scripts/deps.sh --test installs it)"
    exit 1
fi
if [ ! -x "$render_tool" ]; then
    echo "FAIL: no render tool at $render_tool (build tessaline-render first)"
    exit 1
fi

ardour_work_folder ardour-render ARDOUR_RENDER_KEEP || exit 1

ardour_prepare_home "$work" "$vst3_bundle" "$lv2_bundle" || exit 1
# The tool is copied with the bundles: both sides of the comparison come from one build.
cp "$render_tool" "$work/tessaline-render" || exit 1

echo "Ardour $ardour_major ($ardour_lua, $ardour_export), ${seconds} s clip at 48 kHz"
start=$(date +%s)
failed=0
for format in vst3 lv2; do
    session="$work/sessions/$format"
    folder="$work/$format"
    mkdir -p "$work/sessions" "$folder" || exit 1
    echo "== $format: session and snapshots"
    if ! ardour_step "$format-session" "$session" "$here/ardour/render.lua" "$session" "$format" "$seconds" "$folder/cases.txt"; then
        echo "FAIL: $format: Ardour could not build the session"
        failed=1
        continue
    fi
    if ! python3 "$analyse" input --frames "$frames" "$session" "$folder/input.wav"; then
        failed=1
        continue
    fi
    echo "== $format: Ardour renders"
    while read -r name _; do
        if ! ardour_render "$format-$name" "$session" "$name" "$folder/ardour-$name.wav" \
                python3 "$analyse" check --frames "$frames"; then
            failed=1
        fi
    done <"$folder/cases.txt"
done

if [ "$failed" -eq 0 ]; then
    echo "== Ardour against tessaline-render"
    python3 "$analyse" compare --tool "$work/tessaline-render" "$work/vst3" "$work/lv2" || failed=1
fi
echo "export retries: $ardour_render_retries; took $(( $(date +%s) - start )) s"

if [ "$failed" -ne 0 ]; then
    echo "FAIL: Ardour's renders do not agree with tessaline-render (see above)"
    exit 1
fi
echo "PASS: Ardour renders both formats as tessaline-render does, tempo sync and HQ latency included"
exit 0
