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
# check holds, 1 when one fails, 77 (skipped) when Ardour's Lua session tool is not
# installed (Debian package "ardour"). ARDOUR_LUA names the tool to use instead;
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

lua_tool=${ARDOUR_LUA:-}
if [ -n "$lua_tool" ]; then
    if ! command -v "$lua_tool" >/dev/null 2>&1; then
        echo "FAIL: ARDOUR_LUA names $lua_tool, which is not there"
        exit 1
    fi
else
    for candidate in ardour9-lua ardour8-lua ardour7-lua; do
        if command -v "$candidate" >/dev/null 2>&1; then
            lua_tool=$candidate
            break
        fi
    done
    if [ -z "$lua_tool" ]; then
        echo "SKIP: Ardour's Lua session tool (ardour7-lua, Debian package ardour) is not installed"
        exit 77
    fi
fi

# "ardour-lua version 7.3.0~ds0" gives 7.
major=$("$lua_tool" -V 2>/dev/null | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
if [ -z "$major" ]; then
    echo "FAIL: cannot read the version of $lua_tool"
    exit 1
fi

# Ardour lists a VST3 only once its scanner has indexed it; Debian keeps the
# scanner and Ardour's libraries in /usr/lib/ardourN.
ardour_libs=${ARDOUR_LIB_DIR:-/usr/lib/ardour$major}
scanner="$ardour_libs/ardour-vst3-scanner"

for bundle in "$vst3_bundle" "$lv2_bundle"; do
    if [ ! -d "$bundle" ]; then
        echo "FAIL: no plug-in bundle at $bundle (build Tessaline_VST3 and Tessaline_LV2 first)"
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaline-ardour.XXXXXX") || exit 1
cleanup() {
    if [ "${ARDOUR_ROUNDTRIP_KEEP:-0}" = 1 ]; then
        echo "kept $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share"
export TMPDIR="$work/tmp"
# Only the copy under test: no LV2 plug-ins from the system's folders.
export LV2_PATH="$HOME/.lv2"
unset DISPLAY
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$TMPDIR" || exit 1

# Copies (links followed), so that a rebuild during the run changes nothing here.
cp -RL "$vst3_bundle" "$HOME/.vst3/Tessaline.vst3" || exit 1
cp -RL "$lv2_bundle" "$HOME/.lv2/Tessaline.lv2" || exit 1
# Ardour trusts its scanner's index of a VST3 only when the index is strictly newer
# than the module, to the second: the copy must not look as new as the index.
find "$HOME/.vst3/Tessaline.vst3" -exec touch -m -d '2000-01-01 00:00:00' {} + || exit 1

if [ ! -x "$scanner" ]; then
    echo "FAIL: Ardour's VST3 scanner is not at $scanner (set ARDOUR_LIB_DIR)"
    exit 1
fi
if ! LD_LIBRARY_PATH="$ardour_libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        timeout 120 "$scanner" -f -q "$HOME/.vst3/Tessaline.vst3" >"$work/scan.log" 2>&1; then
    echo "FAIL: Ardour's VST3 scanner could not index the bundle:"
    cat "$work/scan.log"
    exit 1
fi

echo "Ardour $major ($lua_tool), $cycles open/save cycles per format"

# Runs one step; Ardour's own chatter is shown only when the step did not finish.
# Ardour's headless tools sometimes die on their own (a double free at exit, among
# others): a step that printed no result is run again, up to three times.
run_step() {
    step=$1 session=$2 format=$3
    attempt=1
    while [ "$attempt" -le 3 ]; do
        [ "$step" = create ] && rm -rf "$session"
        log="$work/$format-$step-$attempt.log"
        timeout 180 "$lua_tool" "$step_script" "$step" "$session" "$format" "$major" >"$log" 2>&1
        status=$?
        if grep -q '^ROUNDTRIP-RESULT: ' "$log"; then
            grep -E '^(  |FAIL:|NOTE:)' "$log"
            [ "$status" -ne 0 ] && echo "  (Ardour exited with status $status after the step finished)"
            grep -q '^ROUNDTRIP-RESULT: PASS' "$log"
            return
        fi
        echo "  Ardour stopped before the step finished (status $status, attempt $attempt); its last words:"
        tail -n 15 "$log" | sed 's/^/    | /'
        attempt=$((attempt + 1))
    done
    return 1
}

failed=""
start=$(date +%s)
for format in vst3 lv2; do
    session="$work/sessions/$format"
    mkdir -p "$work/sessions"
    ok=1
    echo "== $format: new session, values set, saved"
    run_step create "$session" "$format" || ok=0
    cycle=1
    while [ "$ok" -eq 1 ] && [ "$cycle" -le "$cycles" ]; do
        echo "== $format: reopened and saved ($cycle of $cycles)"
        run_step reopen "$session" "$format" || ok=0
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
