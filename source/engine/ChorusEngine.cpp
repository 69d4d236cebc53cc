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

constexpr size_t sliceLength = 64;

/** The control step of both voices over n samples: input gain, LFOs, delay
    request, make-up, input stage and fade (Zem_ChorusVoice::controlStep without
    the line's part, which updateDelaysPair does). Interleaved outputs. */
void controlStepsPair (std::array<Zem_ChorusVoice, 2>& voices, const float* in0, const float* in1, float (*delayMs)[2],
                       float (*feeds)[2], float (*drys)[2], float (*makeups)[2], float (*fades)[2], size_t n) noexcept
{
#if defined(TESSALINE_SIMD_PAIR)
    using namespace tessaline::simd;
    auto& v0 = voices[0];
    auto& v1 = voices[1];
    auto& st0 = v0.inputStage;
    auto& st1 = v1.inputStage;

    const __m128 inputGain = pairOf (v0.inputGain, v1.inputGain);
    const auto rangeOf = [] (const Zem_ChorusVoice& v) noexcept
    {
        return v.vibratoMode ? Zem_ChorusVoice::vibratoRangeMs : Zem_ChorusVoice::chorusRangeMs;
    };
    const auto r0 = rangeOf (v0), r1 = rangeOf (v1);
    const __m128 rangeStart = pairOf (r0.start, r1.start);
    const __m128 rangeSpan = pairOf (r0.end - r0.start, r1.end - r1.start);

    SmootherPair depth (v0.depthSmoother, v1.depthSmoother), makeup (v0.makeupSmoother, v1.makeupSmoother);
    SmootherPair level (st0.levelSmoother, st1.levelSmoother), drive (st0.driveSmoother, st1.driveSmoother);
    OnePolePair dcBlock (st0.dcBlock, st1.dcBlock), bandLimit (st0.bandLimit, st1.bandLimit);
    OnePolePair dryHigh1 (st0.dryHigh1, st1.dryHigh1), dryHigh2 (st0.dryHigh2, st1.dryHigh2);

    const bool anySoftClip = st0.softClip || st1.softClip;
    const __m128 softClipLanes = _mm_castsi128_ps (_mm_setr_epi32 (st0.softClip ? -1 : 0, st1.softClip ? -1 : 0, 0, 0));
    const __m128 railLanes = _mm_castsi128_ps (_mm_setr_epi32 (st0.cleanMode ? 0 : -1, st1.cleanMode ? 0 : -1, 0, 0));
    const __m128 upperKnee = pairOf (st0.upperKnee, st1.upperKnee), upperLimit = pairOf (st0.upperLimit, st1.upperLimit);
    const __m128 upperCurve = pairOf (st0.upperCurve, st1.upperCurve);
    const __m128 lowerKnee = pairOf (st0.lowerKnee, st1.lowerKnee), lowerLimit = pairOf (st0.lowerLimit, st1.lowerLimit);
    const __m128 lowerCurve = pairOf (st0.lowerCurve, st1.lowerCurve);
    const __m128d gain = pairOf (st0.gain, st1.gain);
    const __m128 railHigh = pairOf ((float) st0.railHigh, (float) st1.railHigh);
    const __m128 railLow = pairOf ((float) st0.railLow, (float) st1.railLow);
    const __m128 attack = pairOf (st0.attackCoeff, st1.attackCoeff), release = pairOf (st0.releaseCoeff, st1.releaseCoeff);
    __m128 envelope = pairOf (st0.envelope, st1.envelope);

    const __m128 one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();
    float w0 = v0.lfoIndicator, w1 = v1.lfoIndicator;

    for (size_t i = 0; i < n; ++i)
    {
        const __m128 x = _mm_mul_ps (pairOf (in0[i], in1[i]), inputGain);

        const auto lfoStep = [] (Zem_ChorusVoice& v) noexcept
        {
            double lfo;
            if (v.vibratoMode)
            {
                v.chorusOsc.advanceOnly (Zem_QuadratureOsc::triangle);
                v.vibratoOsc.renderShape (Zem_QuadratureOsc::sine);
                lfo = v.vibratoOsc.getOutputValue();
            }
            else
            {
                v.chorusOsc.renderShape (Zem_QuadratureOsc::triangle);
                v.vibratoOsc.advanceOnly (Zem_QuadratureOsc::sine);
                lfo = v.chorusOsc.getOutputValue();
            }
            return (float) ((lfo + 1.0) * 0.5);
        };
        w0 = lfoStep (v0);
        w1 = lfoStep (v1);

        __m128 w = pairOf (w0, w1);
        w = select (_mm_cmplt_ps (w, zero), zero, select (_mm_cmpgt_ps (w, one), one, w));
        storePair (delayMs[i], _mm_mul_ps (depth.next(), _mm_add_ps (rangeStart, _mm_mul_ps (rangeSpan, w))));
        storePair (makeups[i], makeup.next());

        // Input stage.
        const __m128 lv = level.next();
        __m128 e = _mm_mul_ps (drive.next(), x);
        if (anySoftClip)
        {
            const __m128 h = _mm_mul_ps (e, _mm_set1_ps (1.1307693f));
            const __m128 lo = _mm_sub_ps (h, lowerLimit), up = _mm_sub_ps (upperLimit, h);
            __m128 c = h;
            c = select (_mm_cmpgt_ps (h, upperKnee), _mm_sub_ps (one, _mm_mul_ps (_mm_mul_ps (up, up), upperCurve)), c);
            c = select (_mm_cmplt_ps (h, lowerKnee), _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (lo, lo), lowerCurve), one), c);
            c = select (_mm_cmplt_ps (h, lowerLimit), _mm_set1_ps (-1.0f), c);
            c = select (_mm_cmpgt_ps (h, upperLimit), one, c);
            e = select (softClipLanes, _mm_mul_ps (c, _mm_set1_ps (13.0f)), e);
        }

        __m128 sv = _mm_mul_ps (lv, e);
        sv = _mm_sub_ps (sv, dcBlock.lowpass (sv));

        __m128 y = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (sv), gain));
        __m128 railed = select (_mm_cmplt_ps (y, railHigh), y, railHigh);
        railed = select (_mm_cmplt_ps (railed, railLow), railLow, railed);
        y = select (railLanes, railed, y);

        const __m128 feed = bandLimit.lowpass (y);
        const __m128 dry = _mm_mul_ps (dryHigh2.highpass (dryHigh1.highpass (feed)), _mm_set1_ps (0.39726f));
        storePair (feeds[i], feed);
        storePair (drys[i], dry);

        // Envelope (Zem_InputStage::followEnvelope).
        const __m128 v = _mm_mul_ps (dry, _mm_set1_ps (0.287671f));
        envelope = _mm_andnot_ps (_mm_cmpunord_ps (envelope, envelope), envelope);
        const __m128 coeff = select (_mm_cmpgt_ps (v, envelope), attack, release);
        const __m128d kept = _mm_cvtps_pd (_mm_mul_ps (envelope, coeff));
        const __m128d added = _mm_mul_pd (_mm_cvtps_pd (v), _mm_sub_pd (_mm_set1_pd (1.0), _mm_cvtps_pd (coeff)));
        __m128 next = _mm_cvtpd_ps (_mm_add_pd (kept, added));
        next = _mm_andnot_ps (_mm_cmpunord_ps (next, next), next);
        envelope = select (_mm_cmpunord_ps (v, v), envelope, next);

        const auto fadeStep = [] (Zem_ChorusVoice& voice) noexcept
        {
            if (! voice.fadeActive)
                return 1.0f;
            voice.fadeCount = voice.fadeCount + 1;
            if (voice.fadeCount >= voice.fadeLength)
                voice.fadeActive = false;
            return (float) voice.fadeCount * voice.fadeStep;
        };
        fades[i][0] = fadeStep (v0);
        fades[i][1] = fadeStep (v1);
    }

    if (n > 0)
    {
        v0.lfoIndicator = w0;
        v1.lfoIndicator = w1;
        depth.store (v0.depthSmoother, v1.depthSmoother);
        makeup.store (v0.makeupSmoother, v1.makeupSmoother);
        level.store (st0.levelSmoother, st1.levelSmoother);
        drive.store (st0.driveSmoother, st1.driveSmoother);
        dcBlock.store (st0.dcBlock, st1.dcBlock);
        bandLimit.store (st0.bandLimit, st1.bandLimit);
        dryHigh1.store (st0.dryHigh1, st1.dryHigh1);
        dryHigh2.store (st0.dryHigh2, st1.dryHigh2);
        st0.envelope = lane0 (envelope);
        st1.envelope = lane1 (envelope);
        st0.levelIndicator = st0.envelope >= 0.3f ? st0.envelope : 0.0f;
        st1.levelIndicator = st1.envelope >= 0.3f ? st1.envelope : 0.0f;
    }
