// The engine inside the real processor: Mix and Power, preamp-only output, mono
// layout, HQ latency and compensation, circuit type, host tempo, non-finite input.

#include "support/RenderSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessaline;
using namespace tessaline::test;

namespace
{
// A play head that reports a tempo only when bpm holds a value; otherwise PositionInfo carries no
// bpm. bpm is public so a test can change the tempo between blocks.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

    std::optional<double> bpm;
};

bool allFinite (const Signal& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}
} // namespace

// After half a second (22050 samples), either Power off or Mix 0 must return the input to within
// 1e-6 on both channels.
TEST (EngineProcessor, PowerOffAndMixZeroSettleToTheUntouchedInput)
{
    const auto input = makeTestSignal (44100, 44100.0);
    for (const Settings& settings : { Settings { { POWER, 0.0f } }, Settings { { MIX, 0.0f } } })
    {
        const auto out = render (input, settings);
        // Exact but for the rounding of the other smoother resting a hair below 1.
        for (size_t i = 22050; i < input.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], input.left[i], 1.0e-6f) << i;
            ASSERT_NEAR (out.right[i], input.right[i], 1.0e-6f) << i;
        }
    }
}

TEST (EngineProcessor, OutputStartsAsTheInputAndMovesToTheMixWithThe100HzSmoothers)
{
    const auto input = makeTestSignal (4096, 44100.0);
    const auto out = render (input, {});

    // First sample: Mix and Power smoothers start from 0, so the input passes.
    EXPECT_EQ (out.left[0], input.left[0]);
    // One sample later the mix has moved by (1 − c) of the way.
    const float oneMinusC = 1.0f - (float) std::exp (-2.0 * 3.141592653589793 / 441.0);
    EXPECT_NE (out.left[1], input.left[1]);
    EXPECT_NEAR (out.left[1], input.left[1] * (1.0f - oneMinusC) * (1.0f - oneMinusC) + 0.0f, std::abs (input.left[1]) * 0.05f + 1.0e-6f);
}

TEST (EngineProcessor, MixFullIsTheEngineOutputAlone)
{
    // The engine on its own, seeded and set like the processor at its defaults.
    const auto input = makeTestSignal (22050, 44100.0);
    const auto out = render (input, {});

    Zem_ChorusEngine engine;
    // Seeded, allocated and prepared at 44.1 kHz with default controls, the engine is set up like
    // the processor at its defaults so that its output can be compared directly.
    engine.setRandomSeed (RenderOptions().seed);
    engine.allocate (44100.0, 256);
    engine.prepare (44100.0, 44100.0);
    engine.applyControls (tessaline::decideControls ({}));
    auto engineOnly = input;
    for (size_t start = 0; start < input.size(); start += 256)
    {
        float* channels[] = { engineOnly.left.data() + start, engineOnly.right.data() + start };
        // 22050 = 86 × 256 + 34, so the final block is shorter; min keeps it inside the signal.
        juce::dsp::AudioBlock<float> block (channels, 2, std::min<size_t> (256, input.size() - start));
        engine.process (block);
    }

    // Once Mix and Power have settled (a hair below 1) the input's share is gone.
    for (size_t i = 11025; i < input.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], engineOnly.left[i], 1.0e-5f) << i;
        ASSERT_NEAR (out.right[i], engineOnly.right[i], 1.0e-5f) << i;
    }
    // A clearly non-zero right channel rules out a pass in which both paths are silent.
    EXPECT_GT (*std::max_element (out.right.begin() + 11025, out.right.end()), 0.01f);
}

