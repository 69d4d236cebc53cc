#!/usr/bin/env python3
"""Measurements for the Ardour render test (ardour-render.sh). Standard library only.

  analyse.py check --frames N FILE
      Judges a file written by Ardour's export tool: a stereo 48 kHz WAV of exactly N
      frames, every sample finite and sane, and no lone wild samples in the sine part
      of the test signal. Exit 0 when usable, 1 (with the reason) when not.

  analyse.py input --frames N SESSION_DIR OUT.wav
      Writes the test signal (N frames) over the audio files of the region render.lua
      bounced as a placeholder (Ardour's Lua bindings cannot import a file), and into
      OUT.wav, the stereo file the render tool gets.

  analyse.py compare --tool TOOL FOLDER...
      For each FOLDER (one per plug-in format: cases.txt, input.wav, ardour-CASE.wav):
      renders every case with the render tool and compares it with Ardour's render:
      level, alignment, modulation period. Prints a table; exit 1 when a check fails.

The test signal: 0.5 s of uniform noise of peak 0.125 (a fixed linear congruential
sequence), then a 100 Hz sine of peak 0.25 from phase 0, identical on both channels,
at 48 kHz; stored as 32-bit float.
"""

import argparse
import glob
import math
import operator
import os
import re
import struct
import subprocess
import sys

RATE = 48000
NOISE_END = RATE // 2          # first sample of the sine
CARRIER_HZ = 100.0
CARRIER_PERIOD = 480           # samples per carrier cycle at 48 kHz
PHASE_HOP = 48                 # the carrier's phase is read every millisecond
# Low enough that no render reaches full scale: the tool writes integer PCM, which
# clips there, while Ardour's float export does not.
NOISE_PEAK = 0.125
SINE_PEAK = 0.25

# Windows (in samples) where the plug-in has settled. Ardour runs it on silence
# before the export starts while the tool starts from a fresh instance, so their
# first ~100 ms differ (smoothers and filters with 10-100 Hz corners settling); the
# change from noise to sine makes a transient in the delay line.
NOISE_WINDOW = (int(0.15 * RATE), int(0.45 * RATE))
SINE_WINDOW_START = NOISE_END + int(0.2 * RATE)

# ---------------------------------------------------------------------------------
# Tolerances. Each render has randomness no host can seed: the BBD line's dither and
# the LFO's phase when rendering starts (Ardour runs the plug-in before it exports,
# and the phase is never reset). Only the delayed (modulated) path carries either.

# Unmodulated path (the left output with Full Stereo off: the preamp alone): no
# randomness, so Ardour's render must equal the tool's sample for sample, up to the
# tool's 24-bit output (a step of 2^-23 = 1.2e-7; measured: at most one step). Any
# misalignment, lost parameter or HQ mismatch is orders of magnitude above this.
SAMPLE_TOLERANCE = 1.0e-5
# Alignment: lag of the cross-correlation peak between Ardour's and the tool's render
# over the noise, in samples. The tool removes the HQ latency itself; Ardour must
# compensate the latency the plug-in reports. Exact: 0, at a correlation near 1.
LAG_TOLERANCE = 0
MIN_CORRELATION = 0.999
# Level: RMS ratio Ardour / tool, dB, over the noise and over the sine. Tool renders
# with other seeds and LFO start phases spread by up to 0.022 dB on the noise and
# 0.001 dB on the sine (eight renders per case); Ardour's, within 0.012 dB and
# 0.001 dB over six runs.
LEVEL_TOLERANCE_DB = 0.1
# Modulation depth: the carrier's phase swing, Ardour / tool (Vib Depth 50 % instead
# of 80 % would be 38 % less). Measured within 0.6 %.
SWING_TOLERANCE = 0.03
# Modulation period, relative: at least two LFO cycles with the carrier's phase read
# every millisecond; the LFO increment is single precision. Against the period the
# rate laws give: measured within 0.06 % (the chorus triangle, fewest cycles); 0.5 %
# still separates 90 from 150 BPM by a factor of 80 and neighbouring sync divisions
# (1/8 against 1/8t, 1/16d) by a factor of 40. Ardour's against the tool's at the same
# tempo: measured within 0.002 %.
PERIOD_TOLERANCE = 0.005
PERIOD_MATCH_TOLERANCE = 0.001
# At least this many whole LFO cycles in the sine window for a period to count (the
# default chorus rate, 1.52 Hz, gives three or four).
MIN_CYCLES = 2
# A channel whose carrier phase swings less than UNMODULATED_SWING radians carries no
# delay modulation (with Full Stereo off, the left output is the preamp path); one
# that swings more than MODULATED_SWING does. The tool's render decides.
UNMODULATED_SWING = 0.01
MODULATED_SWING = 0.05
# Headroom: the tool writes integer PCM, which would clip a render near full scale.
FULL_SCALE = 0.99

