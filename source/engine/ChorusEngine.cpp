#include "engine/ChorusEngine.h"

#include <cstring>

using namespace tessaline;

Zem_ChorusEngine::Zem_ChorusEngine()
    : oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
        2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false))
{
}

void Zem_ChorusEngine::allocate (double hostSampleRate, int newMaxBlockSize)
{
    const double maxEngineRate = 2.0 * hostSampleRate;
    for (auto& voice : voices)
        voice.reserve (maxEngineRate);
    for (auto& delay : dryDelays)
        delay.reserve (maxEngineRate);

    maxBlockSize = juce::jmax (1, newMaxBlockSize);
    oversampler->initProcessing ((size_t) maxBlockSize);
    oversamplerReady = true;
}

void Zem_ChorusEngine::prepare (double newEngineRate, double hostSampleRate)
{
    engineSampleRate = newEngineRate;
    prepared = newEngineRate >= minimumSampleRate && std::isfinite (newEngineRate);
    if (! prepared)
        return;

    for (auto& delay : dryDelays)
        delay.prepare (newEngineRate);

    for (auto& voice : voices)
    {
        voice.prepare (newEngineRate);

        // Preparation resets both targets to 1; the clean mode keeps its own.
        const bool clean = voice.inputStage.cleanMode;
        voice.inputStage.driveSmoother.target = clean ? 0.06f : 1.0f;
        voice.makeupSmoother.target = clean ? 13.3f : 1.0f;
    }

    // The Mix and Power smoothers run at the host rate.
    const double smootherRate = hqActive ? hostSampleRate : newEngineRate;
    for (auto* smoother : { &mixSmoother, &powerSmoother })
    {
        smoother->setSamplesPerCycle (0.01 * smootherRate);
        smoother->current = 0.0f;
    }
}

bool Zem_ChorusEngine::followHq (bool requested, double hostSampleRate)
{
    if (requested == hqActive)
        return false;

    hqActive = requested;
    oversampler->reset();
    prepare (hqActive ? 2.0 * hostSampleRate : hostSampleRate, hostSampleRate);
    return true;
}

int Zem_ChorusEngine::getReportedLatency() const noexcept
{
    if (! hqActive)
        return 0;
    const auto latency = numerics::roundTiesToEven ((double) getOversamplerLatency());
    return std::isfinite (latency) && latency >= 0.0 && latency < 1.0e6 ? (int) latency : 0;
}

void Zem_ChorusEngine::setRandomSeed (juce::int64 seed) noexcept
{
    juce::Random seeds (seed);
    for (auto& voice : voices)
    {
        voice.line.getRandom().setSeed (seeds.nextInt64());
        voice.chorusOsc.getRandom().setSeed (seeds.nextInt64());
        voice.vibratoOsc.getRandom().setSeed (seeds.nextInt64());
    }
}