TEST (EngineProcessor, PreampOnlyIsTheDryFormulaOnBothChannels)
{
    const int numSamples = 8192;
    const auto input = makeTestSignal (numSamples, 48000.0);
    QuorvitAudioProcessor p;
    // FX mode 0 with the left input on both channels, −6 dB output gain, at 48 kHz in 512-sample
    // blocks.
    const auto out = render (p, { input.left, input.left }, { { FXMODE, 0.0f }, { OGAIN, -6.0f } }, { 48000.0, 512 });

    // The same input on both channels and identical weights: identical outputs.
    for (int i = 0; i < numSamples; ++i)
        ASSERT_EQ (out.left[(size_t) i], out.right[(size_t) i]);

    // An independent input stage and the voice's formula give the engine output:
    // dry × 0.931507 × 0.2 × make-up × fade × output gain, mixed by Mix and Power.
    Zem_InputStage stage;
    stage.prepare (48000.0);
    stage.levelSmoother.target = 1.0f;
    Zem_Smoother makeup, mix, power;
    // Make-up settles at 0.1 × rate samples per cycle (10 Hz), and Mix and Power at 0.01 × rate
    // (100 Hz), all toward 1.
    makeup.setSamplesPerCycle (0.1 * 48000.0);
    makeup.target = 1.0f;
    mix.setSamplesPerCycle (0.01 * 48000.0);
    power.setSamplesPerCycle (0.01 * 48000.0);
    mix.target = power.target = 1.0f;
    const float outputGain = (float) std::pow (10.0, -6.0 * 0.05);
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input.left[(size_t) i];
        const float m = makeup.next();
        const float dry = stage.process (x).dry;
        // The fade is (i + 1)/480 for the first 480 samples, which is 10 ms at 48 kHz, and 1
        // afterwards.
        const float fade = i < 480 ? (float) (i + 1) * (float) (1.0 / 480.0) : 1.0f;
        // With weights mix 0, dry 1, wet 0, only 0.931507 × dry survives. The zero terms are kept
        // so that float evaluation follows the engine's expression exactly.
        const float engineOut = (0.68f * (dry + 0.0f) * 0.0f + 0.931507f * dry * 1.0f + 0.0f * 0.0f) * 0.2f * m * fade * outputGain;
        const float mm = mix.next();
        const float o = engineOut * mm + x * (1.0f - mm);
        const float pp = power.next();
        // Mix is applied first, then Power blends that result with the input again. Each step is a
        // linear crossfade toward x.
        ASSERT_EQ (out.left[(size_t) i], o * pp + x * (1.0f - pp)) << i;
    }
}

// MODS 0 and 17 must produce bit-identical output, and the status keeps reporting "Default"
// whatever circuit value is set.
TEST (EngineProcessor, CircuitTypeChangesNoSound)
{
    const auto input = makeTestSignal (8192, 44100.0);
    const auto a = render (input, { { MODS, 0.0f } });
    const auto b = render (input, { { MODS, 17.0f } });
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);

    QuorvitAudioProcessor p;
    render (p, input, { { MODS, 5.0f } });
    EXPECT_EQ (juce::String (p.getEngineControl().getStatus().circuitName.load()), "Default");
}

TEST (EngineProcessor, MonoLayoutRunsVoiceZeroOnly)
{
    const auto input = makeTestSignal (4096, 44100.0);
    QuorvitAudioProcessor p;
    RenderOptions options;
    options.mono = true;
    const auto out = render (p, input, {}, options);
    auto& engine = p.getEngineControl().getEngineForTesting();
    // Voice 1's write index still being 0 shows that its delay line was never advanced in the mono
    // layout.
    EXPECT_EQ (engine.getVoice (1).line.getWriteIndex(), 0);
    EXPECT_NE (engine.getVoice (0).line.getWriteIndex(), 0);
    // Mono is "effect, mono": both weights mix preamp and delayed signals.
    EXPECT_EQ (engine.getVoice (0).weightMix, 1.26f);
    EXPECT_TRUE (allFinite (out));
}

// Under HQ the engine runs at twice the host rate, so the fade is 0.02 × host rate samples, which
// is still 10 ms. The host sees the oversampler latency rounded to the nearest sample.
TEST (EngineProcessor, HqRunsAtTwiceTheRateAndReportsTheRoundedLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        QuorvitAudioProcessor p;
        const auto input = makeTestSignal (2048, rate);
        render (p, input, { { HQ, 1.0f } }, { rate, 256 });
        auto& engine = p.getEngineControl().getEngineForTesting();
        EXPECT_TRUE (p.getEngineControl().isHqActive());
        EXPECT_EQ (engine.getEngineSampleRate(), 2.0 * rate);
        EXPECT_EQ (engine.getVoice (0).fadeLength, (int) std::lrint (rate * 0.02));
        const float latency = engine.getOversamplerLatency();
        EXPECT_GT (latency, 0.0f);
        EXPECT_EQ (p.getLatencySamples(), (int) std::nearbyint (latency));

        // Turning HQ off takes effect on the next processBlock, which restores the host rate and
        // zero latency.
        p.getParameter (HQ).setValueNotifyingHost (0.0f);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_FALSE (p.getEngineControl().isHqActive());
        EXPECT_EQ (p.getLatencySamples(), 0);
        EXPECT_EQ (engine.getEngineSampleRate(), rate);
    }
}