# Sync divisions in beats (index = trunc (26 x Vib Rate)), the plug-in's table.
DIVISION_BEATS = [128, 64, 32, 28, 24, 20, 16, 12, 8, 6, 4, 3, 2, 1.666, 1.5, 1.333, 1, 0.75,
                  0.666, 0.5, 0.375, 0.333, 0.25, 0.1875, 0.1666, 0.125, 0.08333]
DIVISION_NAMES = "32x|16x|8x|7x|6x|5x|4x|3x|2x|1/1d|1/1|1/2d|1/2|1/1t|1/4d|1/2t|1/4|1/8d|1/4t|1/8|" \
                 "1/16d|1/8t|1/16|1/32d|1/16t|1/32|1/32t".split("|")


# ---------------------------------------------------------------------------------
# WAV files

class WavError(Exception):
    pass


def read_wav(path):
    """(sample rate, [channel lists of floats]) of a PCM 16/24/32-bit or float WAV."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise WavError("not a RIFF WAVE file")
    position, fmt, body = 12, None, None
    while position + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, position)
        start = position + 8
        if chunk == b"fmt ":
            if size < 16:
                raise WavError("short fmt chunk")
            fmt = struct.unpack_from("<HHIIHH", data, start)
            if fmt[0] == 0xFFFE and size >= 40:
                fmt = (struct.unpack_from("<H", data, start + 24)[0],) + fmt[1:]
        elif chunk == b"data":
            body = data[start:start + size]
        position = start + size + (size & 1)
    if fmt is None or body is None:
        raise WavError("no fmt or data chunk")
    tag, channels, rate, _, align, bits = fmt
    if channels < 1 or align != channels * (bits // 8):
        raise WavError("unsupported layout (%d channels, %d bits)" % (channels, bits))
    frames = len(body) // align
    count = frames * channels
    if tag == 3 and bits == 32:
        values = struct.unpack_from("<%df" % count, body)
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack_from("<%dh" % count, body)]
    elif tag == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack_from("<%di" % count, body)]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, count * 3, 3)]
    else:
        raise WavError("unsupported sample format %d/%d bits" % (tag, bits))
    return rate, [list(values[c::channels]) for c in range(channels)]


def write_wav_float(path, rate, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    body = struct.pack("<%df" % len(interleaved), *interleaved)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3,
                         len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32,
                         b"data", len(body))
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(header)
        f.write(body)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


def test_signal(frames):
    """The test signal: noise for alignment and level, a steady sine whose phase
    shows the delay modulation."""
    out, seed = [], 1
    for n in range(frames):
        if n < NOISE_END:
            # Numerical Recipes' 32-bit LCG; the top 24 bits as a fraction.
            seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
            out.append(((seed >> 8) / 16777216.0 - 0.5) * NOISE_PEAK * 2.0)
        else:
            out.append(SINE_PEAK * math.sin(2.0 * math.pi * CARRIER_HZ * (n - NOISE_END) / RATE))
    return out


# ---------------------------------------------------------------------------------
# Measurements

def rms(x, start, stop):
    part = x[start:stop]
    return math.sqrt(sum(map(operator.mul, part, part)) / len(part))


def best_lag(a, b, start, stop, reach):
    """Lag L in [-reach, reach] maximising sum a[n] b[n + L] over n in [start, stop):
    positive when b comes later than a; with the normalised correlation there."""
    ref = a[start:stop]
    energy_a = sum(map(operator.mul, ref, ref))
    best = None
    for lag in range(-reach, reach + 1):
        other = b[start + lag:stop + lag]
        value = sum(map(operator.mul, ref, other))
        if best is None or value > best[1]:
            best = (lag, value, sum(map(operator.mul, other, other)))
    lag, value, energy_b = best
    return lag, value / math.sqrt(energy_a * energy_b) if energy_a > 0 and energy_b > 0 else 0.0


def carrier_phase(x, start, hop=PHASE_HOP):
    """The 100 Hz carrier's phase (radians, unwrapped) every HOP samples from START:
    I/Q demodulation averaged over exactly one carrier cycle, which removes the
    twice-carrier term. Returns (times in samples, phases)."""
    n = len(x) - start
    cos_table = [math.cos(2.0 * math.pi * k / CARRIER_PERIOD) for k in range(CARRIER_PERIOD)]
    sin_table = [math.sin(2.0 * math.pi * k / CARRIER_PERIOD) for k in range(CARRIER_PERIOD)]
    prefix_i, prefix_q, si, sq = [0.0], [0.0], 0.0, 0.0
    for k in range(n):
        v = x[start + k]
        phase_index = (start + k - NOISE_END) % CARRIER_PERIOD
        si += v * cos_table[phase_index]
        sq += v * sin_table[phase_index]
        prefix_i.append(si)
        prefix_q.append(sq)
    times, phases, previous = [], [], None
    for k in range(0, n - CARRIER_PERIOD, hop):
        i = prefix_i[k + CARRIER_PERIOD] - prefix_i[k]
        q = prefix_q[k + CARRIER_PERIOD] - prefix_q[k]
        phase = math.atan2(i, q)
        if previous is not None:
            phase += round((previous - phase) / (2.0 * math.pi)) * 2.0 * math.pi
        previous = phase
        times.append(start + k + CARRIER_PERIOD / 2.0)
        phases.append(phase)
    return times, phases


def crossings(times, values):
    """Upward crossings of the middle of VALUES' range, with hysteresis of a fifth of
    the range, interpolated linearly. Returns (crossing times, swing)."""
    top, bottom = max(values), min(values)
    middle, swing = (top + bottom) / 2.0, top - bottom
    low, high = middle - 0.2 * swing, middle + 0.2 * swing
    found, armed = [], False
    for k in range(1, len(values)):
        if values[k] < low:
            armed = True
        elif armed and values[k - 1] < middle <= values[k]:
            fraction = (middle - values[k - 1]) / (values[k] - values[k - 1])
            found.append(times[k - 1] + fraction * (times[k] - times[k - 1]))
            armed = False
    return found, swing


def modulation(x):
    """LFO period (samples) from the carrier's phase swing over the sine window, as the
    least-squares slope of the crossing times; the first crossing (samples) and the
    phase swing (radians). The period is None when fewer than MIN_CYCLES cycles show."""
    times, phases = carrier_phase(x, SINE_WINDOW_START)
    # The phase keeps a ripple at multiples of the carrier frequency (the delay line's
    # distortion products beat with the modulation); unfiltered, it moves single
    # crossings by up to 4 ms. A moving average over one carrier period removes it.
    span = CARRIER_PERIOD // PHASE_HOP
    phases = [sum(phases[k:k + span]) / span for k in range(len(phases) - span + 1)]
    times = [(times[k] + times[k + span - 1]) / 2.0 for k in range(len(times) - span + 1)]
    found, swing = crossings(times, phases)
    if len(found) < MIN_CYCLES + 1 or swing < MODULATED_SWING:
        return None, None, swing
    count = len(found)
    mean_index, mean_time = (count - 1) / 2.0, sum(found) / count
    slope = sum((k - mean_index) * (t - mean_time) for k, t in enumerate(found)) \
        / sum((k - mean_index) ** 2 for k in range(count))
    return slope, found[0], swing


def expected_period(case):
    """The LFO period (samples) the plug-in's rate laws give for a case: free chorus
    and vibrato rates from their parameters, synchronised rates from the division and
    the tempo (4/4, quarter-note beats)."""
    values = case["values"]
    vibrato = values.get("CHVIB", "chorus") == "vibrato"
    if values.get("SYNC") == "on":
        index = int(26.0 * float(values["VIBRATE" if vibrato else "CHINT"]) / 100.0)
        index = min(max(index, 0), 26)
        rate = case["tempo"] / 60.0 / DIVISION_BEATS[index]
        label = "%s at %g BPM" % (DIVISION_NAMES[index], case["tempo"])
    elif vibrato:
        v = float(values.get("VIBRATE", 50)) / 100.0
        a = 1.225 - 1.225 * 0.1836735 ** v
        rate = a ** 2.0179221054588345 * 8.1 + 3.2
        label = "free vibrato"
    else:
        v = float(values.get("CHINT", 50)) / 100.0
        rate = v ** 1.0388193076939276 * 2.26 + 0.42
        label = "free chorus"
    return RATE / rate, label


# ---------------------------------------------------------------------------------
# Commands

def command_check(args):
    try:
        rate, channels = read_wav(args.file)
    except (OSError, WavError) as error:
        print("unreadable: %s" % error)
        return 1
    if rate != RATE or len(channels) != 2:
        print("wrong format: %d Hz, %d channels" % (rate, len(channels)))
        return 1
    if len(channels[0]) != args.frames:
        print("%d frames, expected %d" % (len(channels[0]), args.frames))
        return 1
    for c, x in enumerate(channels):
        wild = [n for n, v in enumerate(x) if not math.isfinite(v) or abs(v) > 4.0]
        if wild:
            print("channel %d: %d wild samples, first at %d (%r)" % (c, len(wild), wild[0], x[wild[0]]))
            return 1
        # On the sine the second difference stays small (the carrier's curvature, the
        # delay line's steps); a wrong sample makes three spikes far above the rest.
        # The 99th percentile stays clear of them up to a few per hundred samples; the
        # largest clean value measured is under twice it.
        part = x[NOISE_END + RATE // 10:]
        second = sorted(abs(part[k - 1] - 2.0 * part[k] + part[k + 1]) for k in range(1, len(part) - 1))
        typical = second[int(0.99 * (len(second) - 1))]
        limit = max(8.0 * typical, 1.0e-3)
        spikes = [k for k in range(1, len(part) - 1) if abs(part[k - 1] - 2.0 * part[k] + part[k + 1]) > limit]
        if spikes:
            print("channel %d: %d lone wild samples on the sine, first at %d" % (c, len(spikes), NOISE_END + RATE // 10 + spikes[0]))
            return 1
    return 0


def command_input(args):
    """Writes the test signal into the session's bounced placeholder (one mono float
    file per channel, the same length) and the stereo copy the tool gets."""
    pattern = os.path.join(glob.escape(args.session), "interchange", "*", "audiofiles", "signal*%s.wav")
    paths = []
    for side in ("L", "R"):
        found = glob.glob(pattern % side)
        if len(found) != 1:
            print("FAIL: expected one bounced %s channel in %s, found %d" % (side, args.session, len(found)))
            return 1
        rate, channels = read_wav(found[0])
        if rate != RATE or len(channels) != 1 or len(channels[0]) != args.frames:
            print("FAIL: %s is not a mono %d Hz file of %d frames" % (found[0], RATE, args.frames))
            return 1
        paths.append(found[0])
    signal = test_signal(args.frames)
    for path in paths:
        write_wav_float(path, RATE, [signal])
    write_wav_float(args.output, RATE, [signal, signal])
    return 0


def read_cases(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            values = dict(w.split("=", 1) for w in words[3:])
            cases.append({"name": words[0], "tempo": float(words[1]), "latency": int(words[2]), "values": values})
    return cases


def render_with_tool(tool, case, source, target):
    command = [tool, "--seed", "1", "--tempo", "%g" % case["tempo"]]
    for key, value in case["values"].items():
        command += ["--set", "%s=%s" % (key, value)]
    command += [source, target]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), done.returncode, done.stdout.strip()))
    # "..., HQ latency 2 samples removed)" when the tool removed any.
    removed = re.search(r"HQ latency (\d+) samples removed", done.stdout)
    return int(removed.group(1)) if removed else 0


def compare_case(tool, folder, case, failures):
    """Renders CASE with the tool and compares it with Ardour's render, channel by
    channel: level on both; alignment where the channel is unmodulated (a modulated
    channel's delay follows each instance's own LFO phase, so sample-by-sample
    comparison means nothing there); modulation period where it is modulated."""
    name = case["name"]
    source = os.path.join(folder, "input.wav")
    tool_file = os.path.join(folder, "tool-%s.wav" % name)
    tool_latency = render_with_tool(tool, case, source, tool_file)
    _, ardour = read_wav(os.path.join(folder, "ardour-%s.wav" % name))
    _, rendered = read_wav(tool_file)
    _, dry = read_wav(source)
    label = "%s %s" % (os.path.basename(folder.rstrip("/")), name)

    def check(ok, message):
        if not ok:
            failures.append("%s: %s" % (label, message))

    period_expected, period_label = expected_period(case)
    print("%-13s %s, tempo %g; latency Ardour %d, tool %d; expected period %.2f ms (%s)"
          % (label, " ".join("%s=%s" % kv for kv in case["values"].items()), case["tempo"], case["latency"],
             tool_latency, 1000.0 * period_expected / RATE, period_label))
    check(case["latency"] == tool_latency,
          "Ardour reports a latency of %d samples, the tool removed %d" % (case["latency"], tool_latency))
    check(len(ardour) == 2 and len(rendered) == 2, "expected two channels from Ardour and the tool")
    aligned, modulated = 0, 0
    for c in range(min(len(ardour), len(rendered), 2)):
        a, t = ardour[c], rendered[c]
        if len(a) != len(t):
            check(False, "channel %d: Ardour wrote %d frames, the tool %d" % (c, len(a), len(t)))
            continue
        peak = max(max(map(abs, a)), max(map(abs, t)))
        check(peak < FULL_SCALE, "channel %d: a render peaks at %.3f; the comparison needs headroom" % (c, peak))

        level_sine = 20.0 * math.log10(rms(a, SINE_WINDOW_START, len(a)) / rms(t, SINE_WINDOW_START, len(t)))
        level_noise = 20.0 * math.log10(rms(a, *NOISE_WINDOW) / rms(t, *NOISE_WINDOW))
        check(abs(level_sine) <= LEVEL_TOLERANCE_DB and abs(level_noise) <= LEVEL_TOLERANCE_DB,
              "channel %d: level differs from the tool's by %+.3f dB (sine) / %+.3f dB (noise), tolerance %.2f dB"
              % (c, level_sine, level_noise, LEVEL_TOLERANCE_DB))

        lag, correlation = best_lag(t, a, NOISE_WINDOW[0], NOISE_WINDOW[1], 32)
        input_lag, _ = best_lag(dry[c], a, NOISE_WINDOW[0], NOISE_WINDOW[1], 32)
        period_a, first_a, swing_a = modulation(a)
        period_t, first_t, swing_t = modulation(t)

        line = "  ch%d  level %+.3f dB sine, %+.3f dB noise | " % (c, level_sine, level_noise)
        if swing_t < UNMODULATED_SWING:
            aligned += 1
            check(abs(lag) <= LAG_TOLERANCE and correlation >= MIN_CORRELATION,
                  "channel %d: Ardour's render is %+d samples from the tool's (correlation %.4f); expected 0"
                  % (c, lag, correlation))
            check(swing_a < UNMODULATED_SWING,
                  "channel %d: Ardour's render swings %.3f rad where the tool's is steady" % (c, swing_a))
            deviation = max(abs(x - y) for x, y in zip(a[SINE_WINDOW_START:], t[SINE_WINDOW_START:]))
            check(deviation <= SAMPLE_TOLERANCE,
                  "channel %d: Ardour's render differs from the tool's by up to %.2e on the sine (tolerance %.0e)"
                  % (c, deviation, SAMPLE_TOLERANCE))
            line += "unmodulated: lag to tool %+d (r %.6f), to input %+d; largest difference on the sine %.1e" % (
                lag, correlation, input_lag, deviation)
        elif swing_t >= MODULATED_SWING:
            modulated += 1
            for who, period in (("Ardour", period_a), ("tool", period_t)):
                if period is None:
                    check(False, "channel %d: no modulation period in the %s render (under %d cycles)" % (c, who, MIN_CYCLES))
                else:
                    check(abs(period / period_expected - 1.0) <= PERIOD_TOLERANCE,
                          "channel %d: %s modulation period %.2f ms, expected %.2f ms (%s)"
                          % (c, who, 1000.0 * period / RATE, 1000.0 * period_expected / RATE, period_label))
            if period_a and period_t:
                check(abs(period_a / period_t - 1.0) <= PERIOD_MATCH_TOLERANCE,
                      "channel %d: Ardour's modulation period %.3f ms, the tool's %.3f ms"
                      % (c, 1000.0 * period_a / RATE, 1000.0 * period_t / RATE))
            check(abs(swing_a / swing_t - 1.0) <= SWING_TOLERANCE,
                  "channel %d: Ardour's modulation swings %.3f rad, the tool's %.3f" % (c, swing_a, swing_t))
            offset = ((first_a - first_t) / period_t) % 1.0 if period_a and period_t else None
            line += "modulated: period Ardour %s, tool %s (%+.3f %%), swing %.2f / %.2f rad, Ardour's LFO %s ahead" % (
                "%.2f ms" % (1000.0 * period_a / RATE) if period_a else "none",
                "%.2f ms" % (1000.0 * period_t / RATE) if period_t else "none",
                100.0 * (period_a / period_t - 1.0) if period_a and period_t else float("nan"),
                swing_a, swing_t, "%.2f cycle" % offset if offset is not None else "?")
        else:
            check(False, "channel %d: the tool's render swings %.3f rad, neither steady nor modulated" % (c, swing_t))
        print(line)
    check(aligned > 0, "no unmodulated channel to check the alignment on")
    check(modulated > 0, "no modulated channel to measure the modulation period on")


def command_compare(args):
    failures = []
    for folder in args.folders:
        for case in read_cases(os.path.join(folder, "cases.txt")):
            try:
                compare_case(args.tool, folder, case, failures)
            except (OSError, WavError, RuntimeError) as error:
                failures.append("%s %s: %s" % (folder, case["name"], error))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    check = commands.add_parser("check")
    check.add_argument("--frames", type=int, required=True)
    check.add_argument("file")
    join = commands.add_parser("input")
    join.add_argument("--frames", type=int, required=True)
    join.add_argument("session")
    join.add_argument("output")
    compare = commands.add_parser("compare")
    compare.add_argument("--tool", required=True)
    compare.add_argument("folders", nargs="+")
    args = parser.parse_args()
    return {"check": command_check, "input": command_input, "compare": command_compare}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
