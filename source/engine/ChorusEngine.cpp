#include "engine/ChorusEngine.h"
#include "engine/SyncDivisions.h"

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
    const bool vibratoMode = c.chorusVibrato <= 0.5f;
    const bool syncActive = c.sync > 0.5f;
    const int chorusIndex = juce::jlimit (0, numSyncDivisions - 1, syncDivisionIndexFor (c.chorusIntensity));
    const int vibratoIndex = juce::jlimit (0, numSyncDivisions - 1, syncDivisionIndexFor (c.vibRate));

    const float inputGain = numerics::decibelsToGain (c.inputGainDb);
    const float outputGain = numerics::decibelsToGain (c.outputGainDb);

    powerSmoother.target = c.power > 0.5f ? 1.0f : 0.0f;

    const float vintageRounded = (float) numerics::roundTiesToEven ((double) c.vintage);
    const bool clean = vintageRounded == 0.0f;

    // Output weights (mix, dry, wet) per voice.
    struct Weights { float mix, dry, wet; };
    Weights weights[2] { { 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
    if (c.fxMode > 0.5f)
    {
        if (c.monoLayout || (c.stereo > 0.5f && c.spread > 0.5f))
            weights[0] = weights[1] = { 1.26f, 0.0f, 0.0f };
        else
            weights[1] = { 0.0f, 0.0f, 1.0f };
    }

    const float freeChorusRate = (float) chorusRateHz (c.chorusIntensity);
    const float freeVibratoRate = (float) vibratoRateHz (c.vibRate);
    const float bps = beatsPerSecond (c.tempoBpm, c.signatureNumerator, c.signatureDenominator);

    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = voices[i];
        voice.inputGain = inputGain;
        voice.outputGain = outputGain;
        voice.weightMix = weights[i].mix;
        voice.weightDry = weights[i].dry;
        voice.weightWet = weights[i].wet;

        voice.line.setVintageCurve (vintageRounded == 2.0f);

        if (voice.inputStage.cleanMode != clean)
        {
            voice.restartFade();
            voice.inputStage.driveSmoother.target = clean ? 0.06f : 1.0f;
            voice.makeupSmoother.target = clean ? 13.3f : 1.0f;
            voice.inputStage.cleanMode = clean;
        }

        voice.vibratoMode = vibratoMode;
        voice.inputStage.softClip = c.inputImpedance <= 0.5f;
        voice.inputStage.levelSmoother.target = c.level;

        if (! vibratoMode)
            voice.chorusOsc.setRate (freeChorusRate);
        else
            voice.vibratoOsc.setRate (freeVibratoRate);

        voice.depthSmoother.target = vibratoMode ? c.vibDepth : 1.0f;

        if (syncActive)
        {
            voice.chorusOsc.setRate (bps / syncDivisionBeats[(size_t) chorusIndex]);
            voice.vibratoOsc.setRate (bps / syncDivisionBeats[(size_t) vibratoIndex]);
        }
    }

    mixSmoother.target = c.mix;
}

namespace
{
/** Zem_ChorusVoice::mixOutput for both voices over n samples (interleaved inputs). */
void mixOutputsPair (const std::array<Zem_ChorusVoice, 2>& voices, const float (*drys)[2], const float (*wets)[2],
                     const float (*makeups)[2], const float (*fades)[2], float* out0, float* out1, size_t n) noexcept
{
#if defined(TESSALINE_SIMD_PAIR)
    using namespace tessaline::simd;
    const __m128 weightMix = pairOf (voices[0].weightMix, voices[1].weightMix);
    const __m128 weightDry = pairOf (voices[0].weightDry, voices[1].weightDry);
    const __m128 weightWet = pairOf (voices[0].weightWet, voices[1].weightWet);
    const __m128 outputGain = pairOf (voices[0].outputGain, voices[1].outputGain);
    for (size_t i = 0; i < n; ++i)
    {
        const __m128 dry = loadPair (drys[i]), wet = loadPair (wets[i]);
        const __m128 mixed = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.68f), _mm_add_ps (dry, wet)), weightMix),
                                                     _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.931507f), dry), weightDry)),
                                          _mm_mul_ps (wet, weightWet));
        const __m128 out = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (mixed, _mm_set1_ps (0.2f)), loadPair (makeups[i])),
                                                   loadPair (fades[i])),
                                       outputGain);
        out0[i] = lane0 (out);
        out1[i] = lane1 (out);
    }
#else
    for (size_t i = 0; i < n; ++i)
    {
        out0[i] = voices[0].mixOutput (drys[i][0], wets[i][0], makeups[i][0], fades[i][0]);
        out1[i] = voices[1].mixOutput (drys[i][1], wets[i][1], makeups[i][1], fades[i][1]);
    }
#endif
}

constexpr size_t sliceLength = 32;

/** Runs the voices over the channels in short slices, each step of the voice over
    the whole slice before the next: the steps exchange no data backwards, so the
    result is the per-sample result, with far more overlap. The two voices' lines
    run side by side (lanes 0 and 1 of one vector where available). */
void runPairInSlices (std::array<Zem_ChorusVoice, 2>& voices, float* const* channels, size_t numSamples) noexcept
{
    alignas (16) float cutoffs[sliceLength][2], feeds[sliceLength][2], written[sliceLength][2],
        delays[sliceLength][2], drys[sliceLength][2], makeups[sliceLength][2], fades[sliceLength][2],
        wets[sliceLength][2];

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        const size_t n = std::min (sliceLength, numSamples - start);

        for (size_t i = 0; i < n; ++i)
            for (size_t v = 0; v < 2; ++v)
            {
                Zem_ChorusVoice::SampleState st;
                voices[v].controlStep (channels[v][start + i], st);
                cutoffs[i][v] = st.cutoff;
                feeds[i][v] = st.feed;
                delays[i][v] = st.delay;
                drys[i][v] = st.dry;
                makeups[i][v] = st.makeup;
                fades[i][v] = st.fade;
            }

        Zem_BbdLine::writeValuesPair (voices[0].line, voices[1].line, cutoffs, feeds, written, n);
        Zem_BbdLine::readStepsPair (voices[0].line, voices[1].line, written, delays, wets, n);
        mixOutputsPair (voices, drys, wets, makeups, fades, channels[0] + start, channels[1] + start, n);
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
    const auto numSamples = block.getNumSamples();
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
    const float latency = hqActive ? getOversamplerLatency() : 0.0f;

    for (int n = 0; n < numSamples; ++n)
    {
        float d[2] {};
        for (int c = 0; c < numChannels; ++c)
        {
            const float input = dry[c][n];
            d[c] = hqActive && useDelays ? dryDelays[(size_t) c].read (latency) : input;
            if (useDelays)
                dryDelays[(size_t) c].write (input);
        }

        const float m = mixSmoother.next();
        const float p = powerSmoother.next();

        for (int c = 0; c < numChannels; ++c)
        {
            const float o = output[c][n] * m + d[c] * (1.0f - m);
            output[c][n] = o * p + d[c] * (1.0f - p);
        }
    }
}
