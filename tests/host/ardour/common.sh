# Shared by the Ardour host tests (ardour-roundtrip.sh, ardour-render.sh); sourced,
# not run. POSIX sh. Every function reports its own problems on stdout.
#
# ardour_find_tools                finds Ardour's Lua session tool (ARDOUR_LUA, else the
#                                  newest ardourN-lua) and its export tool; sets
#                                  ardour_lua, ardour_export, ardour_major, ardour_libs.
#                                  Returns 77, silently, when none is installed (Debian
#                                  package "ardour"), 1 on other problems.
# ardour_require_tools             ardour_find_tools, failing with a clear message when
#                                  Ardour is missing.
# ardour_work_folder NAME KEEPVAR  makes a temporary folder, sets work to it and removes
#                                  it on exit (kept when the variable KEEPVAR is 1).
# ardour_prepare_home WORK VST3 LV2
#                                  points HOME, the XDG folders and TMPDIR into WORK,
#                                  copies both bundles there and has Ardour's scanner
#                                  index the VST3 copy.
# ardour_step NAME FRESH SCRIPT ARGS...
#                                  runs one Lua step, retrying when Ardour dies before it
#                                  finishes.
# ardour_render NAME SESSION SNAPSHOT OUT JUDGE...
#                                  renders a snapshot with the export tool, retrying
#                                  until JUDGE accepts the file.

ardour_render_retries=0

ardour_require_tools() {
    ardour_find_tools
    found=$?
    if [ "$found" -eq 77 ]; then
        echo "FAIL: Ardour's Lua session tool (ardour7-lua, Debian package ardour) is not installed;"
        echo "      scripts/deps.sh --test installs it"
        return 1
    fi
    return "$found"
}

ardour_work_folder() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/tessaline-$1.XXXXXX") || return 1
    ardour_keep_variable=$2
    trap ardour_remove_work_folder EXIT
    trap 'exit 1' INT TERM
}

ardour_remove_work_folder() {
    if [ "$(eval "echo \${$ardour_keep_variable:-0}")" = 1 ]; then
        echo "kept $work"
    else
        rm -rf "$work"
    fi
}