void Zem_ChorusEngine::applyControls (const Controls& c) noexcept
{
    using tessaline::VintageMode;
    const bool clean = c.vintage == VintageMode::clean;

    powerSmoother.target = c.powerOn ? 1.0f : 0.0f;

    // Output weights (mix, dry, wet) per voice.
    struct Weights
    {
        float mix, dry, wet;
    };
    Weights weights[2] { { 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
    if (c.effectMode)
    {
        if (c.mixedOutputs)
            weights[0] = weights[1] = { 1.26f, 0.0f, 0.0f };
        else
            weights[1] = { 0.0f, 0.0f, 1.0f };
    }

    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = voices[i];
        voice.inputGain = c.inputGain;
        voice.outputGain = c.outputGain;
        voice.weightMix = weights[i].mix;
        voice.weightDry = weights[i].dry;
        voice.weightWet = weights[i].wet;

        voice.line.setVintageCurve (c.vintage == VintageMode::vintage);

        if (voice.inputStage.cleanMode != clean)
        {
            voice.restartFade();
            voice.inputStage.driveSmoother.target = clean ? 0.06f : 1.0f;
            voice.makeupSmoother.target = clean ? 13.3f : 1.0f;
            voice.inputStage.cleanMode = clean;
        }

        voice.vibratoMode = c.vibratoMode;
        voice.inputStage.softClip = c.softClip;
        voice.inputStage.levelSmoother.target = c.level;

        // Synchronised, both LFOs follow the tempo; free, only the one in use takes
        // its knob's rate and the other keeps the rate it had.
        if (c.syncActive || ! c.vibratoMode)
            voice.chorusOsc.setRate (c.chorusRateHz);
        if (c.syncActive || c.vibratoMode)
            voice.vibratoOsc.setRate (c.vibratoRateHz);

        voice.depthSmoother.target = c.vibratoMode ? c.vibDepth : 1.0f;
    }

    mixSmoother.target = c.mix;
}

namespace
{
constexpr size_t sliceLength = kernels::sliceLength;

/** The slice's working arrays, interleaved per sample (voice a, voice b). They
    stay initialised from one slice to the next, so the padded passes never read
    unset values. */
struct SliceArrays
{
    alignas (64) float phases[sliceLength][2], sweeps[sliceLength][2], depths[sliceLength][2], inputs[sliceLength][2],
        drives[sliceLength][2], levels[sliceLength][2], levelled[sliceLength][2], delayMs[sliceLength][2],
        cutoffs[sliceLength][2], written[sliceLength][2], delayTargets[sliceLength][2], drys[sliceLength][2],
        makeups[sliceLength][2], fades[sliceLength][2], wets[sliceLength][2], mixed[sliceLength][2];
};

/** The control step of both voices over n samples: input gain, LFOs, delay
    request, make-up, the input stage up to the level, and fade
    (Zem_ChorusVoice::controlStep without the line's part, which updateDelaysPair
    does, and without the input stage's filters and level envelope, which
    writeValuesPair runs at the front of the write chain). */
void controlStepsPair (std::array<Zem_ChorusVoice, 2>& voices, const float* in0, const float* in1, SliceArrays& a,
                       size_t n) noexcept
{
    auto& v0 = voices[0];
    auto& v1 = voices[1];
    auto& st0 = v0.inputStage;
    auto& st1 = v1.inputStage;

    // Passes over the slice, each bit-identical to its part of the per-sample step:
    // the LFO phases (scalar state) and their table lookups (a kernel), the fades,
    // the four smoothers of each voice, then the stateless shaping.
    Zem_ChorusVoice::sweepPhasesPair (v0, v1, a.phases, n);
    if (n > 0)
    {
        // The shape tables lie back to back: each lane's table is an offset from the first.
        constexpr auto length = Zem_QuadratureOsc::tableLength;
        static_assert (sizeof (Zem_QuadratureOsc::Table) == length * sizeof (double), "tables without padding");
        const std::int32_t offsets[2] = { v0.activeShape() * length, v1.activeShape() * length };
        double outputs[2];
        kernels::sweepsFromPhases (Zem_QuadratureOsc::getTables()[0].data(), offsets, length, a.phases, a.sweeps, outputs, n);
        v0.activeOsc().setRenderedOutput (outputs[0]);
        v1.activeOsc().setRenderedOutput (outputs[1]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        a.inputs[i][0] = in0[i];
        a.inputs[i][1] = in1[i];
        a.fades[i][0] = v0.nextFade();
        a.fades[i][1] = v1.nextFade();
    }

    // Lanes: depth a, depth b, make-up a, make-up b, level a, level b, drive a, drive b.
    Zem_Smoother* smoothers[] = { &v0.depthSmoother, &v1.depthSmoother, &v0.makeupSmoother, &v1.makeupSmoother,
                                  &st0.levelSmoother, &st1.levelSmoother, &st0.driveSmoother, &st1.driveSmoother };
    kernels::SmootherLanes lanes;
    for (size_t k = 0; k < 8; ++k)
    {
        lanes.c[k] = smoothers[k]->c;
        lanes.oneMinusC[k] = smoothers[k]->oneMinusC;
        lanes.target[k] = smoothers[k]->target;
        lanes.current[k] = smoothers[k]->current;
    }
    float (*const values[4])[2] = { a.depths, a.makeups, a.levels, a.drives };
    kernels::stepSmoothers (lanes, values, n);
    for (size_t k = 0; k < 8; ++k)
        smoothers[k]->current = lanes.current[k];

    const auto rangeOf = [] (const Zem_ChorusVoice& v) noexcept {
        return v.vibratoMode ? Zem_ChorusVoice::vibratoRangeMs : Zem_ChorusVoice::chorusRangeMs;
    };
    const auto ra = rangeOf (v0), rb = rangeOf (v1);
    const kernels::ControlLanes controls {
        { ra.start, rb.start },
        { ra.end - ra.start, rb.end - rb.start },
        { v0.inputGain, v1.inputGain },
        { st0.upperKnee, st1.upperKnee },
        { st0.upperLimit, st1.upperLimit },
        { st0.upperCurve, st1.upperCurve },
        { st0.lowerKnee, st1.lowerKnee },
        { st0.lowerLimit, st1.lowerLimit },
        { st0.lowerCurve, st1.lowerCurve },
        { st0.softClip, st1.softClip }
    };
    kernels::shapeControls (controls, a.sweeps, a.depths, a.inputs, a.drives, a.levels, a.delayMs, a.levelled, n);

    if (n > 0)
    {
        // The LED shows the last sample's sweep position.
        v0.lfoIndicator = a.sweeps[n - 1][0];
        v1.lfoIndicator = a.sweeps[n - 1][1];
    }
}

/** The two voices' input-stage filters, for the write chain's front. */
kernels::InputChain inputChainOf (const Zem_InputStage& st0, const Zem_InputStage& st1) noexcept
{
    const auto onePole = [] (const Zem_OnePole& x, const Zem_OnePole& y) noexcept {
        return kernels::OnePoleLanes { { x.g, y.g }, { x.G, y.G }, { x.s, y.s } };
    };
    return { onePole (st0.dcBlock, st1.dcBlock), onePole (st0.bandLimit, st1.bandLimit), onePole (st0.dryHigh1, st1.dryHigh1), onePole (st0.dryHigh2, st1.dryHigh2), { st0.gain, st1.gain }, { (float) st0.railHigh, (float) st1.railHigh }, { (float) st0.railLow, (float) st1.railLow }, { ! st0.cleanMode, ! st1.cleanMode } };
}

/** Runs the voices over the channels in short slices, each step of the voice over
    the whole slice before the next: the steps exchange no data backwards, so the
    result is the per-sample result, with far more overlap. The two voices run side
    by side, in two lanes of the block kernels. */
void runPairInSlices (std::array<Zem_ChorusVoice, 2>& voices, float* const* channels, size_t numSamples) noexcept
{
    SliceArrays a;
    std::memset (&a, 0, sizeof (a));

    auto& stage0 = voices[0].inputStage;
    auto& stage1 = voices[1].inputStage;
    kernels::EnvelopeLanes envelopes { { stage0.envelope, stage1.envelope },
                                       { stage0.attackCoeff, stage1.attackCoeff },
                                       { stage0.releaseCoeff, stage1.releaseCoeff } };
    auto input = inputChainOf (stage0, stage1);
    const kernels::MixLanes mix { { voices[0].weightMix, voices[1].weightMix }, { voices[0].weightDry, voices[1].weightDry }, { voices[0].weightWet, voices[1].weightWet }, { voices[0].outputGain, voices[1].outputGain } };

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        const size_t n = std::min (sliceLength, numSamples - start);

        controlStepsPair (voices, channels[0] + start, channels[1] + start, a, n);
        Zem_BbdLine::updateDelaysPair (voices[0].line, voices[1].line, a.delayMs, a.cutoffs, a.delayTargets, n);
        Zem_BbdLine::writeValuesPair (voices[0].line, voices[1].line, a.cutoffs, input, a.levelled, a.drys, a.written,
                                      envelopes, n);
        Zem_BbdLine::readStepsPair (voices[0].line, voices[1].line, a.written, a.delayTargets, a.wets, n);
        kernels::mixOutputs (mix, a.drys, a.wets, a.makeups, a.fades, a.mixed, n);
        for (size_t i = 0; i < n; ++i)
        {
            channels[0][start + i] = a.mixed[i][0];
            channels[1][start + i] = a.mixed[i][1];
        }
    }

    const auto keep = [] (const kernels::OnePoleLanes& lanes, Zem_OnePole& x, Zem_OnePole& y) noexcept {
        x.s = lanes.s[0];
        y.s = lanes.s[1];
    };
    keep (input.dcBlock, stage0.dcBlock, stage1.dcBlock);
    keep (input.bandLimit, stage0.bandLimit, stage1.bandLimit);
    keep (input.dryHigh1, stage0.dryHigh1, stage1.dryHigh1);
    keep (input.dryHigh2, stage0.dryHigh2, stage1.dryHigh2);

    if (numSamples > 0)
    {
        // As Zem_InputStage::followEnvelope leaves them after the last sample.
        stage0.envelope = envelopes.envelope[0];
        stage1.envelope = envelopes.envelope[1];
        stage0.levelIndicator = stage0.envelope >= 0.3f ? stage0.envelope : 0.0f;
        stage1.levelIndicator = stage1.envelope >= 0.3f ? stage1.envelope : 0.0f;
    }
}

/** Voice 0 alone (mono layout), in slices like the pair. */
void runSingleInSlices (Zem_ChorusVoice& voice, float* channel, size_t numSamples) noexcept
{
    Zem_ChorusVoice::SampleState state[sliceLength];

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        const size_t n = std::min (sliceLength, numSamples - start);

        for (size_t i = 0; i < n; ++i)
            voice.controlStep (channel[start + i], state[i]);

        for (size_t i = 0; i < n; ++i)
        {
            voice.line.setAntiAliasCutoff (state[i].cutoff);
            state[i].written = voice.line.writeValue (state[i].feed);
        }

        for (size_t i = 0; i < n; ++i)
            channel[start + i] = voice.outputStep (state[i]);
    }
}
} // namespace