#else
    for (size_t i = 0; i < n; ++i)
    {
        const float* in[] = { in0, in1 };
        for (size_t v = 0; v < 2; ++v)
        {
            Zem_ChorusVoice::SampleState st;
            delayMs[i][v] = voices[v].voiceControlStep (in[v][i], st);
            feeds[i][v] = st.feed;
            drys[i][v] = st.dry;
            makeups[i][v] = st.makeup;
            fades[i][v] = st.fade;
        }
    }
#endif
}

/** Runs the voices over the channels in short slices, each step of the voice over
    the whole slice before the next: the steps exchange no data backwards, so the
    result is the per-sample result, with far more overlap. The two voices' lines
    run side by side (lanes 0 and 1 of one vector where available). */
void runPairInSlices (std::array<Zem_ChorusVoice, 2>& voices, float* const* channels, size_t numSamples) noexcept
{
    alignas (16) float delayMs[sliceLength][2], cutoffs[sliceLength][2], feeds[sliceLength][2], written[sliceLength][2],
        delays[sliceLength][2], drys[sliceLength][2], makeups[sliceLength][2], fades[sliceLength][2],
        wets[sliceLength][2];

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        const size_t n = std::min (sliceLength, numSamples - start);

        controlStepsPair (voices, channels[0] + start, channels[1] + start, delayMs, feeds, drys, makeups, fades, n);
        Zem_BbdLine::updateDelaysPair (voices[0].line, voices[1].line, delayMs, cutoffs, delays, n);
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