// An impulse at sample 20000 with HQ on and Power off must come out delayed by exactly the
// oversampler latency. For example, a latency of 3.25 would put 0.75 at at + 3, 0.25 at at + 4 and
// 0 after that.
TEST (EngineProcessor, HqPowerOffDelaysTheInputByTheFractionalLatency)
{
    const int numSamples = 30000;
    Signal impulse { std::vector<float> ((size_t) numSamples, 0.0f), std::vector<float> ((size_t) numSamples, 0.0f) };
    const size_t at = 20000;
    impulse.left[at] = 1.0f;
    QuorvitAudioProcessor p;
    const auto out = render (p, impulse, { { HQ, 1.0f }, { POWER, 0.0f } });

    // Exactly the oversampler's latency, the delay of the engine path, split
    // between two neighbours (the read position is a single-precision value,
    // hence the tolerance).
    const float latency = p.getEngineControl().getEngineForTesting().getOversamplerLatency();
    const float delay = latency;
    const int whole = (int) std::floor (delay);
    const float frac = delay - (float) whole;
    EXPECT_NEAR (out.left[at + (size_t) whole], 1.0f - frac, 1.0e-4f);
    EXPECT_NEAR (out.left[at + (size_t) whole + 1], frac, 1.0e-4f);
    EXPECT_EQ (out.left[at + (size_t) whole + 2], 0.0f);
    // Nothing reaches the output at the impulse's own position, so the whole delay is applied.
    EXPECT_EQ (out.left[at], 0.0f);
}

// Switching HQ re-prepares the engine at the new rate. The clean-mode drive and make-up targets
// chosen before the switch must still be in place afterwards.
TEST (EngineProcessor, HqSwitchKeepsTheCleanModeTargets)
{
    QuorvitAudioProcessor p;
    const auto input = makeTestSignal (1024, 44100.0);
    render (p, input, { { VINT, 0.0f } });
    auto& engine = p.getEngineControl().getEngineForTesting();
    p.getParameter (HQ).setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ (engine.getVoice (v).inputStage.driveSmoother.target, 0.06f);
        EXPECT_EQ (engine.getVoice (v).makeupSmoother.target, 13.3f);
    }
}

TEST (EngineProcessor, VintageModeChangeRestartsTheFade)
{
    QuorvitAudioProcessor p;
    const auto input = makeTestSignal (4096, 44100.0);
    render (p, input, { { VINT, 2.0f } });
    auto& voice = p.getEngineControl().getEngineForTesting().getVoice (0);
    EXPECT_FALSE (voice.fadeActive);

    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    juce::MidiBuffer midi;
    // Moving from mode 2 to mode 1 leaves the fade idle, while entering mode 0 restarts it. After
    // a 100-sample block fadeCount is therefore 100.
    p.getParameter (VINT).setPlainValueNotifyingHost (1.0f); // 2 → 1: no fade
    p.processBlock (buffer, midi);
    EXPECT_FALSE (voice.fadeActive);
    p.getParameter (VINT).setPlainValueNotifyingHost (0.0f); // into 0: fade
    p.processBlock (buffer, midi);
    EXPECT_TRUE (voice.fadeActive);
    EXPECT_EQ (voice.fadeCount, 100);
}

