#!/bin/sh
# Saves Tessaline's values in an Ardour session and checks that they survive reopening
# and saving again, once with the VST3 and once with the LV2 bundle.
#
#   ardour-roundtrip.sh VST3_BUNDLE LV2_BUNDLE [CYCLES]
#
# For each format: a new session with one track, a two-second audio region and
# Tessaline inserted; non-default values set through Ardour's controls (HQ on, Chorus
# Vibrato = Vibrato, Vib Depth 80 %, Full Stereo on, Input Gain +12 dB, Mix 30 %,
# Circuit Type 7); saved; then CYCLES (default 3) times reopened in a fresh Ardour
# process, played briefly, checked, saved and checked again. The checks read the
# values Ardour reports and the plug-in's own state document inside the saved session
# (the VST3 chunk, or the LV2 state file Ardour writes from the live instance).
#
# Runs headless (Ardour's Dummy backend, no display needed) with HOME and the XDG
# folders in a temporary folder that receives copies of the bundles, so the real
# home and any installed copy of the plug-in are never touched. Exits 0 when every
# check holds, 1 when one fails or Ardour's Lua session tool is not installed (Debian
# package "ardour", from scripts/deps.sh --test). ARDOUR_LUA names the tool to use instead;
# ARDOUR_ROUNDTRIP_KEEP=1 keeps the temporary folder for inspection.
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 VST3_BUNDLE LV2_BUNDLE [CYCLES]" >&2
    exit 2
fi
vst3_bundle=$1
lv2_bundle=$2
cycles=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
step_script="$here/ardour/roundtrip.lua"
. "$here/ardour/common.sh"

ardour_require_tools || exit 1
ardour_work_folder ardour ARDOUR_ROUNDTRIP_KEEP || exit 1

ardour_prepare_home "$work" "$vst3_bundle" "$lv2_bundle" || exit 1

echo "Ardour $ardour_major ($ardour_lua), $cycles open/save cycles per format"

failed=""
start=$(date +%s)
for format in vst3 lv2; do
    session="$work/sessions/$format"
    mkdir -p "$work/sessions"
    ok=1
    echo "== $format: new session, values set, saved"
    ardour_step "$format-create" "$session" "$step_script" create "$session" "$format" "$ardour_major" || ok=0
    cycle=1
    while [ "$ok" -eq 1 ] && [ "$cycle" -le "$cycles" ]; do
        echo "== $format: reopened and saved ($cycle of $cycles)"
        ardour_step "$format-reopen-$cycle" "" "$step_script" reopen "$session" "$format" "$ardour_major" || ok=0
        cycle=$((cycle + 1))
    done
    if [ "$ok" -eq 1 ]; then
        echo "PASS: $format keeps every value through $cycles open/save cycles"
    else
        echo "FAIL: $format lost values (see above)"
        failed="$failed $format"
    fi
done
echo "took $(( $(date +%s) - start )) s"

[ -z "$failed" ] || exit 1
exit 0
