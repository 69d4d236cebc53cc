#!/usr/bin/env bash
# The standalone app on a JACK graph: starts a private JACK server on its dummy
# backend, starts the app with JACK chosen as its audio device, checks that its
# input and output ports appear, feeds it a test tone, records tone and output
# and checks that the output is the tone processed (not silence, not a copy).
#
# Run under a virtual display (ctest runs under xvfb-run). Needs jackd2 and python3
# (scripts/deps.sh --test).
set -u
app="$1"

command -v jackd >/dev/null && command -v jack_lsp >/dev/null && command -v jack_rec >/dev/null \
    || { echo "FAIL: jackd2 is not installed (scripts/deps.sh --test installs it)"; exit 1; }

work=$(mktemp -d)
server="tessaline-test-$$"
export HOME="$work" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
pids=()
# Clients first, the server last, each given time to leave: a server killed outright
# stays in JACK's shared registry, and a few such leftovers stop any new server.
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- $f"; tail -20 "$f"; done; exit 1; }

# Waits up to 30 s for a port to exist.
waitForPort() {
    for _ in $(seq 1 120); do
        jack_lsp 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.25
    done
    return 1
}

# Leftovers of servers that were killed outright (no server runs, so none is in use).
if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
    find /dev/shm -maxdepth 1 -user "$(id -u)" \( -name 'jack-*' -o -name 'jack_*' \) -delete 2>/dev/null
fi

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 -C 2 -P 2 >"$work/jackd.log" 2>&1 &
pids+=($!)
waitForPort system:playback_1 || fail "the JACK server did not start"

# The app's own settings file (JUCE's standalone keeps it in ~/.config): JACK, the
# server's system ports, and the input not muted (it is muted by default against
# feedback through speakers).
mkdir -p "$HOME/.config"
cat >"$HOME/.config/Tessaline.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
EOF

"$app" >"$work/app.log" 2>&1 &
pids+=($!)
for port in Tessaline:in_1 Tessaline:in_2 Tessaline:out_1 Tessaline:out_2; do
    waitForPort "$port" || fail "port $port did not appear"
done
echo "ports: $(jack_lsp | grep '^Tessaline:' | tr '\n' ' ')"

# A steady sine from JACK's example client, into the app instead of the capture ports.
jack_simple_client >"$work/tone.log" 2>&1 &
pids+=($!)
waitForPort jack_simple_client:output1 || fail "the tone client did not start"
jack_disconnect system:capture_1 Tessaline:in_1 2>/dev/null
jack_disconnect system:capture_2 Tessaline:in_2 2>/dev/null
jack_connect jack_simple_client:output1 Tessaline:in_1 || fail "cannot connect the tone"
jack_connect jack_simple_client:output2 Tessaline:in_2 || fail "cannot connect the tone"

# Past the engine's fade-in, then two seconds of the tone and the app's output.
sleep 1
timeout 30 jack_rec -f "$work/recording.wav" -d 2 -b 32 \
    jack_simple_client:output1 jack_simple_client:output2 Tessaline:out_1 Tessaline:out_2 >"$work/rec.log" 2>&1 \
    || fail "recording failed"
kill -0 "${pids[1]}" 2>/dev/null || fail "the app did not keep running"

python3 - "$work/recording.wav" <<'EOF' || fail "the output is not the processed tone"
import array, math, sys, wave

with wave.open(sys.argv[1]) as w:
    channels, frames = w.getnchannels(), w.getnframes()
    assert w.getsampwidth() == 4 and channels == 4, "unexpected recording format"
    data = array.array("i")
    data.frombytes(w.readframes(frames))

scale = 2.0 ** 31
rms = lambda v: math.sqrt(sum(s * s for s in v) / len(v))

for c in (0, 1):
    tone = [data[i * channels + c] / scale for i in range(frames)]
    out = [data[i * channels + 2 + c] / scale for i in range(frames)]
    # The best scaled copy of the tone still misses the chorus: a delayed,
    # swept copy mixed in leaves a residual no gain can remove.
    gain = sum(a * b for a, b in zip(tone, out)) / sum(a * a for a in tone)
    residual = rms([b - gain * a for a, b in zip(tone, out)]) / max(rms(out), 1e-12)
    print(f"out_{c + 1}: rms {rms(out):.4f} (tone {rms(tone):.4f}), residual after the best gain {residual:.3f}")
    assert rms(out) > 0.01, "silence"
    assert residual > 0.05, "a plain copy of the tone"
EOF
echo "the standalone app processed audio on a JACK graph"