TEST (EngineProcessor, SyncUsesTheHostTempoOr120)
{
    struct Case
    {
        std::optional<double> bpm;
        float expectedTempo;
    };
    // A missing tempo, a tempo of 0 and a NaN tempo all fall back to 120 bpm; valid tempos pass
    // through unchanged.
    const Case cases[] = { { std::nullopt, 120.0f }, { 90.0, 90.0f }, { 174.5, 174.5f }, { 0.0, 120.0f }, { std::numeric_limits<double>::quiet_NaN(), 120.0f } };
    for (const auto& c : cases)
    {
        QuorvitAudioProcessor p;
        FixedTempoPlayHead playHead (c.bpm);
        p.setPlayHead (&playHead);
        // CHINT 65 % → index 16 ("1/4", one beat); VIBRATE 40 % → index 10 ("1/1").
        render (p, makeTestSignal (512, 44100.0), { { SYNC, 1.0f }, { CHINT, 65.0f }, { VIBRATE, 40.0f } });
        EXPECT_EQ (p.getEngineControl().getSyncTempo(), c.expectedTempo);
        const float bps = c.expectedTempo / 60.0f;
        // Index 16 is one beat, so the chorus rate is bps ÷ 1. Index 10 is four beats, so the
        // vibrato rate is bps ÷ 4.
        EXPECT_EQ (p.getEngineControl().getEngineForTesting().getVoice (0).chorusOsc.getRateHz(), bps / 1.0f);
        EXPECT_EQ (p.getEngineControl().getEngineForTesting().getVoice (1).vibratoOsc.getRateHz(), bps / 4.0f);
        EXPECT_EQ (p.getParameter (CHINT).getText (0.3f, 20), "1/4");

        // A tempo change alone updates the rates on the next block.
        playHead.bpm = 60.0;
        // After the tempo drops to 60 bpm, one block with no parameter change is enough to update
        // the one-beat division to 1 Hz.
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.getEngineControl().getEngineForTesting().getVoice (0).chorusOsc.getRateHz(), 1.0f);
        // playHead is destroyed before p at the end of each iteration, so the processor must not
        // keep a pointer to it.
        p.setPlayHead (nullptr);
    }
}

TEST (EngineProcessor, NonFiniteInputIsTreatedAsSilence)
{
    const auto clean = makeTestSignal (16384, 44100.0);
    auto dirty = clean;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    // NaN, +∞ and −∞ are placed every 977 samples, on the left at i and on the right at i + 1
    // (guarded at the last index).
    for (size_t i = 1000; i < dirty.size(); i += 977)
    {
        dirty.left[i] = bad[i % 3];
        dirty.right[i + 1 < dirty.size() ? i + 1 : i] = bad[(i + 1) % 3];
    }
    auto zeroed = clean;
    for (size_t i = 0; i < dirty.size(); ++i)
    {
        if (! std::isfinite (dirty.left[i]))
            zeroed.left[i] = 0.0f;
        if (! std::isfinite (dirty.right[i]))
            zeroed.right[i] = 0.0f;
    }

    // Output for the dirty input must equal bit for bit the output for the input with zeros in
    // place of the bad samples. This is checked with defaults, with HQ at 50% Mix, and with the
    // clean mode at +24 dB input gain.
    for (const Settings& settings : { Settings {}, Settings { { HQ, 1.0f }, { MIX, 50.0f } }, Settings { { VINT, 0.0f }, { IGAIN, 24.0f } } })
    {
        const auto a = render (dirty, settings);
        const auto b = render (zeroed, settings);
        EXPECT_TRUE (allFinite (a));
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
    }

    // Absurdly large finite input cannot overflow the model either.
    Signal huge { std::vector<float> (8192, 3.0e38f), std::vector<float> (8192, -3.0e38f) };
    // ±3e38, near float's maximum, with +24 dB on both input and output gain, must still give
    // finite output.
    EXPECT_TRUE (allFinite (render (huge, { { VINT, 0.0f }, { IGAIN, 24.0f }, { OGAIN, 24.0f } })));
}

TEST (EngineProcessor, OutOfRangeParameterValuesStayDefinedAndFinite)
{
    QuorvitAudioProcessor p;
    const float odd[] = { std::numeric_limits<float>::quiet_NaN(), -3.0f, 7.5f, std::numeric_limits<float>::infinity() };
    const auto input = makeTestSignal (512, 44100.0);
    for (float v : odd)
    {
        // setValue is called on every parameter with NaN, −3, 7.5 and +∞, all outside the
        // normalised 0–1 range. The output must stay finite for each.
        for (auto* parameter : p.getParameters())
            parameter->setValue (v);
        const auto out = render (p, input, {});
        EXPECT_TRUE (allFinite (out)) << v;
    }
}