void Zem_ChorusEngine::runVoices (juce::dsp::AudioBlock<float>& block) noexcept
{
    // An empty block (hosts send them, and the render tool's first block is one) has
    // no channel pointers to hand out and nothing to run.
    const auto numSamples = block.getNumSamples();
    if (numSamples == 0)
        return;

    if (block.getNumChannels() >= 2)
    {
        float* channels[] = { block.getChannelPointer (0), block.getChannelPointer (1) };
        runPairInSlices (voices, channels, numSamples);
    }
    else if (block.getNumChannels() == 1)
    {
        runSingleInSlices (voices[0], block.getChannelPointer (0), numSamples);
    }
}

void Zem_ChorusEngine::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (prepared)
    {
        if (! hqActive)
        {
            runVoices (block);
        }
        else if (oversamplerReady)
        {
            // Blocks longer than the prepared maximum are processed in slices: the
            // oversampler streams, so slicing does not change the result.
            const auto total = block.getNumSamples();
            for (size_t start = 0; start < total; start += (size_t) maxBlockSize)
            {
                auto slice = block.getSubBlock (start, juce::jmin ((size_t) maxBlockSize, total - start));
                auto up = oversampler->processSamplesUp (slice);
                runVoices (up);
                oversampler->processSamplesDown (slice);
            }
        }
    }

    lfoIndicator.store (voices[0].lfoIndicator, std::memory_order_relaxed);
    levelIndicator.store (voices[0].inputStage.levelIndicator, std::memory_order_relaxed);
}