ardour_find_tools() {
    ardour_lua=${ARDOUR_LUA:-}
    if [ -n "$ardour_lua" ]; then
        if ! command -v "$ardour_lua" >/dev/null 2>&1; then
            echo "FAIL: ARDOUR_LUA names $ardour_lua, which is not there"
            return 1
        fi
    else
        for candidate in ardour9-lua ardour8-lua ardour7-lua; do
            if command -v "$candidate" >/dev/null 2>&1; then
                ardour_lua=$candidate
                break
            fi
        done
        [ -n "$ardour_lua" ] || return 77
    fi

    # "ardour-lua version 7.3.0~ds0" gives 7.
    ardour_major=$("$ardour_lua" -V 2>/dev/null | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
    if [ -z "$ardour_major" ]; then
        echo "FAIL: cannot read the version of $ardour_lua"
        return 1
    fi
    # The export tool comes with the Lua tool: ardour7-lua beside ardour7-export.
    ardour_export=${ARDOUR_EXPORT:-$(dirname "$(command -v "$ardour_lua")")/ardour$ardour_major-export}

    # Ardour lists a VST3 only once its scanner has indexed it; Debian keeps the
    # scanner and Ardour's libraries in /usr/lib/ardourN.
    ardour_libs=${ARDOUR_LIB_DIR:-/usr/lib/ardour$ardour_major}
    return 0
}

ardour_prepare_home() {
    home_work=$1 home_vst3=$2 home_lv2=$3
    for home_bundle in "$home_vst3" "$home_lv2"; do
        if [ ! -d "$home_bundle" ]; then
            echo "FAIL: no plug-in bundle at $home_bundle (build Tessaline_VST3 and Tessaline_LV2 first)"
            return 1
        fi
    done

    export HOME="$home_work/home"
    export XDG_CONFIG_HOME="$HOME/.config"
    export XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share"
    export TMPDIR="$home_work/tmp"
    # Only the copy under test: no LV2 plug-ins from the system's folders.
    export LV2_PATH="$HOME/.lv2"
    unset DISPLAY
    mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$TMPDIR" || return 1

    # Copies (links followed), so that a rebuild during the run changes nothing here.
    cp -RL "$home_vst3" "$HOME/.vst3/Tessaline.vst3" || return 1
    cp -RL "$home_lv2" "$HOME/.lv2/Tessaline.lv2" || return 1
    # Ardour trusts its scanner's index of a VST3 only when the index is strictly newer
    # than the module, to the second: the copy must not look as new as the index.
    find "$HOME/.vst3/Tessaline.vst3" -exec touch -m -d '2000-01-01 00:00:00' {} + || return 1

    home_scanner="$ardour_libs/ardour-vst3-scanner"
    if [ ! -x "$home_scanner" ]; then
        echo "FAIL: Ardour's VST3 scanner is not at $home_scanner (set ARDOUR_LIB_DIR)"
        return 1
    fi
    if ! LD_LIBRARY_PATH="$ardour_libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
            timeout -k 10 120 "$home_scanner" -f -q "$HOME/.vst3/Tessaline.vst3" >"$home_work/scan.log" 2>&1; then
        echo "FAIL: Ardour's VST3 scanner could not index the bundle:"
        cat "$home_work/scan.log"
        return 1
    fi
    ardour_work=$home_work
    return 0
}

# Runs one Lua step; Ardour's own chatter is shown only when the step did not finish.
# Ardour's headless tools sometimes die on their own (a double free at exit, among
# others): a step that printed no result is run again, up to three times, after
# removing FRESH (a session folder the step creates) when that is not empty. The
# step's indented lines and FAIL/NOTE lines are shown; returns 0 when it passed.
ardour_step() {
    step_name=$1 step_fresh=$2
    shift 2
    step_attempt=1
    while [ "$step_attempt" -le 3 ]; do
        [ -n "$step_fresh" ] && rm -rf "$step_fresh"
        step_log="$ardour_work/$step_name-$step_attempt.log"
        timeout -k 10 180 "$ardour_lua" "$@" </dev/null >"$step_log" 2>&1
        step_status=$?
        if grep -q '^STEP-RESULT: ' "$step_log"; then
            grep -E '^(  |FAIL:|NOTE:)' "$step_log"
            [ "$step_status" -ne 0 ] && echo "  (Ardour exited with status $step_status after the step finished)"
            grep -q '^STEP-RESULT: PASS' "$step_log"
            return
        fi
        echo "  Ardour stopped before the step finished (status $step_status, attempt $step_attempt); its last words:"
        tail -n 15 "$step_log" | sed 's/^/    | /'
        step_attempt=$((step_attempt + 1))
    done
    return 1
}

# Renders SNAPSHOT of SESSION into OUT (32-bit float WAV) and runs JUDGE... OUT on it.
# Ardour 7's export tool often aborts at exit (a double free), mostly after writing a
# good file, and now and then hangs, leaves the data chunk empty, or writes a wild
# sample every 2048 frames: its exit status says nothing, the file decides. Between
# one run in five (no plug-in) and one in forty (with Tessaline) spoiled its file
# here. A file JUDGE refuses is rendered again, up to six times in all: at one in
# five, six spoiled runs in a row come once in 15 000 renders.
# ardour_render_retries counts the extra runs.
ardour_render() {
    render_name=$1 render_session=$2 render_snapshot=$3 render_out=$4
    shift 4
    render_attempt=1
    while [ "$render_attempt" -le 6 ]; do
        rm -f "$render_out"
        render_log="$ardour_work/$render_name-export-$render_attempt.log"
        timeout -k 10 60 "$ardour_export" -b float -o "$render_out" "$render_session" "$render_snapshot" \
            </dev/null >"$render_log" 2>&1
        render_status=$?
        if [ -f "$render_out" ] && "$@" "$render_out" </dev/null >"$render_log.judged" 2>&1; then
            [ "$render_attempt" -gt 1 ] && echo "  (rendered on attempt $render_attempt)"
            return 0
        fi
        echo "  export attempt $render_attempt spoiled (tool status $render_status): $(tail -n 1 "$render_log.judged" 2>/dev/null)"
        render_attempt=$((render_attempt + 1))
        ardour_render_retries=$((ardour_render_retries + 1))
    done
    echo "FAIL: Ardour's export tool gave no usable render of $render_snapshot in six runs; its last words:"
    tail -n 15 "$render_log" | sed 's/^/    | /'
    return 1
}