void Zem_ChorusEngine::processOutputStage (float* const* output, const float* const* dry, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jlimit (0, 2, numChannels);
    const bool useDelays = dryDelays[0].size > 0;
    const bool delayedDry = hqActive && useDelays;
    const float latency = hqActive ? getOversamplerLatency() : 0.0f;

    // In chunks: the shared Mix and Power ramps first, then the dry line of each
    // channel (write, then read), then the blend (a block kernel).
    constexpr int chunkLength = 64;
    alignas (64) float mixes[chunkLength], powers[chunkLength], delayed[chunkLength];

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = juce::jmin (chunkLength, numSamples - start);
        mixSmoother.fill (mixes, n);
        powerSmoother.fill (powers, n);

        for (int c = 0; c < numChannels; ++c)
        {
            const float* input = dry[c] + start;
            auto& line = dryDelays[(size_t) c];
            const float* d = input;
            if (delayedDry)
            {
                // Written first, so the untouched input is delayed by exactly the
                // oversampler's latency and lines up with the engine path.
                for (int i = 0; i < n; ++i)
                {
                    line.write (input[i]);
                    delayed[i] = line.read (latency);
                }
                d = delayed;
            }
            else if (useDelays)
            {
                for (int i = 0; i < n; ++i)
                    line.write (input[i]);
            }

            kernels::blendOutput (output[c] + start, d, mixes, powers, (size_t) n);
        }
    }
}
